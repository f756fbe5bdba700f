// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/message_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vd::text {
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

// Characters that can reorder a line: the right-to-left scripts' blocks (their letters are bidi
// classes R and AL, their digits AN), the right-to-left and Arabic letter marks, and the
// explicit embeddings, overrides and isolates. A whole block is taken, so a mark or unassigned
// code in it counts too: isolating once too often changes nothing the user reads.
constexpr std::array<std::pair<char32_t, char32_t>, 8> Reordering{{
    {0x0590, 0x08FF},
    {0x200F, 0x200F},
    {0x202A, 0x202E},
    {0x2066, 0x2069},
    {0xFB1D, 0xFDFF},
    {0xFE70, 0xFEFE},
    {0x10800, 0x10FFF},
    {0x1E800, 0x1EFFF},
}};

bool CanReorder(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0xC0) continue;  // ASCII, or a continuation
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t code = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    for (const auto& [first, last] : Reordering) {
      if (code >= first && code <= last) return true;
    }
  }
  return false;
}

}  // namespace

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
    if (ch == '\r' || ch == '\n') {
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += '\n';
      column = 0;
    } else if (ch == '\t') {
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
  if (!CanReorder(quoted)) return std::string(message);
  int depth = 0;
  int lowest = 0;
  for (std::size_t at = quoted.find(IsolatePrefix); at != std::string_view::npos;
       at = quoted.find(IsolatePrefix, at + 1)) {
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

}  // namespace vd::text
