// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its controls, named as in its layout, and its handlers. The window keeps no
// state beyond its controls; the handlers only move texts between the controls and the core.
#pragma once

#include <string>
#include <string_view>

#include "core/voltage_drop.h"
#include "platform/controls.h"
#include "platform/form.h"

class TForm1 : public vd::platform::TForm {
 public:
  using TLabel = vd::platform::TLabel;
  using TEdit = vd::platform::TEdit;
  using TComboBox = vd::platform::TComboBox;
  using TButton = vd::platform::TButton;

  // Creates the controls from the layout, hidden, then runs FormCreate.
  TForm1();

  TLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10,
      *Label11, *Label12, *Label13, *Label14, *Label15, *Label16, *Label17, *Label18, *Label19,
      *Label20, *Label21, *Label22, *Label23, *Label24, *Label25, *Label26, *Label27;
  TComboBox *ComboBox1, *ComboBox2;
  TEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8;
  TButton* Button1;

  void FormCreate();
  void ComboBox1Change();
  void ComboBox2Change();
  void Edit1Change();
  void Edit6Change();
  void Edit7Change();
  void Button1Click();
  void ClearResults();

 private:
  TLabel* ResultLabel(vd::TDropCase which) const;
  std::string TableText(std::string_view text) const;
};
