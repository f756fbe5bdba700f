// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/markup.h"

#include "core/contract.h"
#include "text/utf.h"

namespace vd::schedule {
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

bool IsHex(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

bool IsNoncharacterAt(std::string_view utf8, std::size_t i) {
  return utf8[i] == '\xEF' && i + 2 < utf8.size() && utf8[i + 1] == '\xBF' &&
         (utf8[i + 2] == '\xBE' || utf8[i + 2] == '\xBF');
}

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

void AppendHtml(std::string& out, std::string_view utf8) {
  for (const char ch : utf8) {
    if (AppendReference(out, ch)) continue;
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
      case '\t':
        out += ch;
        break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          out += "\xEF\xBF\xBD";
        } else {
          out += ch;
        }
    }
  }
}

void AppendUnit(std::string& out, unsigned unit) {
  out += "_x";
  for (int shift = 12; shift >= 0; shift -= 4) out += HexDigits[(unit >> shift) & 0xF];
  out += '_';
}

// A carriage return too is a unit, which a reader would otherwise turn into a line feed.
void AppendExcel(std::string& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char ch = utf8[i];
    const auto byte = static_cast<unsigned char>(ch);
    if (AppendReference(out, ch)) {
      continue;
    } else if (byte < 0x20 && ch != '\t' && ch != '\n') {
      AppendUnit(out, byte);
    } else if (ch == '_' && i + 6 < utf8.size() && utf8[i + 1] == 'x' && IsHex(utf8[i + 2]) &&
               IsHex(utf8[i + 3]) && IsHex(utf8[i + 4]) && IsHex(utf8[i + 5]) &&
               utf8[i + 6] == '_') {
      AppendUnit(out, '_');
    } else if (IsNoncharacterAt(utf8, i)) {
      AppendUnit(out, utf8[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF);
      i += 2;
    } else {
      out += ch;
    }
  }
}

void AppendPlain(std::string& out, std::string_view utf8) {
  VD_EXPECTS(HoldsOnlyXmlCharacters(utf8));
  for (const char ch : utf8) {
    if (!AppendReference(out, ch)) out += ch;
  }
}

void AppendValid(std::string& out, std::string_view utf8, TXmlEscaping escaping) {
  switch (escaping) {
    case TXmlEscaping::Html:
      AppendHtml(out, utf8);
      return;
    case TXmlEscaping::Excel:
      AppendExcel(out, utf8);
      return;
    case TXmlEscaping::Plain:
      AppendPlain(out, utf8);
      return;
  }
}

}  // namespace

void AppendXmlEscaped(std::string& out, std::string_view text, TXmlEscaping escaping) {
  if (text::IsValidUtf8(text)) {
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

}  // namespace vd::schedule
