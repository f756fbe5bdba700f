// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/wrap.h"

#include <cstddef>
#include <unordered_map>

#include "text/utf.h"

namespace vd::platform {
namespace {

constexpr char16_t FirstStrongIsolate = 0x2068;
constexpr char16_t PopDirectionalIsolate = 0x2069;

// 0x3000 is the ideographic space.
bool IsBlank(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == 0x3000;
}

// Scripts that break between any two of their characters.
bool BreaksAnywhere(char16_t unit) {
  // The test looks at a single UTF-16 unit, so a surrogate pair never matches.
  return (unit >= 0x2E80 && unit < 0xA000) || (unit >= 0xAC00 && unit < 0xD7B0) ||
         (unit >= 0xF900 && unit < 0xFB00) || (unit >= 0xFF00 && unit < 0xFFF0);
}

// Caches each character's advance by its decoded code point, so a repeated character is measured
// once. It holds advance by reference, so it must not outlive the callable it was built from.
class TMeasure {
 public:
  explicit TMeasure(const std::function<int(std::u16string_view)>& advance) : advance_(advance) {}
  int operator()(std::u16string_view character) {
    const char32_t code = text::DecodeUtf16(character).code;
    const auto found = widths_.find(code);
    if (found != widths_.end()) return found->second;
    return widths_[code] = advance_(character);
  }

 private:
  const std::function<int(std::u16string_view)>& advance_;
  std::unordered_map<char32_t, int> widths_;
};

// Break points of one paragraph: the start of each line after the first.
std::vector<std::size_t> Breaks(std::u16string_view paragraph, int width, TMeasure& measure) {
  std::vector<std::size_t> breaks;
  std::size_t lineStart = 0;
  int lineWidth = 0;
  std::size_t lastBreak = 0;  // the latest place to break at in this line, 0 for none
  int widthAtBreak = 0;
  for (std::size_t i = 0; i < paragraph.size();) {
    const std::size_t length = text::DecodeUtf16(paragraph.substr(i)).length;
    const char16_t unit = paragraph[i];
    // Marks a break before this character, but never at the line's start, which would leave an
    // empty line.
    if (i > lineStart && BreaksAnywhere(unit)) {
      lastBreak = i;
      widthAtBreak = lineWidth;
    }
    const int advance = measure(paragraph.substr(i, length));
    // The i > lineStart test keeps a character wider than the whole line on a line of its own, so
    // the loop always moves on.
    if (lineWidth + advance > width && i > lineStart) {
      // A blank that does not fit begins the next line; the word before it stays.
      const std::size_t at = !IsBlank(unit) && lastBreak > lineStart ? lastBreak : i;
      breaks.push_back(at);
      // Breaking before the current character empties the line; breaking at an earlier point keeps
      // what was measured after it. In "ab cd" at width 3, c overflows with the break after the
      // blank at 3 and width 3 there, so the new line starts at c with width 0.
      lineWidth = at == i ? 0 : lineWidth - widthAtBreak;
      lineStart = at;
      lastBreak = 0;
      // i is not advanced: the character that did not fit is weighed again as the start of the new
      // line.
      continue;
    }
    lineWidth += advance;
    i += length;
    // Marks a break after a blank or after a character of a script that breaks anywhere.
    if (IsBlank(unit) || BreaksAnywhere(unit)) {
      lastBreak = i;
      widthAtBreak = lineWidth;
    }
  }
  return breaks;
}

}  // namespace

std::vector<std::u16string> WrapLines(std::u16string_view text, int width,
                                      const std::function<int(std::u16string_view)>& advance) {
  TMeasure measure(advance);
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (;;) {
    // find returns npos when no line break remains, and min turns that into the text's end. An
    // empty text, or one ending in a line break, yields an empty last line.
    const std::size_t end = std::min(text.find(u'\n', start), text.size());
    const std::u16string_view paragraph = text.substr(start, end - start);
    std::vector<std::size_t> breaks = Breaks(paragraph, width, measure);
    breaks.push_back(paragraph.size());
    // depth counts the isolates left open across the paragraph's lines, starting from 0 for each
    // paragraph.
    int depth = 0;
    std::size_t from = 0;
    for (const std::size_t to : breaks) {
      // Each line reopens the still-open isolates with FSI, whatever opener began them, and the
      // append after the loop closes as many at the line's end.
      std::u16string line(static_cast<std::size_t>(depth), FirstStrongIsolate);
      for (std::size_t i = from; i < to; ++i) {
        const char16_t unit = paragraph[i];
        line += unit;
        // U+2066 to U+2068 open an isolate; a PDI pops one only while one is open.
        if (unit >= 0x2066 && unit <= FirstStrongIsolate) ++depth;
        if (unit == PopDirectionalIsolate && depth > 0) --depth;
      }
      line.append(static_cast<std::size_t>(depth), PopDirectionalIsolate);
      lines.push_back(std::move(line));
      from = to;
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace vd::platform
