// SPDX-License-Identifier: GPL-3.0-or-later
// Every row of the window's cases (tests/window_cases.h) through the window on the null backend,
// with no toolkit: what the window does with the input a toolkit would deliver, in any build.
// What only a real toolkit shows (keystrokes as the system sends them, focus, resolution, fonts,
// pixels) is the other drivers'.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/null/controls.h"
#include "platform/null/dialogs.h"
#include "platform/null/form.h"
#include "tests/window_cases.h"
#include "text/utf.h"
#include "ui/zidazar.h"

namespace {

using namespace vd::platform;
namespace cases = vd::window_cases;

// A text as this run's decimal symbol writes it.
std::string Local(std::string_view text) {
  // Every '.' becomes this run's decimal symbol, which may be more than one byte, and every other
  // byte is copied as it is: with "," as the symbol, "0.44" becomes "0,44". It reads the symbol
  // through Application(), so it needs the application that main creates.
  std::string out;
  for (const char c : text) {
    if (c == '.') {
      out += Application().DecimalSymbol();
    } else {
      out += c;
    }
  }
  return out;
}

// A message whose quoted field text has the decimal symbol of this run.
std::string LocalMessage(std::string_view text) {
  // On an empty text rfind gives npos, and the empty check comes before text[0] is read. A text
  // that has only its opening quote, so that the last quote is at 0, is returned unchanged.
  const std::size_t quote = text.rfind('\'');
  if (text.empty() || text[0] != '\'' || quote == 0) return std::string(text);
  // Only the part up to the last quote, the field text with its opening quote, is localized; the
  // closing quote and the words after it keep any '.' they have. So "'0.44' is ..." becomes
  // "'0,44' is ...".
  return Local(text.substr(0, quote)) + std::string(text.substr(quote));
}

std::string NameOf(TWinControl* control) {
  // A null control or one that is not a null-backend control gives the empty name, which is what a
  // row with no caption target expects.
  const auto* named = dynamic_cast<TNullControl*>(control);
  return named != nullptr ? named->name : std::string();
}

class NullWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing the log first means a test sees only its own dialogs. The looping tests call SetUp
    // again for each row, which replaces the form and destroys the one before.
    NullDialogLog().clear();
    form_ = std::make_unique<TForm1>();
  }

  TNullForm& Form() const { return Native(*form_); }
  TNullStop* Stop(std::string_view name) const {
    // A name that is not a stop, or not a control at all, gives nullptr.
    return dynamic_cast<TNullStop*>(Form().Find(name));
  }

  // As a user types into a field: click into it, select everything, delete it, then type each
  // character.
  void TypeInto(TNullStop* field, std::string_view text) const {
    // Selecting all and deleting before typing means the field's old text never mixes with the
    // new. Each code point is sent as one keystroke in UTF-8, so a multibyte character arrives
    // whole.
    Form().Focus(field);
    Form().Press(TNullKey::SelectAll);
    Form().Press(TNullKey::Delete);
    for (const char32_t code : vd::text::CodePoints(text)) Form().Type(vd::text::EncodeUtf8(code));
  }

  void Calculate() const {
    // The calculation runs from Enter on the focused button, as a user starts it, and not by
    // calling the handler directly.
    Form().Focus(Native(form_->Button1));
    Form().Press(TNullKey::Enter);
  }

  // The sodium-lamp example, filled in by the program's own handlers.
  void FillWorkedExample() const {
    // Rows 0 and 1 with 0.44, 100 and 1000 are the inputs that give the four results checked after
    // the clean calculation in the stops test.
    Native(form_->ComboBox1)->ChooseRow(0);
    Native(form_->ComboBox2)->ChooseRow(1);
    form_->Edit1->SetText(Local("0.44"));
    form_->Edit6->SetText("100");
    form_->Edit7->SetText("1000");
  }

  std::vector<std::string> Results() const {
    // The order Label10, Label25, Label18, Label26 is the order of each example's results and
    // colours, and element 0 is the one the accessible name repeats.
    return {form_->Label10->Caption(), form_->Label25->Caption(), form_->Label18->Caption(),
            form_->Label26->Caption()};
  }

  std::vector<TColor> ResultColours() const {
    return {form_->Label10->FontColor(), form_->Label25->FontColor(), form_->Label18->FontColor(),
            form_->Label26->FontColor()};
  }

  std::unique_ptr<TForm1> form_;
};

TEST_F(NullWindow, EveryControlStandsAsItsLayoutRowSays) {
  // This is an ASSERT so that Controls()[i] below stays in range. Controls are matched to rows by
  // position, so the layout rows must be in the form's creation order.
  ASSERT_EQ(Form().Controls().size(), cases::Layout.size());
  EXPECT_EQ(Form().Props().caption, cases::Form1Caption);
  EXPECT_EQ(Form().Props().bounds, cases::Form1Bounds);
  for (std::size_t i = 0; i < cases::Layout.size(); ++i) {
    const cases::TLayoutRow& row = cases::Layout[i];
    SCOPED_TRACE(std::string(row.name));
    TNullControl* control = Form().Controls()[i].get();
    EXPECT_EQ(control->name, row.name);
    EXPECT_EQ(control->face, row.face);
    EXPECT_EQ(control->fontHeight, row.fontHeight);
    // A row without a background expects the window colour.
    const TColor paper = row.background.value_or(clWindow);
    switch (row.kind) {
      case cases::TControlKind::Label: {
        auto* label = dynamic_cast<TNullLabel*>(control);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption(), row.text);
        EXPECT_EQ(label->FontColor(), row.colour);
        EXPECT_EQ(NameOf(label->FocusControl()), row.captionOf);
        // The left and top edges stay; the size is the text's, a space's when empty.
        const TNullExtent extent =
            NullTextExtent(row.text.empty() ? " " : row.text, row.fontHeight);
        EXPECT_EQ(control->bounds,
                  (TBounds{row.bounds.left, row.bounds.top, extent.width, extent.height}));
        // Labels skip the shared bounds check after the switch, because their size is the text's
        // and not the row's.
        continue;
      }
      case cases::TControlKind::Edit: {
        auto* edit = dynamic_cast<TNullEdit*>(control);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->Text(), row.text);
        EXPECT_EQ(edit->readOnly, row.readOnly);
        EXPECT_EQ(edit->fontColour, row.colour);
        EXPECT_EQ(edit->background, paper);
        break;
      }
      case cases::TControlKind::ComboBox: {
        auto* combo = dynamic_cast<TNullComboBox*>(control);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->Text(), row.text);
        // No row is chosen at the start, whatever the text shows.
        EXPECT_EQ(combo->ItemIndex(), -1);
        EXPECT_EQ(combo->fontColour, row.colour);
        EXPECT_EQ(combo->background, paper);
        break;
      }
      case cases::TControlKind::Button: {
        auto* button = dynamic_cast<TNullButton*>(control);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Caption(), row.text);
        EXPECT_EQ(button->fontColour, row.colour);
        break;
      }
    }
    EXPECT_EQ(control->bounds, row.bounds);
  }
  EXPECT_EQ(Native(form_->ComboBox1)->Count(), 6);
  EXPECT_EQ(Native(form_->ComboBox2)->Count(), 13);
  EXPECT_EQ(Results(), (std::vector<std::string>{"", "", "", ""}));
  // Focus starts on the first stop of the tab order.
  EXPECT_EQ(Form().Focused(), Stop(cases::TabOrder[0]));
}

TEST_F(NullWindow, WorkedExamplesTypedAsAUserTypes) {
  for (const cases::TWorkedExample& example : cases::WorkedExamples) {
    SCOPED_TRACE(std::string(example.name));
    // Each example gets a fresh form and an empty dialog log.
    SetUp();
    TypeInto(Native(form_->ComboBox1), example.typedLuminaire);
    EXPECT_EQ(form_->ComboBox1->ItemIndex(), example.luminaire);
    TypeInto(Native(form_->ComboBox2), example.typedConductor);
    EXPECT_EQ(form_->ComboBox2->ItemIndex(), example.conductor);
    TypeInto(Native(form_->Edit6), Local(example.length));
    TypeInto(Native(form_->Edit7), Local(example.load));
    Calculate();
    // A valid example must raise no dialog at all.
    EXPECT_EQ(NullDialogLog(), std::vector<TNullDialog>{});
    std::vector<std::string> results;
    for (const std::string_view result : example.results) results.push_back(Local(result));
    EXPECT_EQ(Results(), results);
    EXPECT_EQ(ResultColours(), std::vector<TColor>(example.colours.begin(), example.colours.end()));
    EXPECT_EQ(Native(form_->Label10)->accessibleName, "单相线路电压降: 铜芯 = " + results[0]);
    // The same inputs give the same results again, by Space this time.
    Form().Press(TNullKey::Space);
    EXPECT_EQ(Results(), results);
  }
}

TEST_F(NullWindow, EachStopShowsItsMessageAndComputesNothing) {
  for (const cases::TStop& stop : cases::Stops) {
    SCOPED_TRACE(std::string(stop.name));
    SetUp();
    if (stop.luminaire >= 0) Native(form_->ComboBox1)->ChooseRow(stop.luminaire);
    if (stop.conductor >= 0) Native(form_->ComboBox2)->ChooseRow(stop.conductor);
    if (stop.powerFactor) form_->Edit1->SetText(Local(*stop.powerFactor));
    form_->Edit6->SetText(stop.length);
    form_->Edit7->SetText(stop.load);
    // The fields are recorded to prove that a stop does not rewrite Edit1 or Edit6.
    const std::string fieldsBefore = form_->Edit1->Text() + "|" + form_->Edit6->Text();
    Calculate();
    EXPECT_EQ(NullDialogLog(), (std::vector<TNullDialog>{{stop.kind, std::string(stop.caption),
                                                          LocalMessage(stop.text)}}));
    EXPECT_EQ(Results(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(form_->Edit1->Text() + "|" + form_->Edit6->Text(), fieldsBefore);

    // A clean calculation right after.
    FillWorkedExample();
    Calculate();
    // The count is still the stop's single dialog, so the clean calculation added none.
    EXPECT_EQ(NullDialogLog().size(), 1u);
    EXPECT_EQ(Results(), (std::vector<std::string>{Local("3.49%"), Local("5.82%"), Local("0.58%"),
                                                   Local("0.97%")}));
  }
}

TEST_F(NullWindow, TabWalksTheStopsSelectingEachFieldsText) {
  FillWorkedExample();
  Form().Focus(Stop(cases::TabOrder[0]));
  // The stop expected after i presses is (from + i * step) modulo the count. A step of count - 1
  // works as -1, so with five stops BackTab from 0 visits 4, 3, 2, 1 and then 0. Each walk presses
  // the key count times and ends where it began.
  const auto walk = [&](TNullKey key, std::size_t from, std::size_t step) {
    for (std::size_t i = 1; i <= cases::TabOrder.size(); ++i) {
      const std::string_view expected = cases::TabOrder[(from + i * step) % cases::TabOrder.size()];
      SCOPED_TRACE(std::string(expected));
      Form().Press(key);
      ASSERT_EQ(Form().Focused(), Stop(expected));
      const TNullLine* line = nullptr;
      // Only edits and combo boxes have a text line; the button has no selection to check.
      if (auto* edit = dynamic_cast<TNullEdit*>(Form().Focused())) line = &edit->Line();
      if (auto* combo = dynamic_cast<TNullComboBox*>(Form().Focused())) line = &combo->Line();
      if (line != nullptr) {
        // The selection is counted in UTF-16 units, so a field with non-ASCII text is still
        // selected in full.
        EXPECT_EQ(line->Selection(),
                  std::make_pair(0, static_cast<int>(vd::text::Utf16Length(line->Text()))));
      }
    }
  };
  walk(TNullKey::Tab, 0, 1);
  walk(TNullKey::BackTab, 0, cases::TabOrder.size() - 1);
}

TEST_F(NullWindow, ArrowKeysOnTheButtonMoveAlongTheTabOrder) {
  // Down leaves the switch, so every path of the lambda returns a key.
  const auto keyOf = [](cases::TArrow arrow) {
    switch (arrow) {
      case cases::TArrow::Left:
        return TNullKey::Left;
      case cases::TArrow::Up:
        return TNullKey::Up;
      case cases::TArrow::Right:
        return TNullKey::Right;
      case cases::TArrow::Down:
        break;
    }
    return TNullKey::Down;
  };
  for (const auto& [arrow, target] : cases::ButtonArrows) {
    SCOPED_TRACE(std::string(target));
    // Each arrow is pressed from the button, not from where the last one left the focus.
    Form().Focus(Native(form_->Button1));
    Form().Press(keyOf(arrow));
    EXPECT_EQ(Form().Focused(), Stop(target));
  }
}

TEST_F(NullWindow, CrossSectionCompletionStepByStep) {
  TNullComboBox* combo = Native(form_->ComboBox2);
  int changes = 0;
  const TNotifyEvent handler = combo->OnChange;
  // The original handler still runs inside the counter, so the window behaves as usual while
  // changes are counted.
  combo->OnChange = [&] {
    ++changes;
    handler();
  };
  // Three Tabs from the first stop reach the cross-section box, whose text is then selected from 0
  // to 3.
  for (int i = 0; i < 3; ++i) Form().Press(TNullKey::Tab);
  ASSERT_EQ(Form().Focused(), combo);
  EXPECT_EQ(combo->Line().Selection(), std::make_pair(0, 3));
  for (const cases::TCompletionStep& step : cases::CrossSectionCompletion) {
    SCOPED_TRACE(std::string(step.name));
    const int before = changes;
    switch (step.key) {
      case cases::TKey::Type:
        Form().Type(std::string(1, step.typed));
        break;
      case cases::TKey::Backspace:
        Form().Press(TNullKey::Backspace);
        break;
      case cases::TKey::HomeBackspace:
        Form().Press(TNullKey::Home);
        Form().Press(TNullKey::Backspace);
        break;
      case cases::TKey::CutSelection:
        Form().Press(TNullKey::Cut);
        break;
    }
    // Every step must fire OnChange exactly once, no more and no fewer.
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(combo->Text(), step.text);
    EXPECT_EQ(combo->Line().Selection(), step.selection);
    EXPECT_EQ(combo->ItemIndex(), step.row);
    // Edit3 has to follow the box on every step, including the steps that leave no row chosen.
    EXPECT_EQ(form_->Edit3->Text(), Local(step.cuR));
  }
}

TEST_F(NullWindow, MendedFaultsReadLongTextsWhole) {
  for (const cases::TMendedFault& fault : cases::MendedFaults) {
    SCOPED_TRACE(std::string(fault.name));
    SetUp();
    FillWorkedExample();
    const std::string pasted = cases::Expanded(fault.pasted);
    TNullStop* field = Stop(fault.field);
    Form().Focus(field);
    Form().Press(TNullKey::SelectAll);
    Form().Paste(pasted);
    // The field's length in bytes must equal the pasted text's, so a long paste is kept whole.
    EXPECT_EQ(dynamic_cast<TEdit*>(field)->Text().size(), pasted.size());
    Calculate();
    ASSERT_EQ(NullDialogLog().size(), 1u);
    EXPECT_EQ(NullDialogLog()[0].kind, fault.kind);
    EXPECT_EQ(NullDialogLog()[0].caption, fault.caption);
    EXPECT_TRUE(NullDialogLog()[0].text == cases::Expanded(fault.text));
  }
}

// What a caller can get wrong with the window's platform stops the builds with tests at its check.
using NullWindowDeathTest = NullWindow;
// Google Test runs suites whose names end in DeathTest before the others, which is why this alias
// exists.
TEST_F(NullWindowDeathTest, ABrokenPreconditionStopsAtItsCheck) {
#if GTEST_HAS_DEATH_TEST
  TNullComboBox* combo = Native(form_->ComboBox2);
  // Each case pairs an action that breaks a precondition with the check text that the failure
  // message has to contain.
  const struct {
    const char* tag;
    std::function<void()> breaks;
    const char* check;
  } cases[] = {
      {"a row before the first", [&] { combo->ChooseRow(-1); }, "index >= 0"},
      {"a row past the last", [&] { combo->ChooseRow(combo->Count()); }, "index >= 0"},
      {"a second application",
       [] {
         int argc = 1;
         char name[] = "second";
         char* argv[] = {name, nullptr};
         // This is a second application while main's still exists.
         TApplication second(argc, argv);
       },
       "instance == nullptr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // EXPECT_DEATH runs the action in a child process and matches this text as a regular
    // expression against what the child writes to stderr.
    EXPECT_DEATH(c.breaks(), std::string("precondition broken: ") + c.check);
  }
#else
  // This is reported as skipped, not passed, where death tests are not available.
  GTEST_SKIP() << "no death tests on this platform";
#endif
}

// A backend whose decimal symbol is dear to read (the page's) gives a reader instead.
TEST(DecimalSymbolReader, ReadsOnceAtTheFirstUseAndASymbolSetLaterReplacesIt) {
  TApplication& application = Application();
  const std::string before = application.DecimalSymbol();
  int reads = 0;
  application.SetDecimalSymbolReader([&reads] {
    ++reads;
    return std::string(",");
  });
  // Setting a reader reads nothing; the first DecimalSymbol call reads once and later calls reuse
  // that value.
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(application.DecimalSymbol(), ",");
  EXPECT_EQ(application.DecimalSymbol(), ",");
  EXPECT_EQ(reads, 1);
  application.SetDecimalSymbolReader([&reads] {
    ++reads;
    return std::string(",");
  });
  // A symbol that is set replaces the pending reader, so it is never called, and restoring the old
  // symbol leaves the later tests as they were.
  application.SetDecimalSymbol(before);
  EXPECT_EQ(application.DecimalSymbol(), before);
  EXPECT_EQ(reads, 1);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The arithmetic mode is set before the application and any test exists.
  vd::platform::SetArithmeticMode();
  vd::platform::TApplication application(argc, argv);
  application.SetTitle(cases::Title);
  return RUN_ALL_TESTS();
}
