// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/engine/names.h"

#include <algorithm>
#include <array>

#include "text/ascii.h"
#include "text/utf.h"

namespace vd::schedule {
namespace {

constexpr std::array<char32_t, 22> Blanks{
    U' ',      U'\t',     U'\r',     U'\n',     U'\u00A0', U'\u1680', U'\u2000', U'\u2001',
    U'\u2002', U'\u2003', U'\u2004', U'\u2005', U'\u2006', U'\u2007', U'\u2008', U'\u2009',
    U'\u200A', U'\u200B', U'\u202F', U'\u205F', U'\u3000', U'\uFEFF'};

bool IsBlank(char32_t code) {
  return std::find(Blanks.begin(), Blanks.end(), code) != Blanks.end();
}

// The blank at the start of text, or 0.
std::size_t BlankAtStart(std::string_view text) {
  const text::TDecoded first = text::DecodeUtf8(text);
  return first.length != 0 && IsBlank(first.code) ? first.length : 0;
}

std::size_t BlankAtEnd(std::string_view text) {
  for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
    const std::string_view tail = text.substr(text.size() - length);
    const text::TDecoded last = text::DecodeUtf8(tail);
    if (last.length == length) return IsBlank(last.code) ? length : 0;
  }
  return 0;
}

char32_t Folded(char32_t code) {
  if (code >= U'\uFF01' && code <= U'\uFF5E') code = code - 0xFF01 + 0x21;
  if (code < 0x80) code = static_cast<unsigned char>(text::LowerAscii(static_cast<char>(code)));
  if (code == U'\u03A6' || code == U'\u03D5') code = U'\u03C6';
  return code;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  const auto plain = [](char ch) { return ch > ' ' && static_cast<unsigned char>(ch) < 0x80; };
  if (!text.empty() && plain(text.front()) && plain(text.back())) return text;
  while (const std::size_t blank = BlankAtStart(text)) text.remove_prefix(blank);
  while (const std::size_t blank = BlankAtEnd(text)) text.remove_suffix(blank);
  return text;
}

std::string NormalName(std::string_view text) {
  std::u32string codes = text::CodePoints(TrimBlanks(text));
  for (char32_t& code : codes) code = Folded(code);
  if (!codes.empty() && (codes.back() == ')' || codes.back() == U'）' || codes.back() == ']' ||
                         codes.back() == U'】')) {
    const std::size_t open = codes.find_last_of(U"(（[【");
    if (open != std::u32string::npos && open > 0) codes.resize(open);
  }
  std::string out;
  for (const char32_t code : codes) {
    if (IsBlank(code) || code == '_' || code == '-') continue;
    text::AppendUtf8(out, code);
  }
  return out;
}

bool NoText(const std::vector<std::string>& fields) {
  return std::all_of(fields.begin(), fields.end(),
                     [](const std::string& field) { return field.empty(); });
}

std::string Quotable(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    if (ch == '\0') {
      out += "<NUL>";
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace vd::schedule
