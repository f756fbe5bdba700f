// SPDX-License-Identifier: GPL-3.0-or-later
#include <stdexcept>

#include <QAbstractItemView>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include "core/failures.h"
#include "platform/controls.h"
#include "platform/qt/decimal_symbol.h"
#include "platform/qt/fonts.h"
#include "ui_test_support.h"

using namespace vd::platform;
using vd::testing::ShownDialog;

// Qt Test fixture for the platform controls, fonts and dialogs. init hands shown_ to
// RecordDialogs, and the slots that check failures read the dialogs collected there. cleanup
// requires no top-level window to be left visible, so each slot must close whatever it opens.
class PlatformTest : public QObject {
  Q_OBJECT

 private:
  // Dialogs collected during one slot. They are compared as a whole sequence, so both their order
  // and their count matter.
  std::vector<ShownDialog> shown_;
  // Owns the window made by ShownWindow. Controls created with it as their Qt parent are destroyed
  // with it when cleanup resets it.
  std::unique_ptr<QWidget> window_;

  // Replaces any earlier window, so each call gives a fresh 400 by 200 parent. A window that does
  // not become active only raises a warning; slots that need focus wait for it with QTRY_VERIFY.
  QWidget* ShownWindow() {
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 200);
    if (!vd::testing::ShowActive(window_.get())) qWarning("window not active");
    return window_.get();
  }

 private slots:
  void init() { vd::testing::RecordDialogs(&shown_); }

  void cleanup() {
    // The window is destroyed before the visible-top-level check, so that check sees only
    // leftovers such as a dialog still open.
    window_.reset();
    vd::testing::ShowRealDialogs();
    QCOMPARE(vd::testing::VisibleTopLevels(), QStringList());
  }

  // An exception thrown from OnClick must be caught around the click. It must be shown as an error
  // dialog with the fixed caption and the message followed by a full stop, and the button must
  // stay usable for the next click.
  void guardShowsTheFailureAndCarriesOn() {
    QWidget* window = ShownWindow();
    auto* button = new TQtButton(window);
    button->show();
    int runs = 0;
    button->OnClick = [&] {
      ++runs;
      throw vd::EZeroDivide();
    };
    // After the click, mouseGrabber must be null, so showing the failure releases this grab.
    window->grabMouse();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(shown_, (std::vector<ShownDialog>{
                         {TDialogKind::Error, "电压降计算", "Floating point division by zero."}}));
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    // A std::runtime_error, which is not a project failure type, must still give a dialog whose
    // text is what() with a full stop appended.
    button->OnClick = [] { throw std::runtime_error("other failure"); };
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(shown_.back().text, QStringLiteral("other failure."));
    // runs stays 1 because the second handler replaced the counting one, so the first failure ran
    // its handler only once.
    QCOMPARE(runs, 1);
  }

  void errorBoxCarriesTheMessageWithItsLength() {
    QWidget* window = ShownWindow();
    auto* button = new TQtButton(window);
    button->show();
    // The explicit length 8 keeps the embedded NUL and the "abc" after it; the constructor without
    // a length would stop at the NUL.
    button->OnClick = [] { throw vd::EConvertError::NotAFloat(std::string("0.44\0abc", 8)); };
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(shown_.size(), std::size_t{1});
    // The NUL must survive into the dialog text, so the message is built from the full string
    // length rather than up to the first zero.
    QCOMPARE(shown_[0].text,
             QString("'0.44") + QChar(0) + "abc' is not a valid floating point value.");
  }

  // Pairs each locale with the decimal separator DecimalSymbolOf must return. The Egyptian Arabic
  // separator is not ASCII, so the result is UTF-8 read back with fromStdString.
  void decimalSymbol_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("C") << QLocale::c() << ".";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << ",";
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China) << ".";
    QTest::newRow("Arabic, Egypt") << QLocale(QLocale::Arabic, QLocale::Egypt) << "٫";
  }
  void decimalSymbol() {
    QFETCH(QLocale, locale);
    QFETCH(QString, symbol);
    QCOMPARE(QString::fromStdString(DecimalSymbolOf(locale)), symbol);
  }

  // Maps each requested family name to the prefix of the family that must actually be resolved.
  // QFontInfo reports the matched face, so these rows pass only where those faces are installed.
  void fontsAreSubstitutedWithInstalledFaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::newRow("Song") << "宋体"
                          << "AR PL UMing";
    QTest::newRow("Kai") << "楷体_GB2312"
                         << "AR PL UKai";
    QTest::newRow("sans") << "MS Sans Serif"
                          << "DejaVu Sans";
  }
  void fontsAreSubstitutedWithInstalledFaces() {
    QFETCH(QString, name);
    QFETCH(QString, family);
    // A negative size passed to MakeFont becomes a pixel size: -16 yields pixelSize 16.
    const QFont font = MakeFont(name.toStdString(), -16);
    // Only the start of the resolved family is compared, and the failure message prints the family
    // that was actually matched.
    QVERIFY2(QFontInfo(font).family().startsWith(family), qPrintable(QFontInfo(font).family()));
    QCOMPARE(font.pixelSize(), 16);
  }

  void labelSizesItselfKeepingItsLeftEdge_data() {
    QTest::addColumn<bool>("centred");
    QTest::newRow("left-aligned") << false;
    QTest::newRow("centred") << true;
  }
  // In both alignment modes the label must keep x at 310 and size itself exactly to its caption.
  void labelSizesItselfKeepingItsLeftEdge() {
    QWidget* window = ShownWindow();
    QFETCH(bool, centred);
    auto* label = new TQtLabel(window);
    label->setFont(MakeFont("MS Sans Serif", -16));
    label->SetCentred(centred);
    label->move(310, 30);
    // An empty caption still gets the width of one space and a full line height while text() stays
    // empty, so the label does not collapse to zero width.
    label->SetCaption("");
    const QFontMetrics metrics(label->font());
    QCOMPARE(label->geometry(), QRect(310, 30, metrics.horizontalAdvance(' '), metrics.height()));
    QCOMPARE(label->text(), QString());
    // For "123.45%" the width must be horizontalAdvance("123.45%") at the same top-left corner,
    // even when the label is centred.
    label->SetCaption("123.45%");
    QCOMPARE(label->geometry(),
             QRect(310, 30, metrics.horizontalAdvance("123.45%"), metrics.height()));
    // A font change must refit the width to the new metrics without moving the left edge.
    label->setFont(MakeFont("MS Sans Serif", -24));
    QCOMPARE(label->x(), 310);
    QCOMPARE(label->width(), QFontMetrics(label->font()).horizontalAdvance("123.45%"));
    QVERIFY(label->autoFillBackground());
  }

  // OnChange must fire inside SetText itself, and not at all when the new text equals the old one.
  void editFiresOncePerRealChange() {
    QWidget* window = ShownWindow();
    auto* edit = new TQtEdit(window);
    edit->show();
    QStringList seen;
    edit->OnChange = [&] { seen << edit->text(); };
    edit->SetText("0.44");
    QCOMPARE(seen, QStringList{"0.44"});  // before SetText returned
    edit->SetText("0.44");
    QCOMPARE(seen.size(), 1);
    edit->setFocus();
    // One typed key fires once with the new text. Return then changes nothing, so the count stays
    // at 2.
    QTest::keyClicks(edit, "9");
    QCOMPARE(seen.last(), QStringLiteral("0.449"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(seen.size(), 2);
    // A read-only edit ignores typed keys and fires nothing.
    edit->setReadOnly(true);
    QTest::keyClicks(edit, "12");
    QCOMPARE(edit->text(), QStringLiteral("0.449"));
    QCOMPARE(seen.size(), 2);
  }

  // Walks one typing session through the combo's prefix completion over five sizes.
  void comboBoxCompletes() {
    QWidget* window = ShownWindow();
    auto* combo = new TQtComboBox(window);
    // The prompt set by SetText is not an item, so ItemIndex stays -1 until typed text completes
    // to one.
    combo->SetText("请选择");
    for (const char* size : {"1.5", "2.5", "10", "120", "150"}) combo->AddItem(size);
    QCOMPARE(combo->ItemIndex(), -1);
    QCOMPARE(combo->currentText(), QStringLiteral("请选择"));
    combo->show();
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    QList<int> positions;
    combo->OnChange = [&] { positions << combo->ItemIndex(); };

    combo->lineEdit()->selectAll();
    // "1" completes to the first item that starts with it, "1.5" at index 0. The completed tail
    // ".5" is left selected so that the next key replaces it.
    QTest::keyClick(combo, Qt::Key_1);
    QCOMPARE(combo->currentText(), QStringLiteral("1.5"));
    QCOMPARE(combo->lineEdit()->selectedText(), QStringLiteral(".5"));
    QCOMPARE(positions, QList<int>{0});

    // The selected tail is replaced by "2", giving "12". That first completes to "120" at index 3,
    // because "10" and "150" do not start with "12".
    QTest::keyClick(combo, Qt::Key_2);
    QCOMPARE(combo->currentText(), QStringLiteral("120"));
    QCOMPARE(combo->lineEdit()->selectedText(), QStringLiteral("0"));
    QCOMPARE(positions, (QList<int>{0, 3}));

    // Backspace deletes the selected completion "0", leaving "12". That text is no item, so
    // OnChange reports -1.
    QTest::keyClick(combo, Qt::Key_Backspace);
    QCOMPARE(combo->currentText(), QStringLiteral("12"));
    QCOMPARE(positions, (QList<int>{0, 3, -1}));

    QTest::keyClick(combo, Qt::Key_9);  // "129" begins no item
    QCOMPARE(combo->currentText(), QStringLiteral("129"));
    QCOMPARE(positions.last(), -1);

    // Return on unmatched text must neither add an item nor alter the text.
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(combo->count(), 5);
    QCOMPARE(combo->currentText(), QStringLiteral("129"));
    QCOMPARE(combo->maxVisibleItems(), 8);

    // "10" after a Backspace is an item's text, yet nothing is selected, not even on leaving.
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_0, Qt::Key_End, Qt::Key_0,
                        Qt::Key_Backspace}) {
      QTest::keyClick(combo, key);
    }
    QCOMPARE(combo->currentText(), QStringLiteral("10"));
    QCOMPARE(combo->ItemIndex(), -1);
    // Moving focus to another field must not turn the matching text into a chosen item either.
    auto* other = new TQtEdit(window);
    other->show();
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(combo->ItemIndex(), -1);
    QCOMPARE(positions.last(), -1);
  }

  // Either 100,000 characters are pasted, or 32,767 are pasted and two more typed, into an edit or
  // a combo. Reading back must return every character in both controls.
  void fieldsTakeAnyLength_data() {
    QTest::addColumn<bool>("combo");
    QTest::addColumn<int>("pasted");
    QTest::addColumn<QString>("typed");
    QTest::newRow("edit, 100,000 characters pasted") << false << 100000 << "";
    QTest::newRow("edit, typed past 32,767") << false << 32767 << "12";
    QTest::newRow("combo box, 100,000 characters pasted") << true << 100000 << "";
    QTest::newRow("combo box, typed past 32,767") << true << 32767 << "12";
  }
  void fieldsTakeAnyLength() {
    QFETCH(bool, combo);
    QFETCH(int, pasted);
    QFETCH(QString, typed);
    QWidget* window = ShownWindow();
    QWidget* field = combo ? static_cast<QWidget*>(new TQtComboBox(window)) : new TQtEdit(window);
    field->show();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // Only '7' characters are used, so the expected text is the pasted text plus the typed text;
    // for example, 32,767 plus 2 gives 32,769.
    const QString text(pasted, QLatin1Char('7'));
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(field, typed);
    const std::string read =
        combo ? static_cast<TQtComboBox*>(field)->Text() : static_cast<TQtEdit*>(field)->Text();
    // Text() returns UTF-8, and every character here is ASCII, so the byte count equals the
    // character count.
    QCOMPARE(read.size(), std::size_t(pasted + typed.size()));
    QCOMPARE(QString::fromStdString(read), text + typed);
  }

  void backspaceDeselectsAndFires_data() {
    // Each row sets up the combo, places the caret or a selection, presses Backspace once and
    // gives the text expected afterwards.
    QTest::addColumn<int>("chosen");  // -1: the text below stands, no item chosen
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");  // -1: everything after the first character highlighted
    QTest::addColumn<QString>("after");
    // With "2.5" chosen: a caret at 0 deletes nothing, a caret at 3 deletes the "5", and a
    // highlighted tail deletes ".5", leaving "2".
    QTest::newRow("item chosen, caret at the start") << 1 << "" << 0 << "2.5";
    QTest::newRow("item chosen, caret at the end") << 1 << "" << 3 << "2.";
    QTest::newRow("item chosen, tail highlighted") << 1 << "" << -1 << "2";
    QTest::newRow("nothing chosen, caret at the start") << -1 << "请选择" << 0 << "请选择";
    QTest::newRow("nothing chosen, empty text") << -1 << "" << 0 << "";
  }
  void backspaceDeselectsAndFires() {
    QFETCH(int, chosen);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, after);
    QWidget* window = ShownWindow();
    auto* combo = new TQtComboBox(window);
    for (const char* size : {"1.5", "2.5", "10"}) combo->AddItem(size);
    // setCurrentIndex chooses an item. Otherwise SetText leaves free text with no item chosen.
    if (chosen >= 0) {
      combo->setCurrentIndex(chosen);
    } else {
      combo->SetText(text.toStdString());
    }
    combo->show();
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    if (caret < 0) {
      // Selects from index 1 to the end; for "2.5" that is a length of 2, covering ".5".
      combo->lineEdit()->setSelection(1, int(combo->currentText().size()) - 1);
    } else {
      combo->lineEdit()->setCursorPosition(caret);
    }
    QList<int> positions;
    combo->OnChange = [&] { positions << combo->ItemIndex(); };
    QTest::keyClick(combo, Qt::Key_Backspace);
    QCOMPARE(combo->currentText(), after);
    // Every row must fire OnChange exactly once with ItemIndex -1, including rows whose text does
    // not change, so Backspace deselects in every case.
    QCOMPARE(positions, QList<int>{-1});
  }

  // A 58-pixel-wide combo holding text too long to fit must keep its caret at position 0, so the
  // start of the text stays in view.
  void comboBoxShowsTheBeginningOfItsText() {
    QWidget* window = ShownWindow();
    auto* combo = new TQtComboBox(window);
    combo->setFont(MakeFont("宋体", -14));
    combo->setGeometry(10, 10, 58, 22);
    combo->SetText("请选择");
    combo->AddItem("一二三四五六七八九十");
    combo->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
    // A cursor rectangle within 4 pixels of the left edge shows that the line edit has not
    // scrolled. QTRY waits for the layout to settle.
    QTRY_VERIFY(combo->lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 4);
    // Choosing the long item and setting a long text must each leave the caret at 0.
    combo->setCurrentIndex(0);
    QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
    combo->SetText("请选择一二三四五六七八九十");
    QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
  }

  // 300 keys typed between "a" and "b" must land in place. The caret must end at 1 + 300 = 301,
  // OnChange must fire once per key, and undo must still be available.
  void longTypingKeepsTextAndCaret() {
    QWidget* window = ShownWindow();
    auto* edit = new TQtEdit(window);
    edit->SetText("ab");
    edit->show();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->setCursorPosition(1);
    int changes = 0;
    edit->OnChange = [&] { ++changes; };
    QTest::keyClicks(edit, QString(300, QLatin1Char('7')));
    QCOMPARE(edit->text(), "a" + QString(300, QLatin1Char('7')) + "b");
    QCOMPARE(edit->cursorPosition(), 301);
    QCOMPARE(changes, 300);
    QVERIFY(edit->isUndoAvailable());
  }

  // Completion ignores case, and the first matching item in list order wins: "alp" completes to
  // "Alpha" at index 0 rather than "alps", and the item keeps its own capitals.
  void comboBoxCompletionIgnoresCase() {
    QWidget* window = ShownWindow();
    auto* combo = new TQtComboBox(window);
    combo->AddItem("Alpha");
    combo->AddItem("alps");
    combo->show();
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, "alp");
    QCOMPARE(combo->ItemIndex(), 0);
    QCOMPARE(combo->currentText(), QStringLiteral("Alpha"));
  }

  // Return, Enter and Space must each click the button once. Left and Up must move focus to the
  // previous widget in tab order, and Right and Down to the next one.
  void buttonKeys() {
    QWidget* window = ShownWindow();
    auto* before = new TQtEdit(window);
    auto* button = new TQtButton(window);
    auto* after = new TQtEdit(window);
    for (QWidget* w : std::initializer_list<QWidget*>{before, button, after}) w->show();
    QWidget::setTabOrder(before, button);
    QWidget::setTabOrder(button, after);
    int clicks = 0;
    button->OnClick = [&] { ++clicks; };
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
      button->setFocus();
      QTRY_VERIFY(button->hasFocus());
      QTest::keyClick(button, Qt::Key(key));
    }
    QCOMPARE(clicks, 3);
    for (int key : {Qt::Key_Left, Qt::Key_Up}) {
      button->setFocus();
      QTest::keyClick(button, Qt::Key(key));
      QVERIFY(before->hasFocus());
    }
    for (int key : {Qt::Key_Right, Qt::Key_Down}) {
      button->setFocus();
      QTest::keyClick(button, Qt::Key(key));
      QVERIFY(after->hasFocus());
    }
    // The button must be neither a default nor an auto-default button.
    QVERIFY(!button->isDefault() && !button->autoDefault());
  }

  // Each row gives the dialog kind, caption, text, the message lines expected after splitting on
  // '\n', whether an icon label exists, and the key that closes the dialog.
  void realDialogs_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("hasIcon");
    QTest::addColumn<int>("closeKey");
    QTest::newRow("information, closed by Enter")
        << int(TDialogKind::Information) << "Information"
        << "  哈哈\r\r数据不足" << QStringList{"  哈哈", "", "数据不足"} << true
        << int(Qt::Key_Return);
    QTest::newRow("plain, closed by Esc")
        << int(TDialogKind::Plain) << "电压降计算"
        << "线路长度未知！" << QStringList{"线路长度未知！"} << false << int(Qt::Key_Escape);
    QTest::newRow("error box, closed by Space")
        << int(TDialogKind::Error) << "电压降计算"
        << "Floating point overflow." << QStringList{"Floating point overflow."} << true
        << int(Qt::Key_Space);
  }
  // Show returns only once the dialog closes. The checks therefore run from a 10 ms timer that
  // waits for the modal widget, inspects it, and then presses the closing key.
  void realDialogs() {
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(bool, hasIcon);
    QFETCH(int, closeKey);
    bool checked = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr) return;
      // The timer is stopped before anything else, so the lambda does not run again while the key
      // click below is being processed.
      poll.stop();
      QCOMPARE(dialog->windowTitle(), caption);
      // The message and icon are found by object name, so those names must stay as they are for
      // these checks to work.
      QCOMPARE(dialog->findChild<QLabel*>("message")->text().split('\n'), lines);
      QCOMPARE(dialog->findChild<QLabel*>("icon") != nullptr, hasIcon);
      const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
      // Exactly one push button labelled OK must exist; it has no icon, it is the default button,
      // and it is not inside a QDialogButtonBox.
      QCOMPARE(buttons.size(), 1);
      QCOMPARE(buttons[0]->text(), QStringLiteral("OK"));
      QVERIFY(buttons[0]->icon().isNull());
      QCOMPARE(dialog->findChild<QDialogButtonBox*>(), nullptr);
      QVERIFY(buttons[0]->isDefault());
      checked = true;
      // Space goes to the button itself. Return and Escape go to the dialog.
      QTest::keyClick(closeKey == Qt::Key_Space ? static_cast<QWidget*>(buttons[0]) : dialog,
                      Qt::Key(closeKey));
    });
    poll.start(10);
    TQtDialogs().Show(TDialogKind(kind), caption.toStdString(), text.toStdString());
    // checked stays false if the timer never found an active modal widget before Show returned.
    QVERIFY(checked);
  }

  void errorBoxShowsEveryCharacter_data() {
    // Each row gives a message, whether it must scroll, and whether directional isolates (U+2068
    // to U+2069) must be inserted.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("isolated");
    const QString rest = "' is not a valid floating point value.";
    // 400 'W' characters form one unbreakable word wider than half the screen, so the dialog has
    // to break it across lines.
    QTest::newRow("a word wider than half the screen")
        << "'" + QString(400, 'W') + rest << false << false;
    // 60,000 characters cannot fit on the screen even when wrapped, so the message must appear in
    // a QPlainTextEdit with a scroll range.
    QTest::newRow("a message taller than the screen")
        << "'" + QString(60000, 'W') + rest << true << false;
    QTest::newRow("a NUL inside") << QString("'0.44") + QChar(0) + "abc" + rest << false << false;
    // U+202E and U+200F can reorder the text around them. These rows expect them to be enclosed in
    // isolates.
    QTest::newRow("a right-to-left override")
        << QString("'0.44") + QChar(0x202E) + rest << false << true;
    QTest::newRow("a right-to-left mark first")
        << QString("'") + QChar(0x200F) + "0.44" + rest << false << true;
  }
  void errorBoxShowsEveryCharacter() {
    QFETCH(QString, text);
    QFETCH(bool, scrolls);
    QFETCH(bool, isolated);
    QString shown;
    QFont font;
    QRect screen;
    QRect frame;
    bool scrolled = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr) return;
      poll.stop();
      QWidget* message = dialog->findChild<QWidget*>("message");
      auto* view = qobject_cast<QPlainTextEdit*>(message);
      // The message widget is a QPlainTextEdit when it scrolls and a QLabel otherwise.
      shown = view ? view->toPlainText() : qobject_cast<QLabel*>(message)->text();
      font = message->font();
      screen = dialog->screen()->availableGeometry();
      frame = dialog->frameGeometry();
      scrolled = view != nullptr && view->verticalScrollBar()->maximum() > 0;
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start(10);
    TQtDialogs().Show(TDialogKind::Error, "电压降计算", text.toStdString());
    QString read = shown;
    // Removing the inserted newlines and isolate marks must give back the exact input, NUL
    // included. The dialog may therefore add breaks and isolates, but it must not drop or replace
    // any character.
    read.remove('\n').remove(QChar(0x2068)).remove(QChar(0x2069));
    QCOMPARE(read, text);
    const QFontMetrics metrics(font);
    // Each line must fit within half the available screen width and must open and close isolates
    // in equal numbers, so no line break splits an isolate.
    for (const QString& line : shown.split('\n')) {
      QVERIFY(metrics.horizontalAdvance(line) <= screen.width() / 2);
      QCOMPARE(line.count(QChar(0x2068)), line.count(QChar(0x2069)));
    }
    // The sentence after the quote stands outside every isolate.
    QCOMPARE(shown.contains(QChar(0x2068)), isolated);
    // The text after the last U+2069 must begin with the fixed sentence, so the quoted value is
    // closed off before it.
    if (isolated) QVERIFY(shown.section(QChar(0x2069), -1).startsWith("' is not"));
    // The whole frame, title bar included, must lie inside the screen's available area.
    QVERIFY(screen.contains(frame));
    QCOMPARE(scrolled, scrolls);
  }
};

VD_QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
