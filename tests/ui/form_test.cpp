// SPDX-License-Identifier: GPL-3.0-or-later
#include <type_traits>
#include <variant>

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
#include "ui/zidazar_layout.h"
#include "ui_test_support.h"

using namespace vd::platform;
using vd::testing::ShownDialog;
using vd::testing::TypeAsUser;

namespace cases = vd::window_cases;

using Action = void (*)(TForm1&);
// Registering the function-pointer type lets QTest carry it in a data column through
// addColumn<Action> and QFETCH.
Q_DECLARE_METATYPE(Action)

namespace {

QString FromUtf8(std::string_view text) {
  // The explicit size reads exactly the view's bytes, since a string_view need not end in NUL and
  // may hold one.
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString Named(QWidget* widget) {
  while (widget != nullptr && widget->objectName().isEmpty()) widget = widget->parentWidget();
  return widget ? widget->objectName() : QString();
}

}  // namespace

// QtTest runs the private slots in declaration order; form_ and the shown_ record of dialogs come
// from FormFixture.
class FormTest : public vd::testing::FormFixture {
  Q_OBJECT

 private:
  // Texts as this run's decimal symbol writes them.
  static QString Local(QString text) {
    // The parameter is a copy and every '.' is replaced, so with a comma symbol "3.49%" becomes
    // "3,49%".
    return text.replace('.', QString::fromStdString(TApplication::Instance()->DecimalSymbol()));
  }

  // Setting the index on the native combo box runs the form's change handlers, which fill the
  // fields as the tests below rely on.
  void Choose(TComboBox* combo, int row) { Native(combo)->setCurrentIndex(row); }

  QStringList Results() const {
    // The order is Label10, Label25, Label18, Label26. accessibleNames shows the first as
    // single-phase copper and the last as three-phase four-wire aluminium, and the case tables
    // list their results in this order.
    return {Native(form_->Label10)->text(), Native(form_->Label25)->text(), Native(form_->Label18)->text(),
            Native(form_->Label26)->text()};
  }

  QList<TColor> ResultColours() const {
    return {form_->Label10->FontColor(), form_->Label25->FontColor(), form_->Label18->FontColor(),
            form_->Label26->FontColor()};
  }

  // The sodium-lamp example, filled in by the program's own handlers.
  void FillWorkedExample() {
    Choose(form_->ComboBox1, 0);
    Choose(form_->ComboBox2, 1);
    // The power factor is written after the luminaire is chosen, because that choice overwrites
    // Edit1 (see choosingALuminaireWritesItsValues).
    form_->Edit1->SetText(Local("0.44").toStdString());
    form_->Edit6->SetText("100");
    form_->Edit7->SetText("1000");
  }

  template <class Field>
  QWidget* ControlOf(const Field& field) const {
    // A field is either std::monostate, which gives nullptr (for example a label without a focus
    // control), or a pointer to a TForm1 member, which is applied to the form and turned into its
    // native widget.
    return std::visit(
        [&](auto member) -> QWidget* {
          if constexpr (std::is_same_v<decltype(member), std::monostate>) {
            return nullptr;
          } else {
            return Native(form_.get()->*member);
          }
        },
        field);
  }

 private slots:
  // Every control of the layout table stands as its row says.
  void layoutTable() {
    // 38 rows, the same count as the client's child widgets in creationOrderIsStackingOrder.
    QCOMPARE(Form1Layout().size(), std::size_t{38});
    for (const TLayoutEntry& entry : Form1Layout()) {
      const TControlProps& props = entry.props;
      const QString name = QString::fromStdString(std::string(props.name));
      QWidget* control = ControlOf(entry.field);
      QVERIFY2(control != nullptr, qPrintable(name));
      QCOMPARE(control->objectName(), name);
      QCOMPARE(control->parentWidget(), Native(*form_).Client());
      QCOMPARE(control->font().family(), SubstituteFamily(props.font.name));
      // font().family() checks the requested family, and QFontInfo checks the family that was
      // actually resolved, so a font missing on this system fails here.
      QCOMPARE(QFontInfo(control->font()).family(), SubstituteFamily(props.font.name));
      // The table's height must be the negated pixel size, so a height of -12 expects pixelSize
      // 12.
      QCOMPARE(control->font().pixelSize(), -props.font.height);
      const QString text = QString::fromStdString(std::string(props.text));
      const TBounds& b = props.bounds;
      if (auto* label = qobject_cast<TQtLabel*>(control)) {
        // A label keeps its left and top edges and takes the size of its text.
        const QFontMetrics metrics(label->font());
        QCOMPARE(label->pos(), QPoint(b.left, b.top));
        QCOMPARE(label->text(), text);
        // An empty label is measured as one space, so it still has a nonzero width.
        QCOMPARE(label->width(), metrics.horizontalAdvance(text.isEmpty() ? " " : text));
        QCOMPARE(label->palette().color(QPalette::WindowText), ToQColor(props.font.colour));
        QVERIFY(label->autoFillBackground());
        // A row without a focus control yields nullptr here, so such a label must have no buddy.
        QCOMPARE(label->buddy(), ControlOf(entry.focusControl));
        continue;
      }
      // Controls other than labels must have exactly the table's rectangle.
      QCOMPARE(control->geometry(), QRect(b.left, b.top, b.width, b.height));
      // A row without a background expects clWindow.
      const QColor background = ToQColor(props.background.value_or(clWindow));
      if (auto* edit = qobject_cast<TQtEdit*>(control)) {
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->isReadOnly(), props.readOnly);
        QCOMPARE(edit->palette().color(QPalette::Text), ToQColor(props.font.colour));
        QCOMPARE(edit->palette().color(QPalette::Base), background);
      } else if (auto* combo = qobject_cast<TQtComboBox*>(control)) {
        QCOMPARE(combo->currentText(), text);
        // A combo box's colours are checked on its line edit, where the text is drawn.
        QCOMPARE(combo->lineEdit()->palette().color(QPalette::Text), ToQColor(props.font.colour));
        QCOMPARE(combo->lineEdit()->palette().color(QPalette::Base), background);
      } else {
        // A control that is not a label, edit or combo box must be a button; otherwise the failure
        // names it.
        auto* button = qobject_cast<TQtButton*>(control);
        QVERIFY2(button != nullptr, qPrintable(name));
        QCOMPARE(button->text(), text);
        QCOMPARE(button->palette().color(QPalette::ButtonText), ToQColor(props.font.colour));
      }
    }
  }

  // A few of the window's numbers written out, so that a wrong table is caught too.
  void layoutSpotChecks() {
    QCOMPARE(Native(form_->Label10)->pos(), QPoint(310, 336));
    QCOMPARE(Native(form_->Label25)->pos(), QPoint(444, 336));
    QCOMPARE(Native(form_->Label14)->pos(), QPoint(522, 46));
    QCOMPARE(Native(form_->Label14)->text(), QStringLiteral("2"));
    QCOMPARE(Native(form_->Label13)->text(), QStringLiteral("(mm )"));
    QCOMPARE(Native(form_->Button1)->geometry(), QRect(520, 336, 100, 41));
    QCOMPARE(Native(form_->Button1)->text(), QStringLiteral("计算压降"));
    QCOMPARE(Native(form_->Button1)->font().family(), QStringLiteral("AR PL UKai CN"));
    QCOMPARE(Native(form_->Edit1)->geometry(), QRect(152, 120, 58, 24));
    QCOMPARE(Native(form_->ComboBox2)->geometry(), QRect(432, 48, 58, 22));
    QVERIFY(Native(form_->Edit5)->isReadOnly());
    QVERIFY(!Native(form_->Edit7)->isReadOnly());
    QCOMPARE(form_->Label7->FontColor(), clMaroon);
    QCOMPARE(form_->Label17->FontColor(), clPurple);
    QCOMPARE(Native(form_->Label1)->buddy(), Native(form_->ComboBox1));
  }

  void creationOrderIsStackingOrder() {
    QStringList names;
    // children() lists objects in creation order, which Qt also uses for stacking; non-widget
    // children are left out of the count.
    for (QObject* child : Native(*form_).Client()->children()) {
      if (child->isWidgetType()) names << child->objectName();
    }
    QCOMPARE(names.size(), 38);
    QCOMPARE(names.first(), QStringLiteral("Label1"));
    QCOMPARE(names.indexOf("Label27"), 26);
    QCOMPARE(names.last(), QStringLiteral("Edit8"));
  }

  void initialState() {
    QCOMPARE(Native(*form_).windowTitle(), QStringLiteral("穿管的铜、铝芯导线电压损失计算"));
    // frameGeometry includes the window frame, not just the client area.
    QCOMPARE(Native(*form_).frameGeometry(), QRect(192, 114, 645, 449));
    for (TQtComboBox* combo : {Native(form_->ComboBox1), Native(form_->ComboBox2)}) {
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
    // Focus arrives through the event loop after the window is shown, so the check waits for it.
    QTRY_COMPARE(Named(QApplication::focusWidget()), QStringLiteral("ComboBox1"));
    QVERIFY(!Native(*form_).horizontalScrollBar()->isVisible());
  }

  void creditLineIsChineseAndFitsInsideTheClientArea() {
    QCOMPARE(Native(form_->Label27)->text(), QStringLiteral("电压降计算 1.0 版"));
    QCOMPARE(Native(form_->Label27)->pos(), QPoint(520, 392));
    // The credit line must lie wholly inside the visible viewport at the window's first size.
    QVERIFY(Native(*form_).viewport()->rect().contains(Native(form_->Label27)->geometry()));
  }

  void comboBoxesShowTheirTextFromTheStart() {
    for (TQtComboBox* combo : {Native(form_->ComboBox1), Native(form_->ComboBox2)}) {
      QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
      // Cursor position 0 must also leave the line edit scrolled to its start. The cursor's
      // rectangle within 4 pixels of the left edge shows this, and the check waits because the
      // scroll can settle after later events.
      QTRY_VERIFY(combo->lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 4);
    }
  }

  void scrollBarsWhenSmallerThanTheControls() {
    // 300×200 is narrower and shorter than the controls (Button1 starts at x = 520), so both
    // scroll bars must show.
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
    // Edit3 holds the copper resistance that crossSectionCompletion checks, and Edit8 the
    // aluminium reactance named in accessibleNames.
    QCOMPARE((QStringList{Native(form_->Edit3)->text(), Native(form_->Edit4)->text(), Native(form_->Edit5)->text(),
                          Native(form_->Edit8)->text()}),
             (QStringList{Local("8.2432"), Local("0.1020"), Local("13.888"), Local("0.1020")}));
    Choose(form_->ComboBox2, 0);
    // Row 0 writes a plain "0" with no decimal symbol, so no Local here.
    QCOMPARE(Native(form_->Edit5)->text(), QStringLiteral("0"));
    QCOMPARE(Native(form_->Edit8)->text(), QStringLiteral("0"));
    // Back to no choice: the fields keep what was last written.
    Choose(form_->ComboBox2, -1);
    // Edit3 still shows row 0's value, since choosing no row writes nothing.
    QCOMPARE(Native(form_->Edit3)->text(), Local("13.7387"));
  }

  void powerFactorChangeRunsInsideTheLuminaireHandler() {
    FillWorkedExample();
    form_->Button1Click();
    QVERIFY(!Native(form_->Label10)->text().isEmpty());
    QStringList seen;
    // The connection is made after Button1Click, so only the changes caused by Choose are
    // recorded, at the moment Edit1's text changes.
    connect(Native(form_->Edit1), &QLineEdit::textChanged, this,
            [&] { seen << Native(form_->Label10)->text() << Native(form_->Edit2)->text(); });
    Choose(form_->ComboBox1, 5);
    // Edit1Change had already cleared the results, and the loss coefficient was not yet written.
    QCOMPARE(seen, (QStringList{"", Local("1.0")}));
    QCOMPARE(Native(form_->Edit2)->text(), Local("1.1"));
  }

  void everyInputChangeClearsTheResults_data() {
    QTest::addColumn<Action>("change");
    // Lambdas without captures convert to the Action function pointer.
    QTest::newRow("luminaire") << Action([](TForm1& f) { Native(f.ComboBox1)->setCurrentIndex(3); });
    QTest::newRow("cross-section") << Action([](TForm1& f) { Native(f.ComboBox2)->setCurrentIndex(4); });
    QTest::newRow("power factor") << Action([](TForm1& f) { TypeAsUser(Native(f.Edit1), "9"); });
    QTest::newRow("length") << Action([](TForm1& f) { TypeAsUser(Native(f.Edit6), "5"); });
    QTest::newRow("load") << Action([](TForm1& f) { TypeAsUser(Native(f.Edit7), "5"); });
    QTest::newRow("backspace in the cross-section list") << Action([](TForm1& f) {
      // The click, End and Backspace remove the last character of the combo's text through the
      // keyboard, not through setCurrentIndex.
      QTest::mouseClick(Native(f.ComboBox2)->lineEdit(), Qt::LeftButton);
      QTest::keyClick(Native(f.ComboBox2), Qt::Key_End);
      QTest::keyClick(Native(f.ComboBox2), Qt::Key_Backspace);
    });
  }
  void everyInputChangeClearsTheResults() {
    QFETCH(Action, change);
    FillWorkedExample();
    form_->Button1Click();
    // count("") == 0 confirms that all four results were filled before the change.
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
    // A stop's power factor, when given, is written after the luminaire choice so that the choice
    // does not overwrite it.
    if (stop.powerFactor) form_->Edit1->SetText(Local(FromUtf8(*stop.powerFactor)).toStdString());
    form_->Edit6->SetText(stop.length);
    form_->Edit7->SetText(stop.load);
    // The snapshot lets the test check that a stopped calculation leaves the typed fields
    // untouched.
    const QString fieldsBefore = Native(form_->Edit1)->text() + Native(form_->Edit6)->text();

    QTest::mouseClick(Native(form_->Button1), Qt::LeftButton);
    QCOMPARE(shown_.size(), std::size_t{1});
    QCOMPARE(shown_[0].kind, stop.kind);
    QCOMPARE(shown_[0].caption, FromUtf8(stop.caption));
    // Local replaces every '.', so it is applied only up to the second apostrophe, that is, to the
    // quoted field text. The sentence after it keeps its own '.'.
    QCOMPARE(shown_[0].text, text.startsWith('\'')
                                 ? Local(text.section('\'', 0, 1)) + "'" + text.section('\'', 2)
                                 : text);
    QCOMPARE(Results(), QStringList({"", "", "", ""}));
    QCOMPARE(Native(form_->Edit1)->text() + Native(form_->Edit6)->text(), fieldsBefore);
    QVERIFY(Native(*form_).isVisible());

    // A clean calculation right after.
    FillWorkedExample();
    QTest::mouseClick(Native(form_->Button1), Qt::LeftButton);
    // shown_ still holds one entry, so the clean calculation added no dialog.
    QCOMPARE(shown_.size(), std::size_t{1});
    QCOMPARE(Results(),
             (QStringList{Local("3.49%"), Local("5.82%"), Local("0.58%"), Local("0.97%")}));
  }

  void aLongFieldIsReadInFull_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    const QString letters(100000, QLatin1Char('a'));
    QTest::newRow("power factor of 100,000 letters")
        << "Edit1" << letters << "'" + letters + "' is not a valid floating point value.";
    QTest::newRow("line length of 100,000 digits")
        << "Edit6" << QString(100000, QLatin1Char('1')) << "线路长度未知！";
  }
  void aLongFieldIsReadInFull() {
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    FillWorkedExample();
    auto* edit = Native(*form_).findChild<TQtEdit*>(field);
    QTest::mouseClick(edit, Qt::LeftButton);
    // Ctrl+A selects the text already there, so the paste replaces it rather than adding to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // QLineEdit's default maximum length is 32767, so an equal size shows that the field's limit
    // allows the whole paste.
    QCOMPARE(edit->text().size(), pasted.size());
    QTest::mouseClick(Native(form_->Button1), Qt::LeftButton);
    QCOMPARE(shown_.size(), std::size_t{1});
    QCOMPARE(shown_[0].text, text);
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
    // The text is typed into the combo's line edit, and the row must follow from that text alone.
    TypeAsUser(Native(form_->ComboBox1)->lineEdit(), FromUtf8(example.typedLuminaire));
    QCOMPARE(form_->ComboBox1->ItemIndex(), example.luminaire);
    TypeAsUser(Native(form_->ComboBox2)->lineEdit(), FromUtf8(example.typedConductor));
    QCOMPARE(form_->ComboBox2->ItemIndex(), example.conductor);
    TypeAsUser(Native(form_->Edit6), FromUtf8(example.length));
    TypeAsUser(Native(form_->Edit7), FromUtf8(example.load));
    QTest::mouseClick(Native(form_->Button1), Qt::LeftButton);
    // No dialog may appear for a worked example.
    QCOMPARE(shown_, std::vector<ShownDialog>{});
    // The results are localised only here, after the dialog check.
    for (QString& r : results) r = Local(r);
    QCOMPARE(Results(), results);
    QCOMPARE(ResultColours(), colours);
    // The same inputs give the same results again.
    Native(form_->Button1)->setFocus();
    // Space on the focused button clicks it, so the second run goes through the keyboard path.
    QTest::keyClick(Native(form_->Button1), Qt::Key_Space);
    QCOMPARE(Results(), results);
  }

  void typedPowerFactorIsUsed() {
    FillWorkedExample();
    TypeAsUser(Native(form_->Edit1), Local("0.9"));
    form_->Button1Click();
    QCOMPARE(Native(form_->Label10)->text(), Local("3.43%"));
  }

  void resultLabelsGrowToTheRight() {
    FillWorkedExample();
    // Before the click, Label10 is empty and only a space wide.
    const QRect before = Native(form_->Label10)->geometry();
    form_->Button1Click();
    QCOMPARE(Native(form_->Label10)->x(), 310);
    QCOMPARE(Native(form_->Label25)->x(), 444);
    QVERIFY(Native(form_->Label10)->width() > before.width());
    QCOMPARE(Native(form_->Label10)->width(),
             QFontMetrics(Native(form_->Label10)->font()).horizontalAdvance(Native(form_->Label10)->text()));
  }

  void crossSectionCompletion() {
    TQtComboBox* combo = Native(form_->ComboBox2);
    int changes = 0;
    // The original handler is kept and wrapped, so each change is counted and still reaches the
    // form.
    const TNotifyEvent handler = combo->OnChange;
    combo->OnChange = [&] {
      ++changes;
      handler();
    };
    // Three Tabs from the first focus reach ComboBox2, whose whole text must then be selected.
    for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(Named(QApplication::focusWidget()), QStringLiteral("ComboBox2"));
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
        case cases::TKey::CutSelection:
          // As a keyboard sends it: the control character, not the letter.
          QTest::sendKeyEvent(QTest::Click, combo, Qt::Key_X, QString(QChar(0x18)),
                              Qt::ControlModifier);
          break;
      }
      const QLineEdit* edit = combo->lineEdit();
      // A selection is compared as its start and end; with no selection, both ends are the cursor
      // position.
      const std::pair<int, int> selection =
          edit->hasSelectedText() ? std::pair{edit->selectionStart(), edit->selectionEnd()}
                                  : std::pair{edit->cursorPosition(), edit->cursorPosition()};
      // Each step must fire OnChange exactly once.
      QVERIFY2(changes == before + 1, step.name.data());
      QVERIFY2(combo->currentText() == FromUtf8(step.text), step.name.data());
      QVERIFY2(selection == step.selection, step.name.data());
      QVERIFY2(combo->ItemIndex() == step.row, step.name.data());
      QVERIFY2(Native(form_->Edit3)->text() == Local(FromUtf8(step.cuR)), step.name.data());
    }
  }

  void tabOrderCyclesThroughElevenStops() {
    QStringList order;
    for (std::string_view stop : cases::TabOrder) order << FromUtf8(stop);
    // Appending the first stop checks that Tab wraps around. With 11 stops, order has 12 entries:
    // 11 Tabs go forward, then Backtabs from index 10 down to 0 walk back to the start.
    order << order.first();
    QTRY_COMPARE(Named(QApplication::focusWidget()), order[0]);
    for (qsizetype i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(Named(QApplication::focusWidget()), order[i]);
    }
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
    // Down falls out of the switch to the final return, so every arrow yields a key without a
    // default case.
    const auto keyOf = [](cases::TArrow arrow) {
      switch (arrow) {
        case cases::TArrow::Left:
          return Qt::Key_Left;
        case cases::TArrow::Up:
          return Qt::Key_Up;
        case cases::TArrow::Right:
          return Qt::Key_Right;
        case cases::TArrow::Down:
          break;
      }
      return Qt::Key_Down;
    };
    for (const auto& [arrow, target] : cases::ButtonArrows) {
      Native(form_->Button1)->setFocus();
      // Focus is set before each arrow and awaited, since focus changes arrive through the event
      // loop.
      QTRY_VERIFY(Native(form_->Button1)->hasFocus());
      QTest::keyClick(Native(form_->Button1), keyOf(arrow));
      QCOMPARE(Named(QApplication::focusWidget()), FromUtf8(target));
    }
  }

  // Return and Escape in a combo box and in an edit must show no dialog, compute nothing and leave
  // the window open.
  void enterAndEscapeDoNothing() {
    FillWorkedExample();
    for (QWidget* field :
         {static_cast<QWidget*>(Native(form_->ComboBox1)), static_cast<QWidget*>(Native(form_->Edit6))}) {
      field->setFocus();
      QTest::keyClick(field, Qt::Key_Return);
      QTest::keyClick(field, Qt::Key_Escape);
    }
    QCOMPARE(shown_, std::vector<ShownDialog>{});
    QCOMPARE(Results(), QStringList({"", "", "", ""}));
    QVERIFY(Native(*form_).isVisible());
  }

  void accessibleNames() {
    FillWorkedExample();
    form_->Button1Click();
    const auto name = [](QWidget* w) {
      return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    QCOMPARE(name(Native(form_->Edit1)), QStringLiteral("功率因素"));
    // A combo box announces its text as its name; its caption reaches it as its label.
    const auto labels =
        QAccessible::queryAccessibleInterface(Native(form_->ComboBox2))->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0].first->text(QAccessible::Name), QStringLiteral("导线截面"));
    QCOMPARE(name(Native(form_->Edit8)), QStringLiteral("铝线电抗"));
    // A result label's accessible name joins its caption and its value, in this run's decimal
    // form.
    QCOMPARE(name(Native(form_->Label10)), "单相线路电压降: 铜芯 = " + Local("3.49%"));
    QCOMPARE(name(Native(form_->Label26)), "三相四线电压降: 铝芯 = " + Local("0.97%"));
  }
};

VD_QTEST_MAIN(FormTest)
#include "form_test.moc"
