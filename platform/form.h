// A top-level form whose controls stand at fixed pixel positions, created from a layout
// description. Its client area has the button-face colour and shows scroll bars when the window
// is made smaller than the extent of its controls. Controls are placed through the Create*
// functions, which apply the resolution scaling worked out when the form was made.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <QScrollArea>

#include "platform/colours.h"
#include "platform/controls.h"
#include "platform/scaling.h"

namespace vd::platform {

struct TFontSpec {
  std::string_view name = {};
  int height = 0;
  TColor colour = clWindowText;
};

struct TFormProps {
  TBounds bounds = {};  // outer size, frame and title bar included
  std::string_view caption = {};
  TFontSpec font = {};
  TColor colour = clBtnFace;
};

struct TControlProps {
  std::string_view name = {};
  TBounds bounds = {};
  std::string_view text = {};
  TFontSpec font = {};
  std::optional<TColor> background =
      std::nullopt;  // edits and combo boxes; clWindow when not stored
  bool readOnly = false;
  bool centred = false;
  int tabOrder = -1;  // -1: not a tab stop
};

class TForm : public QScrollArea {
  Q_OBJECT

 public:
  explicit TForm(const TFormProps& props);

  QWidget* Client() const { return client_; }
  const TScale& Scale() const { return scale_; }

  TLabel* CreateLabel(const TControlProps& props);
  TEdit* CreateEdit(const TControlProps& props);
  TComboBox* CreateComboBox(const TControlProps& props);
  TButton* CreateButton(const TControlProps& props);

  // Chains the tab stops by their tab order and gives the first one the focus.
  void ApplyTabOrder();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Place(QWidget* control, const TControlProps& props, bool heightFollowsFont);

  TFormProps props_;
  QWidget* client_;
  TScale scale_;
  std::vector<std::pair<int, QWidget*>> tabStops_;
  bool sized_ = false;
};

}  // namespace vd::platform
