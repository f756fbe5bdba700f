// SPDX-License-Identifier: GPL-3.0-or-later
// The window at another screen resolution, on a real X display whose Xft.dpi the caller set
// (dpi_test.sh); VD_DPI names it, so that a resolution that did not take effect fails.
#include <QFontInfo>
#include <QScreen>
#include <QScrollBar>

#include "platform/qt/fonts.h"
#include "tests/window_cases.h"
#include "ui/zidazar.h"
#include "ui_test_support.h"

using namespace vd::platform;

namespace {

int Scaled(int value, int m) {
  // Scales a stored coordinate by M/13, rounded to the nearest integer. 520 at M 20 gives 800, the
  // button's left in the 144 dpi row.
  return qRound(value * m / 13.0);
}

}  // namespace

class DpiTest : public vd::testing::FormFixture {
  Q_OBJECT

  int dpi_ = 0;
  // M as measured in initTestCase, which every later check scales by.
  int m_ = 0;

 private slots:
  void initTestCase() {
    dpi_ = qEnvironmentVariableIntValue("VD_DPI");
    // Fails when the display's resolution is not the one VD_DPI names, so the run can't pass at an
    // unintended resolution.
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), dpi_);
    // A pixel ratio of 1 makes logical pixels device pixels, so geometry can be compared directly.
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
    // M: the height of "0" in the window font at the screen's resolution.
    m_ = QFontMetrics(MakeFont("MS Sans Serif", qRound(-11 * dpi_ / 96.0))).height();
  }

  void theWindowItselfIsNotScaled() {
    // Only the contents scale; the window's frame keeps its stored bounds at every resolution.
    const TBounds& outer = vd::window_cases::Form1Bounds;
    QCOMPARE(Native(*form_).frameGeometry(),
             QRect(outer.left, outer.top, outer.width, outer.height));
  }

  void spotChecks_data() {
    QTest::addColumn<int>("m");
    QTest::addColumn<QRect>("button");
    QTest::addColumn<QPoint>("label1");
    QTest::addColumn<int>("label1Pixels");  // 12 points scaled, at the screen's resolution
    const auto row = [this](int dpi, const char* tag) {
      // Only the row for this run's resolution is added; the others give null and are skipped.
      return dpi == dpi_ ? &QTest::newRow(tag) : nullptr;
    };
    // At 72 dpi M is 9, so 520 × 9 / 13 = 360 gives the left, and (520 + 100) × 9 / 13 = 429.2
    // gives a right edge of 429 and a width of 69.
    if (auto* r = row(72, "72 dpi")) *r << 9 << QRect(360, 233, 69, 28) << QPoint(55, 33) << 11;
    if (auto* r = row(120, "120 dpi")) *r << 16 << QRect(640, 414, 123, 50) << QPoint(98, 59) << 20;
    if (auto* r = row(144, "144 dpi"))
      *r << 20 << QRect(800, 517, 154, 63) << QPoint(123, 74) << 24;
  }
  void spotChecks() {
    QFETCH(int, m);
    QFETCH(QRect, button);
    QFETCH(QPoint, label1);
    QFETCH(int, label1Pixels);
    QCOMPARE(m_, m);
    QCOMPARE(Native(form_->Button1)->geometry(), button);
    QCOMPARE(Native(form_->Label1)->pos(), label1);
    QCOMPARE(QFontInfo(Native(form_->Label1)->font()).pixelSize(), label1Pixels);
  }

  void everyControlStandsWhereOneMPlacesIt() {
    for (const vd::window_cases::TLayoutRow& row : vd::window_cases::Layout) {
      const TBounds& b = row.bounds;
      const QString name = QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
      auto* control = Native(*form_).Client()->findChild<QWidget*>(name);
      QVERIFY2(control != nullptr, qPrintable(name));
      const QRect at = control->geometry();
      // The top-left corner is scaled on its own.
      QCOMPARE(at.topLeft(), QPoint(Scaled(b.left, m_), Scaled(b.top, m_)));
      using enum vd::window_cases::TControlKind;
      if (row.kind == Button) {
        // Size comes from the scaled far edge less the scaled near edge, so that controls sharing
        // an edge still meet after rounding.
        QCOMPARE(at.width(), Scaled(b.left + b.width, m_) - Scaled(b.left, m_));
        QCOMPARE(at.height(), Scaled(b.top + b.height, m_) - Scaled(b.top, m_));
      }
      if (row.kind == Edit || row.kind == ComboBox) {
        // Taller or shorter than the stored 24 or 22 as the font is, with room for the text.
        const int text = QFontMetrics(control->font()).height();
        QVERIFY2(at.height() > text && at.height() <= text + 10, qPrintable(name));
        // A field ends up shorter than its stored height exactly when M is below 13, that is, when
        // the fonts shrink.
        QCOMPARE(at.height() < b.height, m_ < 13);
        QCOMPARE(at.width(), Scaled(b.left + b.width, m_) - Scaled(b.left, m_));
      }
    }
  }

  void editsDoNotOverlap() {
    const QList<TQtEdit*> column{Native(form_->Edit3), Native(form_->Edit4), Native(form_->Edit5),
                                 Native(form_->Edit8)};
    for (qsizetype i = 1; i < column.size(); ++i) {
      // Strictly above: a field grown with its font must still end before the next one begins.
      QVERIFY(column[i - 1]->geometry().bottom() < column[i]->geometry().top());
    }
  }

  void scrollBarsWhereTheControlsRunPastTheClientArea() {
    const bool past =
        Native(*form_).Client()->childrenRect().right() >= Native(*form_).viewport()->width();
    QTRY_COMPARE(Native(*form_).horizontalScrollBar()->isVisible(), past);
    // Contents only overflow when they scale up.
    QCOMPARE(past, m_ > 13);
    if (past) {
      // Scrolls to the button and then waits until the viewport shows all of it.
      Native(*form_).ensureWidgetVisible(Native(form_->Button1));
      QTRY_VERIFY(Native(*form_).viewport()->rect().contains(
          Native(form_->Button1)->geometry().translated(Native(*form_).Client()->pos())));
    }
  }
};

VD_QTEST_MAIN(DpiTest)
#include "dpi_test.moc"
