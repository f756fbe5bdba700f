// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalSpy>

#include "platform/qt/colours.h"
#include "platform/qt/fonts.h"
#include "tests/window_cases.h"
#include "ui/zidazar.h"
#include "ui_test_support.h"

using namespace vd::platform;
using vd::testing::ShownDialog;
using vd::testing::TypeAsUser;

namespace cases = vd::window_cases;

using Action = void (*)(TForm1&);
// Lets the Action function pointer be used as a column type in QtTest data rows.
Q_DECLARE_METATYPE(Action)

namespace {

QString FromUtf8(std::string_view text) {
  // The length is passed explicitly, so a string_view without a terminating NUL converts
  // correctly.
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString Named(QWidget* widget) {
  while (widget != nullptr && widget->objectName().isEmpty()) widget = widget->parentWidget();
  return widget ? widget->objectName() : QString();
}

}  // namespace

class FormTest : public vd::testing::FormFixture {
  Q_OBJECT

 private:
  // Texts as this run's decimal symbol writes them.
  static QString Local(QString text) {
    // Replaces every '.', so results such as "3.49%" match whatever decimal symbol the run uses.
    return text.replace('.', QString::fromStdString(TApplication::Instance()->DecimalSymbol()));
  }

  // Goes through the native widget so that the form's change handlers run; for example, choosing a
  // luminaire fills Edit1. Row -1 clears the choice.
  void Choose(TComboBox* combo, int row) { Native(combo)->setCurrentIndex(row); }

  QStringList Results() const {
    // The four result labels, in the order the expected result lists use.
    return {Native(form_->Label10)->text(), Native(form_->Label25)->text(),
            Native(form_->Label18)->text(), Native(form_->Label26)->text()};
  }

  QList<TColor> ResultColours() const {
    return {form_->Label10->FontColor(), form_->Label25->FontColor(), form_->Label18->FontColor(),
            form_->Label26->FontColor()};
  }

  // The sodium-lamp example, filled in by the program's own handlers.
  void FillWorkedExample() {
    // Row 0 of the luminaires, whose power factor 0.44 also goes into Edit1 below.
    Choose(form_->ComboBox1, 0);
    Choose(form_->ComboBox2, 1);
    form_->Edit1->SetText(Local("0.44").toStdString());
    // The length and the load; with row 1 of the cross-sections, the results come to 3.49%, 5.82%,
    // 0.58% and 0.97%.
    form_->Edit6->SetText("100");
    form_->Edit7->SetText("1000");
  }

 private slots:
  // Every control stands as its row of the layout says, the rows' order being the order of
  // creation and so of stacking.
  void layoutRows_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < cases::Layout.size(); ++i) {
      QTest::newRow(std::string(cases::Layout[i].name).c_str()) << int(i);
    }
  }
  void layoutRows() {
    QFETCH(int, row);
    const cases::TLayoutRow& expected = cases::Layout[std::size_t(row)];
    QWidgetList controls;
    // Only widget children count, in creation order, so row i is the ith control created.
    for (QObject* child : Native(*form_).Client()->children()) {
      if (child->isWidgetType()) controls << static_cast<QWidget*>(child);
    }
    // The client holds no widgets beyond the rows, so each index lines up with its row.
    QCOMPARE(controls.size(), qsizetype(cases::Layout.size()));
    QWidget* control = controls[row];
    QCOMPARE(control->objectName(), FromUtf8(expected.name));
    QCOMPARE(control->font().family(), SubstituteFamily(expected.face));
    // Both the family asked for and the family resolved must be the substitute, which catches a
    // font that isn't installed.
    QCOMPARE(QFontInfo(control->font()).family(), SubstituteFamily(expected.face));
    // A stored negative font height means a pixel size of that magnitude.
    QCOMPARE(control->font().pixelSize(), -expected.fontHeight);
    const QString text = FromUtf8(expected.text);
    const TBounds& b = expected.bounds;
    const QColor ink = ToQColor(expected.colour);
    // A control with no stored background uses the window colour.
    const QColor paper = ToQColor(expected.background.value_or(clWindow));
    switch (expected.kind) {
      case cases::TControlKind::Label: {
        auto* label = qobject_cast<TQtLabel*>(control);
        QVERIFY(label != nullptr);
        // A label keeps its left and top edges and takes the size of its text.
        QCOMPARE(label->pos(), QPoint(b.left, b.top));
        QCOMPARE(label->text(), text);
        QCOMPARE(label->width(),
                 QFontMetrics(label->font()).horizontalAdvance(text.isEmpty() ? " " : text));
        QCOMPARE(label->palette().color(QPalette::WindowText), ink);
        QVERIFY(label->autoFillBackground());
        // The caption's buddy must be the control it names; a label that captions nothing has no
        // buddy and gives an empty name.
        QCOMPARE(Named(label->buddy()), FromUtf8(expected.captionOf));
        // Labels skip the full geometry check below, since their size comes from their text.
        return;
      }
      case cases::TControlKind::Edit: {
        auto* edit = qobject_cast<TQtEdit*>(control);
        QVERIFY(edit != nullptr);
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->isReadOnly(), expected.readOnly);
        QCOMPARE(edit->palette().color(QPalette::Text), ink);
        QCOMPARE(edit->palette().color(QPalette::Base), paper);
        break;
      }
      case cases::TControlKind::ComboBox: {
        auto* combo = qobject_cast<TQtComboBox*>(control);
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->currentText(), text);
        QCOMPARE(combo->lineEdit()->palette().color(QPalette::Text), ink);
        QCOMPARE(combo->lineEdit()->palette().color(QPalette::Base), paper);
        break;
      }
      case cases::TControlKind::Button: {
        auto* button = qobject_cast<TQtButton*>(control);
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->palette().color(QPalette::ButtonText), ink);
        break;
      }
    }
    // Every other control keeps its stored bounds exactly.
    QCOMPARE(control->geometry(), QRect(b.left, b.top, b.width, b.height));
  }

  // The substitutes named, so that a wrong substitution table is caught too.
  void chineseFacesAreTheirSubstitutes() {
    QCOMPARE(QFontInfo(Native(form_->Button1)->font()).family(), QStringLiteral("AR PL UKai CN"));
    QCOMPARE(QFontInfo(Native(form_->Label1)->font()).family(), QStringLiteral("AR PL UMing CN"));
  }

  // The raised "2" sits two pixels above the unit's top, in the blank between "mm" and ")".
  void raisedTwoOfTheUnit() {
    const QRect unit = Native(form_->Label13)->geometry();
    const QRect two = Native(form_->Label14)->geometry();
    QCOMPARE(unit.top() - two.top(), 2);
    QVERIFY(two.left() > unit.left());
    QVERIFY(two.right() < unit.right());
  }

  void initialState() {
    QCOMPARE(Native(*form_).windowTitle(), FromUtf8(cases::Form1Caption));
    const TBounds& outer = cases::Form1Bounds;
    QCOMPARE(Native(*form_).frameGeometry(),
             QRect(outer.left, outer.top, outer.width, outer.height));
    for (TQtComboBox* combo : {Native(form_->ComboBox1), Native(form_->ComboBox2)}) {
      // Index -1 means that no row is chosen, while the placeholder text is shown.
      QCOMPARE(combo->ItemIndex(), -1);
      QCOMPARE(combo->currentText(), QStringLiteral("请选择"));
    }
    QCOMPARE(Native(form_->ComboBox1)->count(), 6);
    QCOMPARE(Native(form_->ComboBox1)->itemText(3), QStringLiteral("白炽灯、卤钨灯"));
    QCOMPARE(Native(form_->ComboBox2)->count(), 13);
    QCOMPARE(Native(form_->ComboBox2)->itemText(12), QStringLiteral("150"));
    for (TEdit* edit : {form_->Edit1, form_->Edit2, form_->Edit3, form_->Edit4, form_->Edit5,
                        form_->Edit6, form_->Edit7, form_->Edit8}) {
      QCOMPARE(Native(edit)->text(), QString());
    }
    QCOMPARE(Results(), QStringList({"", "", "", ""}));
    // Retried, because focus arrives only after the window is activated.
    QTRY_COMPARE(Named(QApplication::focusWidget()), QStringLiteral("ComboBox1"));
    QVERIFY(!Native(*form_).horizontalScrollBar()->isVisible());
  }

  void creditLineIsChineseAndFitsInsideTheClientArea() {
    QCOMPARE(Native(form_->Label27)->text(), QStringLiteral("电压降计算 1.0 版"));
    QCOMPARE(Native(form_->Label27)->pos(), QPoint(520, 392));
    QVERIFY(Native(*form_).viewport()->rect().contains(Native(form_->Label27)->geometry()));
  }

  void comboBoxesShowTheirTextFromTheStart() {
    for (TQtComboBox* combo : {Native(form_->ComboBox1), Native(form_->ComboBox2)}) {
      QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
      // The cursor rectangle's left within 4 pixels means the start of the text is visible, not
      // scrolled away.
      QTRY_VERIFY(combo->lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 4);
    }
  }

  void scrollBarsWhenSmallerThanTheControls() {
    Native(*form_).resize(300, 200);
    QTRY_VERIFY(Native(*form_).horizontalScrollBar()->isVisible());
    QVERIFY(Native(*form_).verticalScrollBar()->isVisible());
  }

  void choosingALuminaireWritesItsValues_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("powerFactor");
    QTest::addColumn<QString>("lossCoefficient");
    // clang-format off
    QTest::newRow("high-pressure sodium") << 0 << "0.44" << "1.0";
    QTest::newRow("metal halide") << 1 << "0.50" << "1.2";
    QTest::newRow("gas discharge") << 2 << "0.50" << "1.2";
    // Rows 3 and 4 have no entry here and are not checked.
    QTest::newRow("mercury") << 5 << "0.50" << "1.1";
    // clang-format on
  }
  void choosingALuminaireWritesItsValues() {
    QFETCH(int, row);
    QFETCH(QString, powerFactor);
    QFETCH(QString, lossCoefficient);
    Choose(form_->ComboBox1, row);
    QCOMPARE(Native(form_->Edit1)->text(), Local(powerFactor));
    QCOMPARE(Native(form_->Edit2)->text(), Local(lossCoefficient));
  }

  void choosingACrossSectionWritesItsValues() {
    Choose(form_->ComboBox2, 1);
    QCOMPARE((QStringList{Native(form_->Edit3)->text(), Native(form_->Edit4)->text(),
                          Native(form_->Edit5)->text(), Native(form_->Edit8)->text()}),
             (QStringList{Local("8.2432"), Local("0.1020"), Local("13.888"), Local("0.1020")}));
    Choose(form_->ComboBox2, 0);
    // Row 0 writes plain zeros, with no decimal symbol to localise.
    QCOMPARE(Native(form_->Edit5)->text(), QStringLiteral("0"));
    QCOMPARE(Native(form_->Edit8)->text(), QStringLiteral("0"));
    // Back to no choice: the fields keep what was last written.
    Choose(form_->ComboBox2, -1);
    QCOMPARE(Native(form_->Edit3)->text(), Local("13.7387"));
  }

  void powerFactorChangeRunsInsideTheLuminaireHandler() {
    FillWorkedExample();
    form_->Button1Click();
    QVERIFY(!Native(form_->Label10)->text().isEmpty());
    QStringList seen;
    // Records the first result and the loss coefficient at the moment Edit1 changes, in the middle
    // of the luminaire handler.
    connect(Native(form_->Edit1), &QLineEdit::textChanged, this,
            [&] { seen << Native(form_->Label10)->text() << Native(form_->Edit2)->text(); });
    Choose(form_->ComboBox1, 5);
    // Edit1Change had already cleared the results, and the loss coefficient was not yet written.
    QCOMPARE(seen, (QStringList{"", Local("1.0")}));
    // Edit2 gets row 5's value only after Edit1's change has run.
    QCOMPARE(Native(form_->Edit2)->text(), Local("1.1"));
  }

  void everyInputChangeClearsTheResults_data() {
    QTest::addColumn<Action>("change");
    QTest::newRow("luminaire") << Action(
        [](TForm1& f) { Native(f.ComboBox1)->setCurrentIndex(3); });
    QTest::newRow("cross-section")
        << Action([](TForm1& f) { Native(f.ComboBox2)->setCurrentIndex(4); });
    QTest::newRow("power factor") << Action([](TForm1& f) { TypeAsUser(Native(f.Edit1), "9"); });
    QTest::newRow("length") << Action([](TForm1& f) { TypeAsUser(Native(f.Edit6), "5"); });
    QTest::newRow("load") << Action([](TForm1& f) { TypeAsUser(Native(f.Edit7), "5"); });
    QTest::newRow("backspace in the cross-section list") << Action([](TForm1& f) {
      // Clicks into the field, moves to the end and deletes the last character: an edit of the
      // combo's text, not a choice from its list.
      QTest::mouseClick(Native(f.ComboBox2)->lineEdit(), Qt::LeftButton);
      QTest::keyClick(Native(f.ComboBox2), Qt::Key_End);
      QTest::keyClick(Native(f.ComboBox2), Qt::Key_Backspace);
    });
  }
  void everyInputChangeClearsTheResults() {
    QFETCH(Action, change);
    FillWorkedExample();
    form_->Button1Click();
    // All four results are filled before the change, so the blanks after it come from the change
    // itself.
    QCOMPARE(Results().count(""), 0);
    change(*form_);
    QCOMPARE(Results(), QStringList({"", "", "", ""}));
  }

  void calculateStopsInOrder_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < cases::Stops.size(); ++i) {
      QTest::newRow(std::string(cases::Stops[i].name).c_str()) << int(i);
    }
  }
  void calculateStopsInOrder() {
    QFETCH(int, row);
    const cases::TStop& stop = cases::Stops[std::size_t(row)];
    const QString text = FromUtf8(stop.text);
    Choose(form_->ComboBox1, stop.luminaire);
    Choose(form_->ComboBox2, stop.conductor);
    if (stop.powerFactor) form_->Edit1->SetText(Local(FromUtf8(*stop.powerFactor)).toStdString());
    form_->Edit6->SetText(stop.length);
    form_->Edit7->SetText(stop.load);
    // A snapshot of the inputs, to show that a failed calculation leaves them as they were.
    const QString fieldsBefore = Native(form_->Edit1)->text() + Native(form_->Edit6)->text();

    QTest::mouseClick(Native(form_->Button1), Qt::LeftButton);
    // Exactly one dialog per failed calculation.
    QCOMPARE(shown_.size(), std::size_t{1});
    QCOMPARE(shown_[0].kind, stop.kind);
    QCOMPARE(shown_[0].caption, FromUtf8(stop.caption));
    // When the expected text begins with a quoted field, only the field is localised. For "'1.5'
    // is x", section(0, 1) gives "'1.5", the quote is put back, and section(2) gives " is x".
    QCOMPARE(shown_[0].text, text.startsWith('\'')
                                 ? Local(text.section('\'', 0, 1)) + "'" + text.section('\'', 2)
                                 : text);
    // A failure leaves the results blank, the inputs unchanged and the window open.
    QCOMPARE(Results(), QStringList({"", "", "", ""}));
    QCOMPARE(Native(form_->Edit1)->text() + Native(form_->Edit6)->text(), fieldsBefore);
    QVERIFY(Native(*form_).isVisible());

    // A clean calculation right after.
    FillWorkedExample();
    QTest::mouseClick(Native(form_->Button1), Qt::LeftButton);
    // Still one: the clean run added no dialog to shown_.
    QCOMPARE(shown_.size(), std::size_t{1});
    QCOMPARE(Results(),
             (QStringList{Local("3.49%"), Local("5.82%"), Local("0.58%"), Local("0.97%")}));
  }

  void mendedFaults_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < cases::MendedFaults.size(); ++i) {
      QTest::newRow(std::string(cases::MendedFaults[i].name).c_str()) << int(i);
    }
  }
  void mendedFaults() {
    QFETCH(int, row);
    const cases::TMendedFault& fault = cases::MendedFaults[std::size_t(row)];
    const QString pasted = FromUtf8(cases::Expanded(fault.pasted));
    FillWorkedExample();
    auto* edit = Native(*form_).findChild<TQtEdit*>(FromUtf8(fault.field));
    QVERIFY(edit != nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    // Select all and then paste, so that the field holds exactly the pasted text.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // The whole paste is kept; none of it is cut off at entry.
    QCOMPARE(edit->text().size(), pasted.size());
    QTest::mouseClick(Native(form_->Button1), Qt::LeftButton);
    QCOMPARE(shown_.size(), std::size_t{1});
    QCOMPARE(shown_[0].kind, fault.kind);
    QCOMPARE(shown_[0].caption, FromUtf8(fault.caption));
    QVERIFY(shown_[0].text == FromUtf8(cases::Expanded(fault.text)));
  }

  void workedExamplesThroughKeysAndMouse_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < cases::WorkedExamples.size(); ++i) {
      QTest::newRow(std::string(cases::WorkedExamples[i].name).c_str()) << int(i);
    }
  }
  void workedExamplesThroughKeysAndMouse() {
    QFETCH(int, row);
    const cases::TWorkedExample& example = cases::WorkedExamples[std::size_t(row)];
    QStringList results;
    for (std::string_view result : example.results) results << FromUtf8(result);
    const QList<TColor> colours(example.colours.begin(), example.colours.end());
    TypeAsUser(Native(form_->ComboBox1)->lineEdit(), FromUtf8(example.typedLuminaire));
    // Typing into the line edit alone must select the expected row through completion.
    QCOMPARE(form_->ComboBox1->ItemIndex(), example.luminaire);
    TypeAsUser(Native(form_->ComboBox2)->lineEdit(), FromUtf8(example.typedConductor));
    QCOMPARE(form_->ComboBox2->ItemIndex(), example.conductor);
    TypeAsUser(Native(form_->Edit6), FromUtf8(example.length));
    TypeAsUser(Native(form_->Edit7), FromUtf8(example.load));
    QTest::mouseClick(Native(form_->Button1), Qt::LeftButton);
    // A successful calculation shows no dialog.
    QCOMPARE(shown_, std::vector<ShownDialog>{});
    for (QString& r : results) r = Local(r);
    QCOMPARE(Results(), results);
    QCOMPARE(ResultColours(), colours);
    // The same inputs give the same results again.
    Native(form_->Button1)->setFocus();
    // Space on the focused button triggers it again.
    QTest::keyClick(Native(form_->Button1), Qt::Key_Space);
    QCOMPARE(Results(), results);
  }

  void typedPowerFactorIsUsed() {
    FillWorkedExample();
    TypeAsUser(Native(form_->Edit1), Local("0.9"));
    form_->Button1Click();
    // The result differs from the example's 3.49%, which shows that the typed factor is the one
    // the calculation uses.
    QCOMPARE(Native(form_->Label10)->text(), Local("3.43%"));
  }

  void resultLabelsGrowToTheRight() {
    FillWorkedExample();
    const QRect before = Native(form_->Label10)->geometry();
    form_->Button1Click();
    // Left edges stay at 310 and 444 while the labels widen to fit their text.
    QCOMPARE(Native(form_->Label10)->x(), 310);
    QCOMPARE(Native(form_->Label25)->x(), 444);
    QVERIFY(Native(form_->Label10)->width() > before.width());
    QCOMPARE(Native(form_->Label10)->width(),
             QFontMetrics(Native(form_->Label10)->font())
                 .horizontalAdvance(Native(form_->Label10)->text()));
  }

  void crossSectionCompletion() {
    TQtComboBox* combo = Native(form_->ComboBox2);
    int changes = 0;
    const TNotifyEvent handler = combo->OnChange;
    // Wraps the combo's handler to count each change while still running the form's own handler.
    combo->OnChange = [&] {
      ++changes;
      handler();
    };
    // Three tabs from the first stop reach ComboBox2.
    for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(Named(QApplication::focusWidget()), QStringLiteral("ComboBox2"));
    // Entering by tab selects the whole placeholder.
    QCOMPARE(combo->lineEdit()->selectedText(), QStringLiteral("请选择"));
    for (const cases::TCompletionStep& step : cases::CrossSectionCompletion) {
      const int before = changes;
      switch (step.key) {
        case cases::TKey::Type:
          QTest::keyClick(combo, step.typed);
          break;
        case cases::TKey::Backspace:
          QTest::keyClick(combo, Qt::Key_Backspace);
          break;
        case cases::TKey::HomeBackspace:
          QTest::keyClick(combo, Qt::Key_Home);
          QTest::keyClick(combo, Qt::Key_Backspace);
          break;
        case cases::TKey::CutSelection:
          // As a keyboard sends it: the control character, not the letter.
          QTest::sendKeyEvent(QTest::Click, combo, Qt::Key_X, QString(QChar(0x18)),
                              Qt::ControlModifier);
          break;
      }
      const QLineEdit* edit = combo->lineEdit();
      // The selection as start and end; with nothing selected, both are the cursor position.
      const std::pair<int, int> selection =
          edit->hasSelectedText() ? std::pair{edit->selectionStart(), edit->selectionEnd()}
                                  : std::pair{edit->cursorPosition(), edit->cursorPosition()};
      // Each step must fire exactly one change.
      QVERIFY2(changes == before + 1, step.name.data());
      QVERIFY2(combo->currentText() == FromUtf8(step.text), step.name.data());
      QVERIFY2(selection == step.selection, step.name.data());
      QVERIFY2(combo->ItemIndex() == step.row, step.name.data());
      // Edit3 follows the row that each step leaves chosen.
      QVERIFY2(Native(form_->Edit3)->text() == Local(FromUtf8(step.cuR)), step.name.data());
    }
  }

  void tabOrderCyclesThroughElevenStops() {
    QStringList order;
    for (std::string_view stop : cases::TabOrder) order << FromUtf8(stop);
    // Repeating the first stop at the end checks that tabbing wraps from the last stop to the
    // first.
    order << order.first();
    QTRY_COMPARE(Named(QApplication::focusWidget()), order[0]);
    for (qsizetype i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(Named(QApplication::focusWidget()), order[i]);
    }
    // Shift-tab from the first stop must wrap back to the last and then walk the order in reverse.
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(Named(QApplication::focusWidget()), order[i]);
    }
  }

  void tabIntoAFieldSelectsAll() {
    Choose(form_->ComboBox1, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(Named(QApplication::focusWidget()), QStringLiteral("Edit1"));
    QCOMPARE(Native(form_->Edit1)->selectedText(), Local("0.44"));
  }

  void arrowKeysOnTheButton() {
    const auto keyOf = [](cases::TArrow arrow) {
      switch (arrow) {
        case cases::TArrow::Left:
          return Qt::Key_Left;
        case cases::TArrow::Up:
          return Qt::Key_Up;
        case cases::TArrow::Right:
          return Qt::Key_Right;
        case cases::TArrow::Down:
          // Down falls through to the return after the switch.
          break;
      }
      return Qt::Key_Down;
    };
    for (const auto& [arrow, target] : cases::ButtonArrows) {
      Native(form_->Button1)->setFocus();
      // Waits until the button actually holds focus, so the arrow key reaches it.
      QTRY_VERIFY(Native(form_->Button1)->hasFocus());
      QTest::keyClick(Native(form_->Button1), keyOf(arrow));
      QCOMPARE(Named(QApplication::focusWidget()), FromUtf8(target));
    }
  }

  void enterAndEscapeDoNothing() {
    FillWorkedExample();
    for (QWidget* field : {static_cast<QWidget*>(Native(form_->ComboBox1)),
                           static_cast<QWidget*>(Native(form_->Edit6))}) {
      field->setFocus();
      // Return and Escape are sent to both a combo box and an edit.
      QTest::keyClick(field, Qt::Key_Return);
      QTest::keyClick(field, Qt::Key_Escape);
    }
    // No dialog, no results and the window still open: Return doesn't calculate and Escape doesn't
    // close the window.
    QCOMPARE(shown_, std::vector<ShownDialog>{});
    QCOMPARE(Results(), QStringList({"", "", "", ""}));
    QVERIFY(Native(*form_).isVisible());
  }

  void accessibleNames() {
    FillWorkedExample();
    form_->Button1Click();
    const auto name = [](QWidget* w) {
      // The accessible name as assistive tools read it.
      return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    QCOMPARE(name(Native(form_->Edit1)), QStringLiteral("功率因素"));
    // A combo box announces its text as its name; its caption reaches it as its label.
    const auto labels = QAccessible::queryAccessibleInterface(Native(form_->ComboBox2))
                            ->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0].first->text(QAccessible::Name), QStringLiteral("导线截面"));
    QCOMPARE(name(Native(form_->Edit8)), QStringLiteral("铝线电抗"));
    // A result label's name joins its caption and its value.
    QCOMPARE(name(Native(form_->Label10)), "单相线路电压降: 铜芯 = " + Local("3.49%"));
    QCOMPARE(name(Native(form_->Label26)), "三相四线电压降: 铝芯 = " + Local("0.97%"));
  }
};

VD_QTEST_MAIN(FormTest)
#include "form_test.moc"
