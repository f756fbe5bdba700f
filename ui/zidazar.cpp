#include "ui/zidazar.h"

#include <optional>

#include "core/format_drop.h"
#include "core/numbers.h"
#include "core/tables.h"
#include "platform/application.h"
#include "ui/zidazar_layout.h"

using vd::platform::TApplication;

namespace {

constexpr std::string_view kNoChoice = "  哈哈\r\r数据不足";
constexpr std::string_view kNoLength = "线路长度未知！";
constexpr std::string_view kNoLoad = "计算负荷未知！";
// An aluminium conductor of 1.5 mm² is not made: a green 0.00% there would read as "no drop".
constexpr std::string_view kNoData = "无数据";

template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

const std::string& DecimalSymbol() {
  static const std::string point = ".";
  const TApplication* app = TApplication::Instance();
  return app ? app->DecimalSymbol() : point;
}

}  // namespace

TForm1::TForm1() : TForm(Form1Props()) {
  for (const TLayoutEntry& entry : Form1Layout()) {
    const auto bind = [this, &entry](vd::platform::TNotifyEvent& event) {
      if (entry.handler) event = [this, handler = entry.handler] { (this->*handler)(); };
    };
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
  for (const TLayoutEntry& entry : Form1Layout()) {
    if (entry.focusControl.empty()) continue;
    auto* label = Client()->findChild<TLabel*>(vd::platform::ToQString(entry.props.name));
    label->setBuddy(Client()->findChild<QWidget*>(vd::platform::ToQString(entry.focusControl)));
  }
  ApplyTabOrder();
  FormCreate();
}

void TForm1::FormCreate() {
  for (const vd::TLuminaireType& row : vd::LuminaireTypes) ComboBox1->AddItem(row.name);
  for (const vd::TConductorSize& row : vd::ConductorSizes) ComboBox2->AddItem(row.size);
}

void TForm1::ComboBox1Change() {
  if (const auto row = vd::LuminaireTypeAt(ComboBox1->ItemIndex())) {
    Edit1->SetText(TableText(row->powerFactor));
  }
  if (const auto row = vd::LuminaireTypeAt(ComboBox1->ItemIndex())) {
    Edit2->SetText(TableText(row->lossCoefficient));
  }
  ClearResults();
}

void TForm1::ComboBox2Change() {
  if (const auto row = vd::ConductorSizeAt(ComboBox2->ItemIndex()))
    Edit3->SetText(TableText(row->cuR));
  if (const auto row = vd::ConductorSizeAt(ComboBox2->ItemIndex()))
    Edit4->SetText(TableText(row->cuX));
  if (const auto row = vd::ConductorSizeAt(ComboBox2->ItemIndex()))
    Edit5->SetText(TableText(row->alR));
  if (const auto row = vd::ConductorSizeAt(ComboBox2->ItemIndex()))
    Edit8->SetText(TableText(row->alX));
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
  Label10->SetCaption("");
  Label18->SetCaption("");
  Label25->SetCaption("");
  Label26->SetCaption("");
}

void TForm1::Button1Click() {
  TApplication* app = TApplication::Instance();
  if (ComboBox1->ItemIndex() < 0) return app->ShowInformation(kNoChoice);
  if (ComboBox2->ItemIndex() < 0) return app->ShowInformation(kNoChoice);

  const std::string& point = DecimalSymbol();
  vd::TDropInput in{};
  in.K = vd::ReadSingle(Edit2->Text(), point);
  in.cuR = vd::ReadSingle(Edit3->Text(), point);
  in.cuX = vd::ReadSingle(Edit4->Text(), point);
  in.alR = vd::ReadSingle(Edit5->Text(), point);
  in.alX = vd::ReadSingle(Edit8->Text(), point);
  in.c = vd::ReadSingle(Edit1->Text(), point);
  if (!vd::TryReadInteger(Edit6->Text())) return app->ShowMessage(kNoLength);
  in.L = vd::ReadInteger(Edit6->Text());
  if (!vd::TryReadInteger(Edit7->Text())) return app->ShowMessage(kNoLoad);
  in.P = vd::ReadInteger(Edit7->Text());

  vd::CalcVoltageDrops(in, [&](vd::TDropCase which, std::optional<float> percent) {
    TLabel* label = ResultLabel(which);
    if (!percent) {
      label->SetFontColor(vd::platform::clWindowText);
      label->SetCaption(kNoData);
      return;
    }
    label->SetFontColor(vd::DropColour(*percent));
    label->SetCaption(vd::FormatDropPercent(*percent, point));
  });
}

TLabel* TForm1::ResultLabel(vd::TDropCase which) const {
  switch (which) {
    case vd::TDropCase::CuSinglePhase:
      return Label10;
    case vd::TDropCase::AlSinglePhase:
      return Label25;
    case vd::TDropCase::CuThreePhase:
      return Label18;
    case vd::TDropCase::AlThreePhase:
      break;
  }
  return Label26;
}

std::string TForm1::TableText(std::string_view text) const {
  return vd::WithDecimalSymbol(text, DecimalSymbol());
}
