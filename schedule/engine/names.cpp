// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/engine/names.h"

#include <algorithm>
#include <array>

#include "text/ascii.h"
#include "text/utf.h"

namespace vd::schedule {
namespace {

// The code points that TrimBlanks and NormalName treat as blanks. IsBlank searches this list
// linearly.
constexpr std::array<char32_t, 22> Blanks{
    U' ',      U'\t',     U'\r',     U'\n',     U'\u00A0', U'\u1680', U'\u2000', U'\u2001',
    U'\u2002', U'\u2003', U'\u2004', U'\u2005', U'\u2006', U'\u2007', U'\u2008', U'\u2009',
    U'\u200A', U'\u200B', U'\u202F', U'\u205F', U'\u3000', U'\uFEFF'};

bool IsBlank(char32_t code) {
  return std::find(Blanks.begin(), Blanks.end(), code) != Blanks.end();
}

// The blank at the start of text, or 0.
std::size_t BlankAtStart(std::string_view text) {
  // A length of 0 means the bytes start no valid sequence, so an undecodable first byte ends the
  // trimming there.
  const text::TDecoded first = text::DecodeUtf8(text);
  return first.length != 0 && IsBlank(first.code) ? first.length : 0;
}

// Tries tails of 1, 2 and 3 bytes and takes the first that decodes to exactly its own length.
// Every blank fits in three bytes. For "a" followed by U+3000, the 1- and 2-byte tails start with
// continuation bytes and fail, and the 3-byte tail is the ideographic space, giving 3.
std::size_t BlankAtEnd(std::string_view text) {
  for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
    const std::string_view tail = text.substr(text.size() - length);
    const text::TDecoded last = text::DecodeUtf8(tail);
    if (last.length == length) return IsBlank(last.code) ? length : 0;
  }
  return 0;
}

// Maps the fullwidth forms U+FF01..U+FF5E onto ASCII 0x21..0x7E by a fixed offset, then lowers
// ASCII letters, so "Ｌ" becomes 'l'. Capital phi and the phi symbol both become small phi.
char32_t Folded(char32_t code) {
  if (code >= U'\uFF01' && code <= U'\uFF5E') code = code - 0xFF01 + 0x21;
  if (code < 0x80) code = static_cast<unsigned char>(text::LowerAscii(static_cast<char>(code)));
  if (code == U'\u03A6' || code == U'\u03D5') code = U'\u03C6';
  return code;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  // plain excludes space and control bytes, so only a printable ASCII byte passes.
  const auto plain = [](char ch) { return ch > ' ' && static_cast<unsigned char>(ch) < 0x80; };
  // The lead bytes of the CJK characters, among which no blank is.
  const auto cjk = [](char ch) {
    return static_cast<unsigned char>(ch) >= 0xE4 && static_cast<unsigned char>(ch) <= 0xE9;
  };
  const auto cjkLast = [&](std::string_view t) {
    return t.size() >= 3 && cjk(t[t.size() - 3]) &&
           (static_cast<unsigned char>(t[t.size() - 2]) & 0xC0) == 0x80 &&
           (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80;
  };
  // Fast path: text that starts with a printable ASCII byte or CJK lead byte, and ends with a
  // printable ASCII byte or a whole three-byte CJK sequence, has no blank at either end and
  // returns without decoding.
  if (!text.empty() && (plain(text.front()) || cjk(text.front())) &&
      (plain(text.back()) || cjkLast(text))) {
    return text;
  }
  while (const std::size_t blank = BlankAtStart(text)) text.remove_prefix(blank);
  while (const std::size_t blank = BlankAtEnd(text)) text.remove_suffix(blank);
  return text;
}

std::string NormalName(std::string_view text) {
  // Trimming first keeps a trailing blank from hiding a closing bracket from the unit check below.
  std::u32string codes = text::CodePoints(TrimBlanks(text));
  for (char32_t& code : codes) code = Folded(code);
  // A trailing bracketed unit is cut at the last opening bracket: "线路长度（m）" keeps "线路长度". A name
  // whose opening bracket is its first character (open == 0) is kept whole rather than emptied.
  if (!codes.empty() && (codes.back() == ')' || codes.back() == U'）' || codes.back() == ']' ||
                         codes.back() == U'】')) {
    const std::size_t open = codes.find_last_of(U"(（[【");
    if (open != std::u32string::npos && open > 0) codes.resize(open);
  }
  std::string out;
  for (const char32_t code : codes) {
    // Blanks, '_' and '-' are dropped only after the bracket cut, so "Power Factor",
    // "power_factor" and "power-factor" all give "powerfactor".
    if (IsBlank(code) || code == '_' || code == '-') continue;
    text::AppendUtf8(out, code);
  }
  return out;
}

std::string WholeNumberCell(std::string_view text, std::string_view decimalSymbol) {
  // A plain digit run returns unchanged, skipping trimming and folding.
  if (text.find_first_not_of("0123456789") == std::string_view::npos) return std::string(text);
  text = TrimBlanks(text);
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const text::TDecoded decoded = text::DecodeUtf8(text.substr(at));
    // Undecodable bytes are copied one at a time. Only fullwidth characters are folded; other
    // non-ASCII text is kept as it was.
    if (decoded.length == 0) {
      folded += text[at++];
      continue;
    }
    // A Chinese input method's fullwidth digits and signs.
    if (decoded.code >= U'\uFF01' && decoded.code <= U'\uFF5E') {
      folded += static_cast<char>(decoded.code - 0xFF01 + 0x21);
    } else {
      folded.append(text.substr(at, decoded.length));
    }
    at += decoded.length;
  }
  // The separator that cannot be taken for the decimal symbol: ',' beside '.', '.' beside ','.
  const char separator = decimalSymbol == "." ? ',' : decimalSymbol == "," ? '.' : '\0';
  std::string_view rest = folded;
  std::string digits;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
    digits += rest.front();
    rest.remove_prefix(1);
  }
  const auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
  std::size_t group = 0;
  bool grouped = false;
  std::size_t at = 0;
  // Worked example: "1,000.00" with '.' reads a group of 1, a comma, then a group of 3, giving
  // digits "1000". The ".00" is zeros only, so "1000" is returned. "1,00" ends on a group of 2 and
  // comes back as the folded text.
  for (; at < rest.size() && (isDigit(rest[at]) || (separator != '\0' && rest[at] == separator));
       ++at) {
    if (rest[at] == separator) {
      // Groups of three after the first of one to three digits.
      if (group == 0 || group > 3 || (grouped && group != 3)) return folded;
      grouped = true;
      group = 0;
    } else {
      digits += rest[at];
      ++group;
    }
  }
  if (group == 0 || (grouped && group != 3)) return folded;
  rest.remove_prefix(at);
  // A fraction is dropped only when it is non-empty and all zeros. "12.5" and "12." keep their
  // folded text.
  if (!decimalSymbol.empty() && rest.starts_with(decimalSymbol)) {
    const std::string_view fraction = rest.substr(decimalSymbol.size());
    if (fraction.empty() || fraction.find_first_not_of('0') != std::string_view::npos) {
      return folded;
    }
    rest = {};
  }
  // Anything left after the number, such as a unit, keeps the folded text.
  return rest.empty() ? digits : folded;
}

// True only for an optional sign, digits, the symbol, then digits, with both parts non-empty.
// "12.5" qualifies; "12." and ".5" do not, and with an empty symbol nothing does.
bool HasFraction(std::string_view number, std::string_view decimalSymbol) {
  if (decimalSymbol.empty()) return false;
  const std::size_t at = number.find(decimalSymbol);
  if (at == std::string_view::npos) return false;
  const std::string_view whole = number.substr(0, at);
  const std::string_view fraction = number.substr(at + decimalSymbol.size());
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(whole.starts_with('-') || whole.starts_with('+') ? whole.substr(1) : whole) &&
         digits(fraction);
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
