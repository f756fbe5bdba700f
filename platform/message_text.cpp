// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/message_text.h"

#include <algorithm>

namespace vd::platform {
namespace {

constexpr std::string_view FirstStrongIsolate = "\u2068";
constexpr std::string_view PopDirectionalIsolate = "\u2069";
// U+2066 and U+2067 open an isolate too; all four share their first two UTF-8 bytes.
constexpr std::string_view IsolatePrefix = "\xE2\x81";

std::string Repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

bool IsContinuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

// An empty message stays empty. Otherwise a full stop is added when the last character sorts above
// '.': "overflow" becomes "overflow." while "done." and "x!" are unchanged.
std::string ErrorBoxText(std::string_view message) {
  std::string out(message);
  if (out.empty()) return out;
  // The last character's first byte: a character beyond ASCII is above "." whatever it is.
  std::size_t last = out.size() - 1;
  while (last > 0 && IsContinuation(out[last])) --last;
  if (static_cast<unsigned char>(out[last]) > '.') out += '.';
  return out;
}

std::string DialogText(std::string_view text) {
  std::string out;
  std::size_t column = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // CRLF, a lone CR and a lone LF each become one '\n'. Two CRs give two lines.
    if (ch == '\r' || ch == '\n') {
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += '\n';
      column = 0;
    } else if (ch == '\t') {
      // Tabs stop every 8 columns, counted in code points: "ab\tc" gets 6 spaces, so 'c' lands in
      // column 8.
      const std::size_t spaces = 8 - column % 8;
      out.append(spaces, ' ');
      column += spaces;
    } else {
      out += ch;
      if (!IsContinuation(ch)) ++column;
    }
  }
  return out;
}

std::string IsolateQuoted(std::string_view message) {
  const std::size_t close = message.rfind('\'');
  if (message.empty() || message.front() != '\'' || close == 0 || close == std::string_view::npos) {
    return std::string(message);
  }
  const std::string_view quoted = message.substr(1, close - 1);
  int depth = 0;
  int lowest = 0;
  for (std::size_t at = quoted.find(IsolatePrefix); at != std::string_view::npos;
       at = quoted.find(IsolatePrefix, at + 1)) {
    // The third byte separates the openers, U+2066 to U+2068, from the closer, U+2069. The depth
    // falls below zero when a closer has no opener, and lowest records how far it fell.
    const unsigned char last = at + 2 < quoted.size() ? quoted[at + 2] : 0;
    if (last >= 0xA6 && last <= 0xA8) ++depth;
    if (last == 0xA9) lowest = std::min(lowest, --depth);
  }
  std::string out(1, '\'');
  out += Repeated(FirstStrongIsolate, 1 - lowest);
  out += quoted;
  out += Repeated(PopDirectionalIsolate, depth - lowest + 1);
  out += message.substr(close);
  return out;
}

}  // namespace vd::platform
