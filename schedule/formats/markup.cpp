// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/markup.h"

#include <array>

#include "core/contract.h"
#include "text/utf.h"

namespace vd::schedule {
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

bool IsHex(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

// True when the bytes at i are EF BF BE or EF BF BF, the UTF-8 of U+FFFE and U+FFFF. False when
// fewer than three bytes remain.
bool IsNoncharacterAt(std::string_view utf8, std::size_t i) {
  return utf8[i] == '\xEF' && i + 2 < utf8.size() && utf8[i + 1] == '\xBF' &&
         (utf8[i + 2] == '\xBE' || utf8[i + 2] == '\xBF');
}

// Plain's precondition: no control byte other than tab, line feed and carriage return, and neither
// noncharacter. A byte check is enough for valid UTF-8, because these bytes never sit inside a
// longer sequence.
bool HoldsOnlyXmlCharacters(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') ||
        IsNoncharacterAt(utf8, i)) {
      return false;
    }
  }
  return true;
}

// XML's own references; false when the character needs none.
bool AppendReference(std::string& out, char ch) {
  switch (ch) {
    case '&':
      out += "&amp;";
      return true;
    case '<':
      out += "&lt;";
      return true;
    case '>':
      out += "&gt;";
      return true;
    case '"':
      out += "&quot;";
      return true;
    default:
      return false;
  }
}

// Four upper-case hex digits, most significant first. For example, 0x0D gives _x000D_ and '_'
// (0x5F) gives _x005F_.
void AppendUnit(std::string& out, unsigned unit) {
  out += "_x";
  for (int shift = 12; shift >= 0; shift -= 4) out += HexDigits[(unit >> shift) & 0xF];
  out += '_';
}

// The bytes that a kind of escaping looks at; the others are copied as they stand, a run at a
// time.
using TByteSet = std::array<bool, 256>;

// Html adds every control byte but tab, plus the apostrophe. Excel adds every control byte but tab
// and line feed, plus the underscore and 0xEF, the lead byte of U+FFFE and U+FFFF.
constexpr TByteSet Attended(TXmlEscaping escaping) {
  TByteSet set{};
  for (const char ch : {'&', '<', '>', '"'}) set[static_cast<unsigned char>(ch)] = true;
  if (escaping == TXmlEscaping::Plain) return set;
  for (std::size_t byte = 0; byte < 0x20; ++byte) set[byte] = true;
  set['\t'] = false;
  if (escaping == TXmlEscaping::Html) {
    set['\''] = true;
  } else {
    set['\n'] = false;
    set['_'] = true;
    set[0xEF] = true;
  }
  return set;
}

// One constant table per kind, so AppendValid indexes a table instead of building one. Any other
// value falls to Plain.
const TByteSet& AttendedBy(TXmlEscaping escaping) {
  static constexpr TByteSet Html = Attended(TXmlEscaping::Html);
  static constexpr TByteSet Excel = Attended(TXmlEscaping::Excel);
  static constexpr TByteSet Plain = Attended(TXmlEscaping::Plain);
  switch (escaping) {
    case TXmlEscaping::Html:
      return Html;
    case TXmlEscaping::Excel:
      return Excel;
    case TXmlEscaping::Plain:
      break;
  }
  return Plain;
}

void AppendHtmlAt(std::string& out, char ch) {
  switch (ch) {
    case '\'':
      out += "&#39;";
      break;
    case '\0':
      out += "&lt;NUL&gt;";
      break;
    // As references, so that a text is one line of HTML whatever it holds.
    case '\n':
      out += "&#10;";
      break;
    case '\r':
      out += "&#13;";
      break;
    default:
      // Any other attended byte reaching here is a control character, replaced by U+FFFD's three
      // bytes.
      out += "\xEF\xBF\xBD";
  }
}

// A carriage return too is a unit, which a reader would otherwise turn into a line feed. Gives
// the bytes taken.
std::size_t AppendExcelAt(std::string& out, std::string_view utf8, std::size_t i) {
  const char ch = utf8[i];
  // The underscore is escaped only when all seven bytes of a _xHHHH_ follow from it, so Excel
  // reads them back literally. A lone underscore stays.
  if (ch == '_') {
    const bool escape = i + 6 < utf8.size() && utf8[i + 1] == 'x' && IsHex(utf8[i + 2]) &&
                        IsHex(utf8[i + 3]) && IsHex(utf8[i + 4]) && IsHex(utf8[i + 5]) &&
                        utf8[i + 6] == '_';
    if (escape) {
      AppendUnit(out, '_');
    } else {
      out += ch;
    }
    return 1;
  }
  // A 0xEF that begins any other character is copied alone, and its continuation bytes follow in
  // the next unattended run.
  if (ch == '\xEF') {
    if (!IsNoncharacterAt(utf8, i)) {
      out += ch;
      return 1;
    }
    AppendUnit(out, utf8[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF);
    return 3;
  }
  AppendUnit(out, static_cast<unsigned char>(ch));
  return 1;
}

// Copies each run of unattended bytes whole, then handles the byte that stopped it. For example,
// Excel's "a\rb" copies "a", writes _x000D_, then copies "b".
void AppendValid(std::string& out, std::string_view utf8, TXmlEscaping escaping) {
  const TByteSet& attended = AttendedBy(escaping);
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t end = i;
    while (end < utf8.size() && !attended[static_cast<unsigned char>(utf8[end])]) ++end;
    out.append(utf8.substr(i, end - i));
    if (end == utf8.size()) return;
    i = end + 1;
    // References are tried first because they are the same for every kind. For Plain, every
    // attended byte ends here.
    if (AppendReference(out, utf8[end])) continue;
    if (escaping == TXmlEscaping::Html) {
      AppendHtmlAt(out, utf8[end]);
    } else {
      // Excel may take three bytes for a noncharacter, so i is reset from what AppendExcelAt
      // reports.
      i = end + AppendExcelAt(out, utf8, end);
    }
  }
}

}  // namespace

// Plain checks its precondition as a contract. The other kinds accept any bytes and escape a
// repaired copy when the text is not valid UTF-8.
void AppendXmlEscaped(std::string& out, std::string_view text, TXmlEscaping escaping) {
  if (escaping == TXmlEscaping::Plain) {
    VD_EXPECTS(text::IsValidUtf8(text) && HoldsOnlyXmlCharacters(text));
    AppendValid(out, text, escaping);
  } else if (text::IsValidUtf8(text)) {
    AppendValid(out, text, escaping);
  } else {
    AppendValid(out, text::RepairedUtf8(text), escaping);
  }
}

std::string XmlEscaped(std::string_view text, TXmlEscaping escaping) {
  std::string out;
  out.reserve(text.size());
  AppendXmlEscaped(out, text, escaping);
  return out;
}

std::string JsonString(std::string_view text) {
  constexpr char Hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (byte < 0x20) {
      out.append("\\u00").push_back(Hex[byte >> 4]);
      out.push_back(Hex[byte & 15]);
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
  return out;
}

// Leaves the tag unclosed so the caller adds '>' or '/>'. An attribute whose value is nullopt is
// skipped, name included.
void TMarkupWriter::StartTag(std::string_view name, std::initializer_list<TAttribute> attributes) {
  out_ += '<';
  out_ += name;
  for (const TAttribute& attribute : attributes) {
    if (!attribute.value) continue;
    out_ += ' ';
    out_ += attribute.name;
    out_ += "=\"";
    AppendXmlEscaped(out_, *attribute.value, style_.attributes);
    out_ += '"';
  }
}

void TMarkupWriter::EndLine() {
  if (style_.layout == TLayout::Lines) out_ += '\n';
}

// The name is pushed only after the tag is written, so Close pairs end tags with Opens in stack
// order.
void TMarkupWriter::Open(std::string_view name, std::initializer_list<TAttribute> attributes) {
  StartTag(name, attributes);
  out_ += '>';
  open_.emplace_back(name);
  EndLine();
}

void TMarkupWriter::Empty(std::string_view name, std::initializer_list<TAttribute> attributes) {
  StartTag(name, attributes);
  out_ += "/>";
  EndLine();
}

// Nothing is pushed, because the end tag is written here.
void TMarkupWriter::Element(std::string_view name, std::initializer_list<TAttribute> attributes,
                            std::string_view text) {
  StartTag(name, attributes);
  out_ += '>';
  AppendXmlEscaped(out_, text, style_.text);
  out_ += "</";
  out_ += name;
  out_ += '>';
  EndLine();
}

void TMarkupWriter::Text(std::string_view text) {
  AppendXmlEscaped(out_, text, style_.text);
}

// Writes the end tag for the innermost open name, then pops that name.
void TMarkupWriter::Close() {
  VD_EXPECTS(!open_.empty());
  out_ += "</";
  out_ += open_.back();
  out_ += '>';
  open_.pop_back();
  EndLine();
}

}  // namespace vd::schedule
