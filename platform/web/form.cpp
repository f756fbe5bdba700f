// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/form.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/common/column.h"
#include "platform/common/completion.h"

namespace vd::platform {
namespace {

// Px(12) gives "12px". A negative value keeps its sign: Px(-3) gives "-3px".
std::string Px(int pixels) {
  return std::to_string(pixels) + "px";
}

// The element with id "app" if the page has one, otherwise the body.
val PageRoot() {
  const val root = Document().call<val>("getElementById", std::string("app"));
  return root.isNull() ? Document()["body"] : root;
}

// The window the build wrote into the page, or null.
val WrittenWindow() {
  // Whether this finds a window decides, in the constructor, whether the form adopts the page's
  // markup or builds its own.
  return PageRoot().call<val>("querySelector", std::string(".vd-window"));
}

}  // namespace

// window_ is declared before client_, so it is initialised first and client_ can test it. A
// written window lends its .vd-client child; otherwise a new client div is made.
TWebForm::TWebForm(const TFormProps& props)
    : window_(WrittenWindow()),
      client_(window_.isNull() ? CreateElement("div", "vd-client")
                               : window_.call<val>("querySelector", std::string(".vd-client"))) {
  // Adopting stays set through the New*, Place and ChainTabStops calls that follow. Only Show
  // clears it.
  SetAdopting(!window_.isNull());
  if (!Adopting()) {
    // The new window is built hidden; Show unhides it once the controls are placed.
    window_ = CreateElement("div", "vd-window");
    window_.set("hidden", true);
    val titleBar = CreateElement("div", "vd-titlebar");
    val icon = CreateElement("span", "vd-window-icon");
    val caption = CreateElement("span", "vd-window-caption");
    caption.set("textContent", std::string(props.caption));
    titleBar.call<void>("append", icon, caption);
    window_.call<void>("append", titleBar, client_);
    SetStyle(window_, "--vd-outer-width", Px(props.bounds.width));
    SetStyle(window_, "--vd-outer-height", Px(props.bounds.height));
    SetStyle(client_, "background-color", CssColour(props.colour));
    SetStyle(client_, "--vd-rows", std::to_string(DroppedRows));
    PageRoot().call<void>("append", window_);
  }
  // The returned number is not kept. The lambda captures this, so it reaches this form's KeyDown
  // for as long as the window's events arrive.
  Listen(window_, "keydown", [this](val event) { KeyDown(event); });
  // As on the desktop, a press on the caption, the background or a label leaves the focus
  // where it was; a caption's click still reaches its control.
  Listen(window_, "mousedown", [](val event) {
    // closest is null when the target neither is nor lies inside an input or a button. Cancelling
    // the mousedown is what keeps the focus where it was.
    if (event["target"].call<val>("closest", std::string("input, button")).isNull()) {
      event.call<void>("preventDefault");
    }
  });
  // CSS pixels are 96 to the inch whatever the screen: the layout stands as it was made.
  ScaleFor(DesignDpi, props.font);
}

val TWebForm::NextElement(std::string_view tag, std::string_view className) const {
  // next_ is the name Creating stored, so Creating must run before each New*. When adopting, a
  // missing element throws with that name, which is the control's id in the page.
  if (!Adopting()) return CreateElement(tag, className);
  const val element = Document().call<val>("getElementById", std::string(next_));
  if (element.isNull()) throw std::runtime_error("the page has no " + std::string(next_));
  return element;
}

void TWebForm::Place(TWebControl& control, const TControlProps& props,
                     const TPlacement& placement) {
  // Recorded whether or not adopting, in Place order. ArrangeInOneColumn relies on that order to
  // match each result back to placed_ by index.
  placed_.push_back({&control, placement.bounds, props.tabOrder});
  // The written markup already carries the id, position and font.
  if (Adopting()) return;
  val element = control.Element();
  element.set("id", std::string(props.name));
  const TBounds& b = placement.bounds;
  SetStyle(element, "--vd-left", Px(b.left));
  SetStyle(element, "--vd-top", Px(b.top));
  SetStyle(element, "--vd-width", Px(b.width));
  SetStyle(element, "--vd-height", Px(b.height));
  SetStyle(element, "font-family", CssFontFamily(props.font.name));
  // The layout's font height may be negative; the pixel size is its absolute value, so -11 becomes
  // "11px".
  SetStyle(element, "--vd-font-size", Px(std::abs(placement.fontHeight)));
  // The number keyboard; "decimal" has the locale's decimal symbol on it.
  if (props.accepts != TFieldText::Any) {
    element.call<void>("setAttribute", std::string("inputmode"),
                       std::string(props.accepts == TFieldText::Decimal ? "decimal" : "numeric"));
  }
}

// Measures "0" on a throwaway canvas and adds the font box's ascent and descent, rounded: 11.2 +
// 2.9 = 14.1 gives 14.
int TWebForm::TextHeight(std::string_view face, int height) const {
  val canvas = CreateElement("canvas", "");
  val context = canvas.call<val>("getContext", std::string("2d"));
  context.set("font", Px(std::abs(height)) + " " + CssFontFamily(face));
  const val metrics = context.call<val>("measureText", std::string("0"));
  return static_cast<int>(std::lround(metrics["fontBoundingBoxAscent"].as<double>() +
                                      metrics["fontBoundingBoxDescent"].as<double>()));
}

void TWebForm::ChainTabStops(const std::vector<TWebStop*>& stops) {
  // Kept even when adopting, so Show can focus the first stop.
  first_ = stops.empty() ? nullptr : stops.front();
  if (Adopting()) return;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    // The page's own Tab order follows the chain too, for anything that walks it.
    stops[i]->FocusTarget().set("tabIndex", static_cast<int>(i) + 1);
  }
  // The column is arranged only for a form built here, after the tab stops are numbered.
  ArrangeInOneColumn();
}

void TWebForm::ArrangeInOneColumn() {
  std::vector<TColumnItem> items;
  for (const TPlaced& placed : placed_) {
    // named is the index in placed_ of the control this label names, or -1. If several entries
    // match, the last one wins.
    int named = -1;
    if (const auto* label = dynamic_cast<const TWebLabel*>(placed.control)) {
      for (std::size_t j = 0; j < placed_.size(); ++j) {
        if (label->FocusControl() != nullptr &&
            dynamic_cast<TWinControl*>(placed_[j].control) == label->FocusControl()) {
          named = static_cast<int>(j);
        }
      }
      if (named >= 0)
        placed.control->Element()["classList"].call<void>("add", std::string("vd-caption"));
    }
    // Buttons are actions and read-only edits are read-only fields. Everything else, labels and
    // combo boxes included, counts as a field.
    TStopKind kind = TStopKind::Field;
    if (dynamic_cast<const TWebButton*>(placed.control) != nullptr) {
      kind = TStopKind::Action;
    } else if (dynamic_cast<const TWebEdit*>(placed.control) != nullptr &&
               placed.control->Element()["readOnly"].as<bool>()) {
      kind = TStopKind::ReadOnlyField;
    }
    items.push_back({placed.bounds, placed.tabOrder, named, kind});
  }
  // OneColumn returns one place per item, in item order, so places[i] belongs to placed_[i].
  const std::vector<TColumnPlace> places = OneColumn(items);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const TColumnPlace& place = places[i];
    val element = placed_[i].control->Element();
    // Items take the odd orders and row breaks the even ones just below them. For sequence 3 the
    // item gets order 7 and its break gets 6, so the break falls after sequence 2 at order 5.
    SetStyle(element, "--vd-order", std::to_string(2 * place.sequence + 1));
    if (place.overlay) {
      element["classList"].call<void>("add", std::string("vd-overlay"));
      SetStyle(element, "--vd-dx", Px(place.dx));
      SetStyle(element, "--vd-dy", Px(place.dy));
    }
    // The first item starts the column, so no break goes before it.
    if (place.startsRow && place.sequence > 0) {
      val rowBreak = CreateElement("div", "vd-break");
      SetStyle(rowBreak, "--vd-order", std::to_string(2 * place.sequence));
      client_.call<void>("append", rowBreak);
    }
  }
}

void TWebForm::Show() {
  // Read before clearing, because adoption ends here. From now on controls write their state into
  // the page.
  const bool adopted = Adopting();
  SetAdopting(false);
  window_.set("hidden", false);
  if (adopted) {
    // Each adopted control takes over its markup, with whatever was typed before the program
    // started.
    for (const auto& control : controls_) control->TakeOver();
    // A control of the written page already has the focus, likely from the user, so it keeps it.
    if (window_.call<bool>("contains", Document()["activeElement"])) return;
  }
  // As Tab would: typing at once replaces "请选择".
  if (first_ != nullptr) first_->Focus(true);
}

void TWebForm::KeyDown(const val& event) {
  // With no tab stops, every key is left to the browser.
  if (TabOrder().Empty()) return;
  const std::string key = StringOf(event["key"]);
  const auto hasFocus = [](TWebStop* stop) { return stop->HasFocus(); };
  // Tab or an arrow with Ctrl, Alt or Meta is left to the browser.
  const bool modified =
      event["ctrlKey"].as<bool>() || event["altKey"].as<bool>() || event["metaKey"].as<bool>();
  if (key == "Tab" && !modified) {
    event.call<void>("preventDefault");
    // Next finds the stop that has the focus through the predicate and moves forward, or backward
    // with Shift. preventDefault keeps the browser from moving the focus as well.
    TabOrder().Next(hasFocus, !event["shiftKey"].as<bool>())->Focus(true);
    return;
  }
  const bool onButton =
      event["target"]["classList"].call<bool>("contains", std::string("vd-button"));
  // Arrows move the focus only from a button, and only without Shift or another modifier.
  if (!onButton || modified || event["shiftKey"].as<bool>()) return;
  if (key == "ArrowLeft" || key == "ArrowUp" || key == "ArrowRight" || key == "ArrowDown") {
    event.call<void>("preventDefault");
    // Right and Down go forward; Left and Up go back. Unlike Tab, Focus is given false.
    TabOrder().Next(hasFocus, key == "ArrowRight" || key == "ArrowDown")->Focus(false);
  }
}

std::unique_ptr<INativeForm> NativeForm(const TFormProps& props) {
  return std::make_unique<TWebForm>(props);
}

}  // namespace vd::platform
