// SPDX-License-Identifier: GPL-3.0-or-later
// A seeded random walk of user actions over the window. After every action the window must keep
// its promises: a shown result belongs to the texts that stand in the fields now, results appear
// in order, no "nan"/"inf"/bare "%" is ever shown, each dialog is the one the fields call for,
// and the read-only fields hold the values of the selected rows.
//   VD_WALK_SEED=<n> replays a walk; VD_WALK_ACTIONS=<n> sets its length (10000).
#include <cstdlib>
#include <optional>
#include <random>
#include <variant>

#include <QComboBox>

#include "core/failures.h"
#include "core/format_drop.h"
#include "core/numbers.h"
#include "core/read_fields.h"
#include "core/tables.h"
#include "core/voltage_drop.h"
#include "platform/common/guard.h"
#include "platform/qt/colours.h"
#include "ui/zidazar.h"
#include "ui_test_support.h"

using namespace vd::platform;
using vd::testing::ShownDialog;

namespace {

// Prediction for one press: the label texts and colours in order, up to the first failure, and the
// dialog expected if there is one.
struct Expected {
  std::vector<std::pair<QString, TColor>> results;  // as many as are computed before a fault
  std::optional<ShownDialog> dialog;
};

// Reads an unsigned decimal from the environment; an unset or empty variable gives the fallback.
// strtoul turns non-numeric text into 0.
unsigned long EnvOr(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoul(text, nullptr, 10) : fallback;
}

}  // namespace

// Drives the form provided by FormFixture with random actions and checks invariants after each
// one. random_ is the only source of choices, so the same seed and length repeat the same action
// sequence.
class RandomWalkTest : public vd::testing::FormFixture {
  Q_OBJECT

 private:
  std::mt19937 random_;
  long checks_ = 0;

  // Returns a value from 0 to n-1, so n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // Read on every call, so predictions use whichever decimal separator is in force.
  std::string Point() const { return TApplication::Instance()->DecimalSymbol(); }

  // A third of the time a fixed awkward string, a third a whole number from -10000 to 10000, and a
  // third a value in [-2, 2).
  QString FieldText() {
    const char* fixed[] = {"",           " ",           ".",    "-",     "+",
                           "1e",         "abc",         "0",    "1.5",   "-1.5",
                           "1e300",      "1e-41",       "$64",  "x10",   "0x7FFFFFFF",
                           "2147483648", "-2147483648", "12.5", "1,000", " 100",
                           "100 ",       "1e4999",      "0.44", "0.9",   "nan"};
    switch (Pick(3)) {
      case 0:
        return QString::fromUtf8(fixed[Pick(std::size(fixed))]);
      case 1:
        return QString::number(Pick(20001) - 10000);
      default: {
        const double value = std::uniform_real_distribution<double>(-2, 2)(random_);
        // The precision runs from 1 to 8 significant digits; for example, Pick(8) returning 2
        // prints 0.44721 as "0.447".
        return QString::number(value, 'g', 1 + Pick(8));
      }
    }
  }

  void Act() {
    TQtComboBox* combos[] = {Native(form_->ComboBox1), Native(form_->ComboBox2)};
    TQtEdit* fields[] = {Native(form_->Edit1), Native(form_->Edit6), Native(form_->Edit7)};
    // Cases 0, 1 and 2 each have a chance of 1 in 5; typing into a field has a chance of 2 in 5.
    switch (Pick(5)) {
      case 0: {  // a row chosen from the list
        TQtComboBox* combo = combos[Pick(2)];
        combo->setCurrentIndex(Pick(combo->count()));
        break;
      }
      case 1: {  // the beginning of an item typed, or something that begins none
        TQtComboBox* combo = combos[Pick(2)];
        const QString item = combo->itemText(Pick(combo->count()));
        vd::testing::TypeAsUser(combo->lineEdit(),
                                Pick(4) == 0 ? QStringLiteral("z") : item.left(1 + Pick(2)));
        break;
      }
      case 2: {
        TQtComboBox* combo = combos[Pick(2)];
        // The Backspace goes to whatever widget holds focus after the click, with the caret
        // wherever the click left it.
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        break;
      }
      default:
        vd::testing::TypeAsUser(fields[Pick(3)], FieldText());
        break;
    }
  }

  // Picks one of three ways to press Button1: a mouse click, Return or Space.
  void Press() {
    switch (Pick(3)) {
      case 0:
        QTest::mouseClick(Native(form_->Button1), Qt::LeftButton);
        break;
      case 1:
        Native(form_->Button1)->setFocus();
        QTest::keyClick(Native(form_->Button1), Qt::Key_Return);
        break;
      default:
        Native(form_->Button1)->setFocus();
        QTest::keyClick(Native(form_->Button1), Qt::Key_Space);
        break;
    }
  }

  // What a calculation on the texts standing in the fields now must show.
  Expected Calculate() const {
    Expected out;
    const auto dialog = [](TDialogKind kind, const char* caption, const QString& text) {
      return ShownDialog{kind, QString::fromUtf8(caption), text};
    };
    // If either combo has no chosen row, the Information dialog is expected before any field is
    // read.
    if (form_->ComboBox1->ItemIndex() < 0 || form_->ComboBox2->ItemIndex() < 0) {
      out.dialog = dialog(TDialogKind::Information, "Information", "  哈哈\r\r数据不足");
      return out;
    }
    try {
      const std::string point = Point();
      const auto read = vd::ReadDropFields({.powerFactor = form_->Edit1->Text(),
                                            .lossCoefficient = form_->Edit2->Text(),
                                            .cuR = form_->Edit3->Text(),
                                            .cuX = form_->Edit4->Text(),
                                            .alR = form_->Edit5->Text(),
                                            .alX = form_->Edit8->Text(),
                                            .length = form_->Edit6->Text(),
                                            .load = form_->Edit7->Text()},
                                           point);
      // A field stop expects a Plain dialog and no results. Its text depends on whether the stop
      // is LengthNotWhole.
      if (const auto* stop = std::get_if<vd::TFieldStop>(&read)) {
        out.dialog =
            dialog(TDialogKind::Plain, "电压降计算",
                   *stop == vd::TFieldStop::LengthNotWhole ? "线路长度未知！" : "计算负荷未知！");
        return out;
      }
      // Each computed case adds one label text. A percent is shown red when its verdict is TooHigh
      // and green otherwise; a missing percent is shown as the no-data text in the window text
      // colour.
      vd::CalcVoltageDrops(
          std::get<vd::TDropInput>(read), [&](vd::TDropCase, std::optional<float> percent) {
            out.results.emplace_back(
                percent ? QString::fromStdString(vd::FormatDropPercent(*percent, point))
                        : QStringLiteral("无数据"),
                !percent                                                 ? clWindowText
                : vd::DropVerdict(*percent) == vd::TDropVerdict::TooHigh ? clRed
                                                                         : clGreen);
          });
    } catch (const vd::Exception& failure) {
      // A thrown failure ends the calculation. Results gathered before it stay, and the error box
      // text becomes the expected dialog.
      out.dialog = dialog(TDialogKind::Error, "电压降计算", ToQString(ErrorBoxTextOf(failure)));
    }
    return out;
  }

  // Compares the four result labels with a fresh Calculate, counts the dialogs that appeared
  // during this step, and checks the read-only fields against the selected rows.
  void CheckInvariants(const char* action, std::size_t dialogsBefore, bool pressed,
                       const Expected& expectedPress) {
    const TQtLabel* labels[] = {Native(form_->Label10), Native(form_->Label25),
                                Native(form_->Label18), Native(form_->Label26)};
    const Expected now = Calculate();
    // Once one label is empty, any later non-empty label fails the check, so results must appear
    // in order.
    bool earlierShown = true;
    for (std::size_t i = 0; i < 4; ++i) {
      const QString text = labels[i]->text();
      QVERIFY2(!text.contains("nan", Qt::CaseInsensitive) && !text.contains("inf") && text != "%",
               qPrintable(text));
      if (text.isEmpty()) {
        earlierShown = false;
        continue;
      }
      QVERIFY2(earlierShown, action);
      // A label showing a result the current fields no longer produce is stale.
      QVERIFY2(i < now.results.size(),
               qPrintable(QStringLiteral("%1: stale %2").arg(action, text)));
      QCOMPARE(text, now.results[i].first);
      QCOMPARE(labels[i]->FontColor(), now.results[i].second);
      ++checks_;
    }
    // A press must add one dialog when one was predicted and none otherwise; any other action must
    // add none.
    const std::size_t appeared = shown_.size() - dialogsBefore;
    if (pressed) {
      QCOMPARE(appeared, expectedPress.dialog ? std::size_t{1} : std::size_t{0});
      if (expectedPress.dialog) {
        QCOMPARE(shown_.back().text, expectedPress.dialog->text);
        QCOMPARE(shown_.back(), *expectedPress.dialog);
      }
      // After a press, the labels are compared with the prediction made just before it.
      for (std::size_t i = 0; i < expectedPress.results.size(); ++i) {
        QCOMPARE(labels[i]->text(), expectedPress.results[i].first);
      }
    } else {
      QCOMPARE(appeared, std::size_t{0});
    }
    // With a row chosen, Edit2 must hold that row's coefficient written with the current
    // separator. The four conductor fields follow ComboBox2 in the same way.
    const auto lamp = vd::LuminaireTypeAt(form_->ComboBox1->ItemIndex());
    if (lamp) {
      QCOMPARE(form_->Edit2->Text(), vd::WithDecimalSymbol(lamp->lossCoefficient, Point()));
    }
    if (const auto size = vd::ConductorSizeAt(form_->ComboBox2->ItemIndex())) {
      QCOMPARE(form_->Edit3->Text(), vd::WithDecimalSymbol(size->cuR, Point()));
      QCOMPARE(form_->Edit4->Text(), vd::WithDecimalSymbol(size->cuX, Point()));
      QCOMPARE(form_->Edit5->Text(), vd::WithDecimalSymbol(size->alR, Point()));
      QCOMPARE(form_->Edit8->Text(), vd::WithDecimalSymbol(size->alX, Point()));
    }
    checks_ += 4;
  }

 private slots:
  void walk_data() {
    QTest::addColumn<unsigned long>("seed");
    // The fixed seed is used unless VD_WALK_SEED is set. VD_WALK_FRESH_SEED adds a row with a
    // random seed, which is printed if that row fails.
    QTest::newRow("fixed seed") << EnvOr("VD_WALK_SEED", 20261215);
    if (std::getenv("VD_WALK_FRESH_SEED"))
      QTest::newRow("fresh seed") << static_cast<unsigned long>(std::random_device{}());
  }
  void walk() {
    QFETCH(unsigned long, seed);
    const unsigned long actions = EnvOr("VD_WALK_ACTIONS", 10000);
    // Reseeding and resetting the count for each row keeps the rows independent.
    random_.seed(static_cast<std::mt19937::result_type>(seed));
    checks_ = 0;
    for (unsigned long step = 0; step < actions; ++step) {
      const std::size_t before = shown_.size();
      // The press is predicted from the fields as they stand just before it.
      const bool press = Pick(4) == 0;
      // Steps without a press get an empty Expected, which CheckInvariants does not read.
      const Expected expected = press ? Calculate() : Expected{};
      const QByteArray where = QStringLiteral("seed %1, action %2").arg(seed).arg(step).toUtf8();
      if (press) {
        Press();
      } else {
        Act();
      }
      CheckInvariants(where.constData(), before, press, expected);
      // Stops at the first failing step and prints the seed and the step number needed to replay
      // it.
      if (QTest::currentTestFailed()) {
        qWarning("replay with VD_WALK_SEED=%lu (failed at action %lu)", seed, step);
        return;
      }
    }
    qInfo("seed %lu: %lu actions, %ld invariant checks", seed, actions, checks_);
  }
};

VD_QTEST_MAIN(RandomWalkTest)
#include "random_walk_test.moc"
