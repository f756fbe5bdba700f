// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/zidazar.h"

#include <optional>
#include <utility>
#include <variant>

#include "core/format_drop.h"
#include "core/numbers.h"
#include "core/read_fields.h"
#include "core/tables.h"
#include "platform/application.h"
#include "platform/colours.h"
#include "text/messages.h"
#include "ui/zidazar_layout.h"

using vd::platform::Application;

namespace {

using vd::text::NoChoiceMessage;
using vd::text::NoDataText;

// Combines lambdas into one visitor for std::visit, each alternative going to the lambda whose
// parameter takes it.
template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};
// The deduction guide lets Overloaded{...} be written without template arguments.
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

// How a result looks: the core says what it is, the window picks the colour.
vd::platform::TColor ResultColour(vd::TDropVerdict verdict) {
  // Only TooHigh is red; every other verdict shows green.
  return verdict == vd::TDropVerdict::TooHigh ? vd::platform::clRed : vd::platform::clGreen;
}

}  // namespace

TForm1::TForm1() : TForm(Form1Props()) {
  for (const TLayoutEntry& entry : Form1Layout()) {
    // The handler pointer is copied into the event, so the closure keeps no reference to entry; a
    // null handler leaves the event unset.
    const auto bind = [this, &entry](vd::platform::TNotifyEvent& event) {
      if (entry.handler) event = [this, handler = entry.handler] { (this->*handler)(); };
    };
    // Dispatches on the pointer-to-member type held in entry.field: labels get only their
    // accessible prefix, edits and combo boxes a change handler, buttons a click handler.
    std::visit(Overloaded{
                   [&](TLabel* TForm1::*field) {
                     this->*field = CreateLabel(entry.props);
                     (this->*field)->SetAccessiblePrefix(entry.accessiblePrefix);
                   },
                   [&](TEdit* TForm1::*field) {
                     this->*field = CreateEdit(entry.props);
                     bind((this->*field)->OnChange);
                   },
                   [&](TComboBox* TForm1::*field) {
                     this->*field = CreateComboBox(entry.props);
                     bind((this->*field)->OnChange);
                   },
                   [&](TButton* TForm1::*field) {
                     this->*field = CreateButton(entry.props);
                     bind((this->*field)->OnClick);
                   },
               },
               entry.field);
  }
  // A caption comes before the control it describes, so the links wait until all exist.
  for (const TLayoutEntry& entry : Form1Layout()) {
    const auto* caption = std::get_if<TLabel * TForm1::*>(&entry.field);
    if (caption == nullptr) continue;
    // A monostate focusControl links nothing; for any other alternative the generic lambda gives
    // the caption the control that field points to.
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [&](auto field) { (this->**caption)->SetFocusControl(this->*field); },
               },
               entry.focusControl);
  }
  // FormCreate runs last, once every control exists and the tab order is set.
  ApplyTabOrder();
  FormCreate();
}

void TForm1::FormCreate() {
  // Items are added in table order, so an ItemIndex counts rows in that order.
  for (const vd::TLuminaireType& row : vd::LuminaireTypes) ComboBox1->AddItem(row.name);
  for (const vd::TConductorSize& row : vd::ConductorSizes) ComboBox2->AddItem(row.size);
}

// The position is read afresh before each field: a field's change event runs inside SetText and
// could move it.
void TForm1::ComboBox1Change() {
  // When LuminaireTypeAt finds no row, the field keeps its text; the results are cleared either
  // way.
  if (const auto row = vd::LuminaireTypeAt(ComboBox1->ItemIndex())) {
    Edit1->SetText(TableText(row->powerFactor));
  }
  if (const auto row = vd::LuminaireTypeAt(ComboBox1->ItemIndex())) {
    Edit2->SetText(TableText(row->lossCoefficient));
  }
  ClearResults();
}

void TForm1::ComboBox2Change() {
  using Column = std::string_view vd::TConductorSize::*;
  // Edit6 and Edit7 hold the length and load that Button1Click reads, so the aluminium reactance
  // goes to Edit8.
  const std::pair<TEdit*, Column> fields[] = {{Edit3, &vd::TConductorSize::cuR},
                                              {Edit4, &vd::TConductorSize::cuX},
                                              {Edit5, &vd::TConductorSize::alR},
                                              {Edit8, &vd::TConductorSize::alX}};
  for (const auto& [edit, column] : fields) {
    if (const auto row = vd::ConductorSizeAt(ComboBox2->ItemIndex())) {
      edit->SetText(TableText((*row).*column));
    }
  }
  ClearResults();
}

void TForm1::Edit1Change() {
  ClearResults();
}
void TForm1::Edit6Change() {
  ClearResults();
}
void TForm1::Edit7Change() {
  ClearResults();
}

void TForm1::ClearResults() {
  // One label for each TDropCase, as ResultLabel maps them.
  Label10->SetCaption("");
  Label18->SetCaption("");
  Label25->SetCaption("");
  Label26->SetCaption("");
}

void TForm1::Button1Click() {
  // Either list without a choice shows the same information message, and nothing is computed.
  if (ComboBox1->ItemIndex() < 0) return Application().ShowInformation(NoChoiceMessage);
  if (ComboBox2->ItemIndex() < 0) return Application().ShowInformation(NoChoiceMessage);

  // Read once, so the fields are parsed and the percentages formatted with the same symbol.
  const std::string& point = Application().DecimalSymbol();
  // The texts are temporaries that live until the reading is done.
  const auto read = vd::ReadDropFields({.powerFactor = Edit1->Text(),
                                        .lossCoefficient = Edit2->Text(),
                                        .cuR = Edit3->Text(),
                                        .cuX = Edit4->Text(),
                                        .alR = Edit5->Text(),
                                        .alX = Edit8->Text(),
                                        .length = Edit6->Text(),
                                        .load = Edit7->Text()},
                                       point);
  // A stopped reading shows its message and leaves the result labels as they are.
  if (const auto* stop = std::get_if<vd::TFieldStop>(&read)) {
    return Application().ShowMessage(vd::text::StopMessage(*stop));
  }

  vd::CalcVoltageDrops(std::get<vd::TDropInput>(read),
                       [&](vd::TDropCase which, std::optional<float> percent) {
                         TLabel* label = ResultLabel(which);
                         if (!percent) {
                           label->SetFontColor(vd::platform::clWindowText);
                           label->SetCaption(NoDataText);
                           return;
                         }
                         label->SetFontColor(ResultColour(vd::DropVerdict(*percent)));
                         label->SetCaption(vd::FormatDropPercent(*percent, point));
                       });
}

TForm1::TLabel* TForm1::ResultLabel(vd::TDropCase which) const {
  switch (which) {
    case vd::TDropCase::CuSinglePhase:
      return Label10;
    case vd::TDropCase::AlSinglePhase:
      return Label25;
    case vd::TDropCase::CuThreePhase:
      return Label18;
    case vd::TDropCase::AlThreePhase:
      // AlThreePhase breaks out to the return after the switch, which also answers any value
      // outside the four enumerators with Label26.
      break;
  }
  return Label26;
}

std::string TForm1::TableText(std::string_view text) const {
  // The current symbol, the same one Button1Click reads the fields with.
  return vd::WithDecimalSymbol(text, Application().DecimalSymbol());
}
