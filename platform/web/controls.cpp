// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/controls.h"

#include <utility>

namespace vd::platform {
namespace {

// Lowers the text with JavaScript's toLowerCase, so letters beyond ASCII fold as the browser folds
// them rather than byte by byte.
std::string LowerCase(const std::string& text) {
  return val(text).call<std::string>("toLowerCase");
}

// A part of an adopted control, or a new one.
val Part(const val& control, std::string_view tag, std::string_view className) {
  // When adopting, the part is the first descendant with that class, as the build wrote it;
  // otherwise a new element, which Build appends.
  if (Adopting()) return control.call<val>("querySelector", "." + std::string(className));
  return CreateElement(tag, className);
}

bool OnlyKey(const val& event) {
  return !event["ctrlKey"].as<bool>() && !event["altKey"].as<bool>() &&
         !event["metaKey"].as<bool>();
}

}  // namespace

void TWebStop::Focus(bool byTab) const {
  const val target = FocusTarget();
  target.call<void>("focus");
  // Only a Tab selects the text, and only on an element with a select method, such as an input; a
  // button has none, and a tap on a caption focuses without selecting.
  if (byTab && target["select"].typeOf().as<std::string>() == "function") {
    target.call<void>("select");
  }
}

bool TWebStop::HasFocus() const {
  // For a combo box this compares against its inner input, not the outer element.
  return Document()["activeElement"].strictlyEquals(FocusTarget());
}

TWebLabel::TWebLabel(val element) : TWebControl(std::move(element)) {}

void TWebLabel::DoSetCaption(std::string_view caption) {
  // While adopting, the page already shows what the build wrote, so this and the other setters
  // leave the element alone.
  if (!Adopting()) Element().set("textContent", std::string(caption));
}

void TWebLabel::DoSetFontColor(TColor colour) {
  if (!Adopting()) SetStyle(Element(), "color", CssColour(colour));
}

void TWebLabel::DoSetCentred(bool centred) {
  if (!Adopting()) SetStyle(Element(), "text-align", centred ? "center" : "left");
}

void TWebLabel::DoSetAccessibleName(std::string_view name) {
  if (Adopting()) return;
  // A status role makes the span a live region, so changes to its text are announced under the
  // given name.
  Element().call<void>("setAttribute", std::string("role"), std::string("status"));
  Element().call<void>("setAttribute", std::string("aria-label"), std::string(name));
}

void TWebLabel::DoSetFocusControl(TWinControl* control) {
  TWebStop* stop = WebStop(control);
  // Controls that are not tab stops, such as labels, give nullptr and get no caption.
  if (stop == nullptr) return;
  // The id is the label's layout name; the click listener is added even when adopting, as
  // listeners are not part of the written page.
  if (!Adopting()) {
    stop->FocusTarget().call<void>("setAttribute", std::string("aria-labelledby"),
                                   Element()["id"].as<std::string>());
  }
  // As a caption does on the desktop with a mnemonic: a tap on it reaches its control.
  Listen(Element(), "click", [stop](val) { stop->Focus(false); });
}

TWebEdit::TWebEdit(val element, bool readOnly) : TWebStop(std::move(element)) {
  // Attributes are written only on new elements; the input listener is attached in both cases.
  if (!Adopting()) {
    Element().set("type", std::string("text"));
    Element().set("readOnly", readOnly);
    Element().set("spellcheck", false);
    Element().call<void>("setAttribute", std::string("autocomplete"), std::string("off"));
  }
  Listen(Element(), "input", [this](val) { TextChanged(); });
}

void TWebEdit::TakeOver() {
  // defaultValue is the value the page was written with; a different value was typed before
  // take-over and is reported once as a change.
  if (DoText() != Element()["defaultValue"].as<std::string>()) TextChanged();
}

std::string TWebEdit::DoText() const {
  return Element()["value"].as<std::string>();
}

void TWebEdit::DoSetText(std::string_view text) {
  if (!Adopting()) Element().set("value", std::string(text));
}

void TWebEdit::DoSetColors(TColor font, TColor background) {
  if (Adopting()) return;
  SetStyle(Element(), "color", CssColour(font));
  SetStyle(Element(), "background-color", CssColour(background));
}

TWebComboBox::TWebComboBox(val element)
    : TWebStop(std::move(element)),
      input_(Part(Element(), "input", "vd-combo-text")),
      button_(Part(Element(), "span", "vd-combo-button")),
      list_(Part(Element(), "div", "vd-combo-list")) {
  if (!Adopting()) Build();
  Listen(input_, "input", [this](val event) { Input(event); });
  Listen(input_, "compositionend", [this](val) { Typed(); });
  Listen(input_, "keydown", [this](val event) { KeyDown(event); });
  // Leaving the text closes the list, which is why both mousedown handlers prevent the default and
  // keep the focus in the input.
  Listen(input_, "blur", [this](val) { Drop(false); });
  Listen(button_, "mousedown", [this](val event) {
    event.call<void>("preventDefault");  // keeps the focus in the text
    input_.call<void>("focus");
    Drop(!Dropped());
  });
  Listen(list_, "mousedown", [this](val event) {
    event.call<void>("preventDefault");
    // Only options carry data-index; a press on the list's own padding has none and does nothing.
    // The list closes before the choice is made.
    const val index = event["target"]["dataset"]["index"];
    if (index.isUndefined()) return;
    Drop(false);
    Choose(std::stoi(index.as<std::string>()));
  });
}

void TWebComboBox::Build() {
  input_.set("type", std::string("text"));
  input_.set("spellcheck", false);
  input_.call<void>("setAttribute", std::string("autocomplete"), std::string("off"));
  input_.call<void>("setAttribute", std::string("role"), std::string("combobox"));
  input_.call<void>("setAttribute", std::string("aria-autocomplete"), std::string("inline"));
  input_.call<void>("setAttribute", std::string("aria-expanded"), std::string("false"));
  button_.call<void>("setAttribute", std::string("aria-hidden"), std::string("true"));
  list_.call<void>("setAttribute", std::string("role"), std::string("listbox"));
  list_.set("hidden", true);
  Element().call<void>("append", input_, button_, list_);
}

std::string TWebComboBox::DoText() const {
  return input_["value"].as<std::string>();
}

void TWebComboBox::DoSetText(std::string_view text) {
  if (Adopting()) return;
  input_.set("value", std::string(text));
  // The caret and scroll go back to the start, so a long text shows its beginning.
  input_.call<void>("setSelectionRange", 0, 0);
  input_.set("scrollLeft", 0);
}

void TWebComboBox::DoAddItem(std::string_view item) {
  // The item is already in Items(), so its index is the size less one: the first item gets 0.
  const int index = static_cast<int>(Items().size()) - 1;
  if (Adopting()) return;
  if (index == 0) {
    list_.set("id", Element()["id"].as<std::string>() + "-list");
    input_.call<void>("setAttribute", std::string("aria-controls"), list_["id"]);
  }
  val option = CreateElement("div", "vd-combo-option");
  option.call<void>("setAttribute", std::string("role"), std::string("option"));
  // Options are appended in item order, so list_'s children[index] and data-index both match
  // Items()[index]; ids run as the element's id plus -0, -1 and so on.
  option.set("id", Element()["id"].as<std::string>() + "-" + std::to_string(index));
  option["dataset"].set("index", std::to_string(index));
  option.set("textContent", std::string(item));
  list_.call<void>("append", option);
}

void TWebComboBox::DoSetColors(TColor font, TColor background) {
  if (Adopting()) return;
  SetStyle(input_, "color", CssColour(font));
  SetStyle(input_, "background-color", CssColour(background));
}

bool TWebComboBox::DoBeginsIgnoringCase(std::string_view item, std::string_view typed) const {
  return LowerCase(std::string(item)).starts_with(LowerCase(std::string(typed)));
}

// What was typed before the program took over completes as typing it would.
void TWebComboBox::TakeOver() {
  if (DoText() != input_["defaultValue"].as<std::string>()) Typed();
}

// A composition's last input still counts as composing; its text is typed when it ends.
void TWebComboBox::Input(const val& event) {
  const std::string kind = StringOf(event["inputType"]);
  // Insertions typed or composed complete the text; deletions, pastes and other edits only mark it
  // edited.
  const bool typed = kind == "insertText" || kind == "insertCompositionText";
  if (typed && !event["isComposing"].as<bool>()) {
    Typed();
  } else {
    Edited();
  }
}

void TWebComboBox::DoHighlight(int start, int end) {
  input_.call<void>("setSelectionRange", start, end);
}

void TWebComboBox::KeyDown(const val& event) {
  const std::string key = StringOf(event["key"]);
  const bool dropped = Dropped();
  const int count = static_cast<int>(Items().size());
  if (key == "Backspace" && OnlyKey(event) && !event["shiftKey"].as<bool>() &&
      input_["selectionStart"].as<int>() == 0 && input_["selectionEnd"].as<int>() == 0) {
    // Nothing to delete, so no input event: Backspace still leaves no item chosen.
    Edited();
  } else if ((key == "ArrowDown" || key == "ArrowUp") && event["altKey"].as<bool>()) {
    event.call<void>("preventDefault");
    Drop(!dropped);
  } else if (key == "F4" && OnlyKey(event)) {
    event.call<void>("preventDefault");
    Drop(!dropped);
  } else if ((key == "ArrowDown" || key == "ArrowUp") && OnlyKey(event) && count > 0) {
    event.call<void>("preventDefault");
    // An open list moves the highlight, a closed one the choice itself. With nothing chosen, from
    // is -1 and either arrow lands on 0; with three items, ArrowDown from 2 stays at 2.
    const int from = dropped ? highlighted_ : itemIndex_;
    const int to =
        key == "ArrowDown" ? (from + 1 < count ? from + 1 : count - 1) : (from > 0 ? from - 1 : 0);
    if (dropped) {
      Highlight(to);
    } else if (to != itemIndex_) {
      // A choice that stays at the end of the list is not made again.
      Choose(to);
    }
  } else if (key == "Enter" && dropped) {
    event.call<void>("preventDefault");
    Drop(false);
    // Enter takes the highlighted row, if any; Escape closes without choosing, and other keys keep
    // their default.
    if (highlighted_ >= 0) Choose(highlighted_);
  } else if (key == "Escape" && dropped) {
    event.call<void>("preventDefault");
    Drop(false);
  }
}

// The chosen row is the option a screen reader hears as selected.
void TWebComboBox::DoSelect(int index) {
  const val options = list_["children"];
  // Only one option carries aria-selected: the previous choice's is removed first.
  if (itemIndex_ >= 0) {
    options[itemIndex_].call<void>("removeAttribute", std::string("aria-selected"));
  }
  itemIndex_ = index;
  if (index >= 0) {
    options[index].call<void>("setAttribute", std::string("aria-selected"), std::string("true"));
    // A choice writes its item into the text; -1 clears the choice and leaves the text as it is.
    // The highlight follows the choice.
    input_.set("value", Items()[static_cast<std::size_t>(index)]);
  }
  Highlight(index);
}

bool TWebComboBox::Dropped() const {
  // The list's hidden property is the only record of whether it is open.
  return !list_["hidden"].as<bool>();
}

// While the list is open a tap on it should not bring up the on-screen keyboard over it.
void TWebComboBox::Drop(bool dropped) {
  // Unchanged states return at once. The list is shown or hidden before Highlight runs, so
  // Highlight sees the new state: opening highlights the chosen item, closing re-runs the current
  // highlight, which then drops aria-activedescendant.
  if (dropped == Dropped()) return;
  list_.set("hidden", !dropped);
  input_.call<void>("setAttribute", std::string("aria-expanded"),
                    std::string(dropped ? "true" : "false"));
  // inputMode none keeps the on-screen keyboard away while open; the empty string gives the
  // default back.
  input_.set("inputMode", std::string(dropped ? "none" : ""));
  Highlight(dropped ? itemIndex_ : highlighted_);
}

void TWebComboBox::Highlight(int index) {
  const val options = list_["children"];
  if (highlighted_ >= 0)
    options[highlighted_]["classList"].call<void>("remove", std::string("vd-current"));
  highlighted_ = index;
  // A screen reader is pointed only at an option it can see.
  if (index < 0 || !Dropped())
    input_.call<void>("removeAttribute", std::string("aria-activedescendant"));
  if (index < 0) return;
  const val option = options[index];
  option["classList"].call<void>("add", std::string("vd-current"));
  // nearest scrolls the list only as far as the option needs to be seen.
  if (Dropped()) {
    input_.call<void>("setAttribute", std::string("aria-activedescendant"), option["id"]);
    val scrolling = val::object();
    scrolling.set("block", std::string("nearest"));
    option.call<void>("scrollIntoView", scrolling);
  }
}

TWebButton::TWebButton(val element) : TWebStop(std::move(element)) {
  // type button stops the element submitting a form it sits in, which is a button's default in
  // HTML.
  if (!Adopting()) Element().set("type", std::string("button"));
  Listen(Element(), "click", [this](val) { Clicked(); });
}

void TWebButton::DoSetCaption(std::string_view caption) {
  if (!Adopting()) Element().set("textContent", std::string(caption));
}

void TWebButton::DoSetFontColor(TColor colour) {
  if (!Adopting()) SetStyle(Element(), "color", CssColour(colour));
}

TWebStop* WebStop(TWinControl* control) {
  // Labels and anything else not built on TWebStop give nullptr.
  return dynamic_cast<TWebStop*>(control);
}

}  // namespace vd::platform
