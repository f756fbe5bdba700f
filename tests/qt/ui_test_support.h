// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tests share: the application object, a dialog recorder, the fixture that
// shows a fresh window for each test, and a check that a test leaves no window behind.
#pragma once

#include <memory>
#include <vector>

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include "platform/application.h"
#include "platform/qt/controls.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/form.h"
#include "ui/zidazar.h"

namespace vd::testing {

struct ShownDialog {
  platform::TDialogKind kind;
  QString caption;
  QString text;
  bool operator==(const ShownDialog&) const = default;
};

class RecordingDialogs : public platform::IDialogs {
 public:
  explicit RecordingDialogs(std::vector<ShownDialog>* log) : log_(log) {}
  void Show(platform::TDialogKind kind, std::string_view caption, std::string_view text) override {
    log_->push_back({kind, platform::ToQString(caption), platform::ToQString(text)});
  }

 private:
  std::vector<ShownDialog>* log_;
};

inline void RecordDialogs(std::vector<ShownDialog>* log) {
  log->clear();
  platform::TApplication::Instance()->SetDialogs(std::make_unique<RecordingDialogs>(log));
}

inline void ShowRealDialogs() {
  platform::TApplication::Instance()->SetDialogs(platform::NativeDialogs());
}

inline bool ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

// Clicks into the field, empties it and types, as a user would: keys go to the focus widget.
inline void TypeAsUser(QWidget* field, const QString& text) {
  QTest::mouseClick(field, Qt::LeftButton);
  field = QApplication::focusWidget();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Delete);
  for (const QChar ch : text) {
    if (ch.unicode() < 128) {
      QTest::keyClick(field, ch.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
  }
}

inline QStringList VisibleTopLevels() {
  QStringList names;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) names << (w->objectName() + " " + w->metaObject()->className());
  }
  return names;
}

// Each test gets a new main window, shown and active, with its dialogs recorded in shown_; after
// it, no window may be left showing.
class FormFixture : public QObject {
  Q_OBJECT

 protected:
  std::vector<ShownDialog> shown_;
  std::unique_ptr<TForm1> form_;

 private slots:
  void init() {
    RecordDialogs(&shown_);
    form_ = std::make_unique<TForm1>();
    QVERIFY(ShowActive(&platform::Native(*form_)));
  }

  void cleanup() {
    form_.reset();
    ShowRealDialogs();
    QCOMPARE(VisibleTopLevels(), QStringList());
  }
};

}  // namespace vd::testing

#define VD_QTEST_MAIN(TestClass)                \
  int main(int argc, char** argv) {             \
    vd::platform::SetArithmeticMode();          \
    vd::platform::TApplication app(argc, argv); \
    app.SetTitle("电压降计算");                 \
    TestClass test;                             \
    return QTest::qExec(&test, argc, argv);     \
  }
