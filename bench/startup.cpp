// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first painted frame, and peak memory, of the real form or of a bare Qt window
// with the same 38 plain widgets. Prints one line: "<which> <milliseconds> <peak kB>".
//   startup form | startup bare | startup bare-fonts
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/application.h"
#include "platform/qt/form.h"
#include "ui/zidazar.h"

namespace {

long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

class FirstPaint : public QObject {
 public:
  FirstPaint(const char* which, const QElapsedTimer& clock) : which_(which), clock_(clock) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      const double ms = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
      QTimer::singleShot(0, [this, ms] {
        std::printf("%s %.2f %ld\n", which_, ms, PeakKilobytes());
        QCoreApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const char* which_;
  const QElapsedTimer& clock_;
  bool done_ = false;
};

// With sameFonts, the widgets get the faces the form uses, which separates the cost of loading
// the Chinese fonts from the cost of our layer.
QWidget* BareWindow(bool sameFonts) {
  const auto font = [&](const char* family, int pixels) {
    QFont f(QString::fromUtf8(family));
    f.setPixelSize(pixels);
    return sameFonts ? f : QFont();
  };
  auto* window = new QWidget;
  window->setGeometry(192, 114, 645, 449);
  for (int i = 0; i < 27; ++i) {
    (new QLabel(QStringLiteral("标签"), window))->setFont(font("AR PL UMing CN", 16));
  }
  for (int i = 0; i < 8; ++i) (new QLineEdit(window))->setFont(font("DejaVu Sans", 13));
  for (int i = 0; i < 2; ++i) (new QComboBox(window))->setFont(font("AR PL UMing CN", 14));
  (new QPushButton(QStringLiteral("计算压降"), window))->setFont(font("AR PL UKai CN", 21));
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  const char* which = argc > 1 ? argv[1] : "form";
  const bool bare = std::strncmp(which, "bare", 4) == 0;
  vd::platform::SetArithmeticMode();
  vd::platform::TApplication app(argc, argv);
  app.SetTitle("电压降计算");
  FirstPaint probe(which, clock);
  QWidget* window = bare ? BareWindow(std::strcmp(which, "bare-fonts") == 0)
                         : &vd::platform::Native(*app.CreateForm<TForm1>());
  // The form paints through its client area; the bare window paints itself.
  QWidget* painted = bare ? window : static_cast<vd::platform::TQtForm*>(window)->Client();
  painted->installEventFilter(&probe);
  window->show();
  const int rc = QApplication::exec();
  if (bare) delete window;
  return rc;
}
