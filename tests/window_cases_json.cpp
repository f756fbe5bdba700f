// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the window's cases (tests/window_cases.h) on standard output as one JSON document, in
// UTF-8, for a driver that is not written in C++. Its shape:
//   { "title", "noChoice", "form": {"caption", "bounds"},
//     "layout":  [{"name", "kind", "bounds", "text", "font": {"face", "height", "colour"},
//                  "background", "readOnly", "tabOrder", "captionOf"}],
//     "workedExamples": [{"name", "luminaire", "conductor", "typedLuminaire", "typedConductor",
//                         "length", "load", "results": [4], "colours": [4]}],
//     "stops": [{"name", "luminaire", "conductor", "powerFactor", "length", "load", "kind",
//                "caption", "text"}],
//     "tabOrder": [names], "buttonArrows": [{"arrow", "focus"}],
//     "crossSectionCompletion": [{"name", "key", "typed", "text", "selection": [start, end],
//                                 "row", "cuR"}],
//     "mendedFaults": [{"name", "field", "pasted", "kind", "caption", "text"}] }
// Bounds are {"left", "top", "width", "height"} at 96 pixels per inch. A colour is "#rrggbb", or
// the name of a system colour ("clBtnFace"); a background that the layout does not store is
// null, as is a power factor the choice writes and the character of a key that types none. A
// dialog kind is "Information", "Plain" or "Error". A long text ("pasted", and the text of a
// mended fault) is {"head", "repeated", "count", "tail"}: head, repeated count times, then tail.
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/window_cases.h"

namespace {

using namespace vd::window_cases;
using vd::platform::TDialogKind;

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
          out += escaped;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

std::string Colour(TColor colour) {
  if (vd::platform::IsSystemColour(colour)) {
    switch (vd::platform::SystemColourIndex(colour)) {
      case 5:
        return Quoted("clWindow");
      case 8:
        return Quoted("clWindowText");
      case 9:
        return Quoted("clCaptionText");
      case 15:
        return Quoted("clBtnFace");
      default:
        throw std::logic_error("a system colour without a name");
    }
  }
  char css[8];
  std::snprintf(css, sizeof css, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return Quoted(css);
}

std::string Kind(TDialogKind kind) {
  switch (kind) {
    case TDialogKind::Information:
      return Quoted("Information");
    case TDialogKind::Plain:
      return Quoted("Plain");
    case TDialogKind::Error:
      break;
  }
  return Quoted("Error");
}

std::string Bounds(const TBounds& b) {
  return "{\"left\": " + std::to_string(b.left) + ", \"top\": " + std::to_string(b.top) +
         ", \"width\": " + std::to_string(b.width) + ", \"height\": " + std::to_string(b.height) +
         "}";
}

std::string Long(const TText& text) {
  return "{\"head\": " + Quoted(text.head) + ", \"repeated\": " + Quoted(text.repeated) +
         ", \"count\": " + std::to_string(text.count) + ", \"tail\": " + Quoted(text.tail) + "}";
}

std::string Bool(bool value) {
  return value ? "true" : "false";
}

// "name": value pairs, and arrays of values, with their commas.
class TList {
 public:
  TList(char open, char close, std::string_view separator = ", ")
      : text_(1, open), close_(close), separator_(separator) {}
  TList& Add(std::string value) {
    text_ += (empty_ ? std::string_view{} : separator_);
    text_ += value;
    empty_ = false;
    return *this;
  }
  TList& Add(std::string_view name, std::string value) { return Add(Quoted(name) + ": " + value); }
  std::string Done() const { return text_ + close_; }

 private:
  std::string text_;
  char close_;
  std::string_view separator_;
  bool empty_ = true;
};

template <class Rows, class Row>
std::string Array(const Rows& rows, Row row) {
  TList list('[', ']', ",\n  ");
  for (const auto& r : rows) list.Add(row(r));
  return list.Done();
}

std::string LayoutRow(const TLayoutRow& row) {
  static const char* const kinds[] = {"Label", "Edit", "ComboBox", "Button"};
  return TList('{', '}')
      .Add("name", Quoted(row.name))
      .Add("kind", Quoted(kinds[static_cast<int>(row.kind)]))
      .Add("bounds", Bounds(row.bounds))
      .Add("text", Quoted(row.text))
      .Add("font", TList('{', '}')
                       .Add("face", Quoted(row.face))
                       .Add("height", std::to_string(row.fontHeight))
                       .Add("colour", Colour(row.colour))
                       .Done())
      .Add("background", row.background ? Colour(*row.background) : "null")
      .Add("readOnly", Bool(row.readOnly))
      .Add("tabOrder", std::to_string(row.tabOrder))
      .Add("captionOf", row.captionOf.empty() ? "null" : Quoted(row.captionOf))
      .Done();
}

std::string WorkedExample(const TWorkedExample& example) {
  return TList('{', '}')
      .Add("name", Quoted(example.name))
      .Add("luminaire", std::to_string(example.luminaire))
      .Add("conductor", std::to_string(example.conductor))
      .Add("typedLuminaire", Quoted(example.typedLuminaire))
      .Add("typedConductor", Quoted(example.typedConductor))
      .Add("length", Quoted(example.length))
      .Add("load", Quoted(example.load))
      .Add("results", Array(example.results, Quoted))
      .Add("colours", Array(example.colours, Colour))
      .Done();
}

std::string Stop(const TStop& stop) {
  return TList('{', '}')
      .Add("name", Quoted(stop.name))
      .Add("luminaire", std::to_string(stop.luminaire))
      .Add("conductor", std::to_string(stop.conductor))
      .Add("powerFactor", stop.powerFactor ? Quoted(*stop.powerFactor) : "null")
      .Add("length", Quoted(stop.length))
      .Add("load", Quoted(stop.load))
      .Add("kind", Kind(stop.kind))
      .Add("caption", Quoted(stop.caption))
      .Add("text", Quoted(stop.text))
      .Done();
}

std::string Arrow(const std::pair<TArrow, std::string_view>& arrow) {
  static const char* const names[] = {"Left", "Up", "Right", "Down"};
  return TList('{', '}')
      .Add("arrow", Quoted(names[static_cast<int>(arrow.first)]))
      .Add("focus", Quoted(arrow.second))
      .Done();
}

std::string CompletionStep(const TCompletionStep& step) {
  static const char* const keys[] = {"Type", "Backspace", "CutSelection", "HomeBackspace"};
  return TList('{', '}')
      .Add("name", Quoted(step.name))
      .Add("key", Quoted(keys[static_cast<int>(step.key)]))
      .Add("typed", step.key == TKey::Type ? Quoted(std::string(1, step.typed)) : "null")
      .Add("text", Quoted(step.text))
      .Add("selection", TList('[', ']')
                            .Add(std::to_string(step.selection.first))
                            .Add(std::to_string(step.selection.second))
                            .Done())
      .Add("row", std::to_string(step.row))
      .Add("cuR", Quoted(step.cuR))
      .Done();
}

std::string MendedFault(const TMendedFault& fault) {
  return TList('{', '}')
      .Add("name", Quoted(fault.name))
      .Add("field", Quoted(fault.field))
      .Add("pasted", Long(fault.pasted))
      .Add("kind", Kind(fault.kind))
      .Add("caption", Quoted(fault.caption))
      .Add("text", Long(fault.text))
      .Done();
}

}  // namespace

int main() {
  const std::string document =
      TList('{', '}', ",\n")
          .Add("title", Quoted(Title))
          .Add("noChoice", Quoted(NoChoice))
          .Add("form", TList('{', '}')
                           .Add("caption", Quoted(Form1Caption))
                           .Add("bounds", Bounds(Form1Bounds))
                           .Done())
          .Add("layout", Array(Layout, LayoutRow))
          .Add("workedExamples", Array(WorkedExamples, WorkedExample))
          .Add("stops", Array(Stops, Stop))
          .Add("tabOrder", Array(TabOrder, Quoted))
          .Add("buttonArrows", Array(ButtonArrows, Arrow))
          .Add("crossSectionCompletion", Array(CrossSectionCompletion, CompletionStep))
          .Add("mendedFaults", Array(MendedFaults, MendedFault))
          .Done();
  std::cout << document << '\n';
  return std::cout.good() ? 0 : 1;
}
