// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/xlsx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "schedule/formats/xml_part.h"
#include "schedule/formats/zip.h"
#include "text/ascii.h"
#include "text/utf.h"

namespace vd::schedule {
namespace {

// Reads one worksheet of an .xlsx package into rows of shown text, plus the stored numbers and
// their number-format codes, and refuses other spreadsheet kinds with a message. ReadWorkbook
// follows the package relationships to the workbook part, picks a sheet from its list, then loads
// the workbook's shared strings and cell styles before a TSheetReader walks the sheet's rows and
// merged ranges. Each number cell becomes General-style text, scaled to a percentage when its
// style shows '%', while its stored text and format index are kept in a per-row list sorted by
// column. Cell count and total text size are checked as the grid grows, and breaking either limit
// throws EWorkbookError.
constexpr std::string_view MainStrict = "http://purl.oclc.org/ooxml/spreadsheetml/main";
constexpr std::string_view RelationsStrict =
    "http://purl.oclc.org/ooxml/officeDocument/relationships";
constexpr std::string_view PackageNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// The count of significant digits General shows, so numbers are rounded to 15 digits before they
// are laid out.
constexpr int GeneralDigits = 15;

constexpr std::string_view CompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view OpenDocumentSpreadsheet =
    "application/vnd.oasis.opendocument.spreadsheet";

// A spreadsheet of another kind, with what to do about it.
[[noreturn]] void RefuseAnother(std::string_view kind) {
  std::string message = "这是 ";
  message += kind;
  message += "，不是 .xlsx：请在 Excel 或 WPS 中另存为 .xlsx 或 CSV";
  throw EWorkbookError(message);
}

// One relationship from a .rels part; target is already resolved to a part name within the
// package.
struct TRelationship {
  std::string id;
  std::string type;  // the last segment of the type's URI, e.g. "worksheet"
  std::string target;
};

// A name in single quotes for messages, made valid UTF-8 first so a broken name cannot spoil the
// message.
std::string Quoted(std::string_view name) {
  // Built piece by piece: GCC 12 at -O3 warns falsely of an overlap in "'" + std::string.
  std::string quoted(1, '\'');
  quoted += text::RepairedUtf8(name);
  quoted += '\'';
  return quoted;
}

// Returns the text unchanged when it is valid UTF-8; otherwise returns the repaired copy, so later
// code gets UTF-8 either way.
std::string Valid(std::string text) {
  if (!text::IsValidUtf8(text)) return text::RepairedUtf8(text);
  return text;
}

// The folder of a part, with its trailing slash: "xl/workbook.xml" gives "xl/", and a name without
// a slash gives an empty folder.
std::string_view FolderOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

// A relationship's target as a part name; empty when it leaves the package.
std::string Resolve(std::string_view source, std::string_view target) {
  // A leading '/' makes the target absolute in the package; otherwise it is relative to the
  // source's folder. For example, "worksheets/sheet1.xml" from "xl/workbook.xml" becomes
  // "xl/worksheets/sheet1.xml", and "/xl/styles.xml" becomes "xl/styles.xml".
  std::string joined = target.starts_with('/')
                           ? std::string(target.substr(1))
                           : std::string(FolderOf(source)) + std::string(target);
  std::vector<std::string_view> parts;
  std::string_view rest = joined;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." with no folder left to leave would climb out of the package, so the whole name is
      // dropped. "../x" from "xl/workbook.xml" gives "x", but "../../x" gives an empty name, which
      // no entry matches.
      if (parts.empty()) return {};
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string name;
  for (std::string_view part : parts) {
    if (!name.empty()) name += '/';
    name += part;
  }
  return name;
}

// The .rels part of a part: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the package
// itself (an empty name) gives "_rels/.rels".
std::string RelationshipsOf(std::string_view part) {
  const std::string_view folder = FolderOf(part);
  return std::string(folder) + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

// A part with no .rels entry has no relationships and yields an empty list, not an error.
std::vector<TRelationship> ReadRelationships(TZipReader& zip, std::string_view source) {
  std::vector<TRelationship> found;
  const std::string name = RelationshipsOf(source);
  const TZipEntry* entry = zip.Find(name);
  if (entry == nullptr) return found;
  const std::string xml = zip.Read(*entry);
  TXmlPart part(xml, name, {PackageNamespace});
  part.ForEach({"Relationships", "Relationship"}, [&](const TXmlNode& node) {
    // External targets such as links are not parts of the package and are left out.
    if (TXmlPart::Attribute(node, "TargetMode") == "External") return;
    const std::string_view type = TXmlPart::Attribute(node, "Type").value_or("");
    // When the type has no '/', rfind gives npos and npos + 1 wraps to 0, so the whole type is
    // kept.
    found.push_back({std::string(TXmlPart::Attribute(node, "Id").value_or("")),
                     std::string(type.substr(type.rfind('/') + 1)),
                     Resolve(source, TXmlPart::Attribute(node, "Target").value_or(""))});
  });
  return found;
}

// The first relationship of the given type, or null; later ones of the same type are ignored.
const TRelationship* FindRelationship(const std::vector<TRelationship>& all,
                                      std::string_view type) {
  for (const TRelationship& one : all) {
    if (one.type == type) return &one;
  }
  return nullptr;
}

// Excel's escape of a UTF-16 unit that XML cannot hold, and of an underscore that would start
// one: _x000D_, _x005F_.
std::optional<char16_t> EscapeAt(std::string_view text, std::size_t at) {
  // An escape is exactly seven characters, '_', 'x', four hex digits and '_', so anything shorter
  // or shaped otherwise is plain text.
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
    return std::nullopt;
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data() + at + 2, text.data() + at + 6, value, 16);
  // All four characters must be hex digits; "_x00G1_" stops early at 'G' and stays as text.
  if (error != std::errc() || end != text.data() + at + 6) return std::nullopt;
  return static_cast<char16_t>(value);
}

// The quick search skips the copy for the usual text that has no escape at all.
std::string Unescaped(std::string text) {
  if (text.find("_x") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<char16_t> unit = EscapeAt(text, i);
    if (!unit) {
      out += text[i++];
      continue;
    }
    i += 7;
    char32_t code = *unit;
    // A high surrogate joins with a following low-surrogate escape into one code point:
    // "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (code >= 0xD800 && code <= 0xDBFF) {
      const std::optional<char16_t> low = EscapeAt(text, i);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
        i += 7;
      }
    }
    // A surrogate left unpaired cannot be written as UTF-8, so it becomes U+FFFD.
    if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
    text::AppendUtf8(out, code);
  }
  return out;
}

// The text of a shared or inline string: its own <t> and its runs' <t>, not the phonetic runs.
std::string StringItem(const TXmlPart& part, const TXmlNode& item) {
  // Text pieces are joined first and unescaped once, so an escaped surrogate pair split across
  // runs can still be joined.
  std::string text;
  for (const TXmlNode* child = item.first_node(); child; child = child->next_sibling()) {
    if (part.Is(*child, "t")) text += part.Text(*child);
    if (part.Is(*child, "r")) {
      if (const TXmlNode* t = part.Child(*child, "t")) text += part.Text(*t);
    }
  }
  return Valid(Unescaped(std::move(text)));
}

// Shared strings packed into one buffer, with each item's end offset kept in order. Adding "ab",
// "" and "c" gives pool "abc" and ends [2, 2, 3], and At("2") returns "c". A view from At is only
// good until the next Add, which may move the pool.
class TSharedStrings {
 public:
  void Add(std::string_view text) {
    pool_ += text;
    ends_.push_back(static_cast<std::uint32_t>(pool_.size()));
  }
  std::optional<std::string_view> At(std::string_view index) const {
    std::size_t i = 0;
    const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), i);
    if (error != std::errc() || end != index.data() + index.size() || i >= ends_.size()) {
      return std::nullopt;
    }
    // An item runs from the previous item's end (0 for the first) to its own end.
    const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(pool_).substr(begin, ends_[i] - begin);
  }

 private:
  // Offsets are 32-bit, which this check keeps sufficient as long as the pool stays within the
  // workbook size limit.
  static_assert(MaxWorkbookBytes <= std::numeric_limits<std::uint32_t>::max());
  std::string pool_;  // never longer than the inflated part
  std::vector<std::uint32_t> ends_;
};

TSharedStrings ReadSharedStrings(TZipReader& zip, const std::string& name) {
  TSharedStrings strings;
  const TZipEntry* entry = zip.Find(name);
  if (entry == nullptr) return strings;
  const std::string xml = zip.Read(*entry);
  TXmlPart part(xml, name, {MainNamespace, MainStrict});
  part.ForEach({"sst", "si"}, [&](const TXmlNode& item) { strings.Add(StringItem(part, item)); });
  return strings;
}

// A row number must be the whole text, decimal, from 1 up to MaxSheetRows; a sign or trailing text
// is refused.
std::optional<long long> RowNumber(std::string_view text) {
  long long row = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
  if (error != std::errc() || end != text.data() + text.size() || row < 1 || row > MaxSheetRows) {
    return std::nullopt;
  }
  return row;
}

// The column of a reference such as "AB12", from 1.
std::optional<long long> ColumnNumber(std::string_view reference) {
  long long column = 0;
  std::size_t at = 0;
  // At most four letters are read, and case is ignored: "AB12" gives A = 1, then 1 × 26 + 2 = 28.
  for (; at < reference.size() && at < 4; ++at) {
    char ch = reference[at];
    ch = text::UpperAscii(ch);
    if (ch < 'A' || ch > 'Z') break;
    column = column * 26 + (ch - 'A' + 1);
  }
  // The rest must be digits only, so "A1B" is refused; the digits' value is not checked here.
  if (at == 0 || column > MaxSheetColumns) return std::nullopt;
  for (; at < reference.size(); ++at) {
    if (reference[at] < '0' || reference[at] > '9') return std::nullopt;
  }
  return column;
}

// A stored number, all of the text; its shortest decimal in scientific form. The C library
// stands in where the C++ library has no conversions of doubles (Emscripten's), in the "C"
// locale, the only one WebAssembly has.
std::optional<double> StoredNumber(std::string_view stored) {
#if defined(__cpp_lib_to_chars)
  // from_chars takes no leading '+' or blank, which matches the check in the other branch.
  double value = 0;
  const char* const last = stored.data() + stored.size();
  const auto [end, error] = std::from_chars(stored.data(), last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
#else
  // The fallback copies the text to get the terminating null that strtod needs.
  const std::string text(stored);
  // What from_chars takes: no blank or plus sign first, no hexadecimal, no infinity or NaN.
  const bool digitFirst = !text.empty() && ((text.front() >= '0' && text.front() <= '9') ||
                                            text.front() == '-' || text.front() == '.');
  // 'x' rules out hexadecimal and 'n' or 'N' rules out "inf", "infinity" and "nan", which strtod
  // would accept but from_chars would not.
  if (!digitFirst || text.find_first_of("xXnN") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
#endif
}

// The form lives in `form`, which holds any double's.
std::string_view Scientific(double value, int decimals, char (&form)[40]) {
#if defined(__cpp_lib_to_chars)
  // Scientific form with the given digits after the point, so 14 decimals gives 15 significant
  // digits, e.g. "1.23450000000000e+03".
  const auto written =
      std::to_chars(form, form + sizeof form, value, std::chars_format::scientific, decimals);
  return std::string_view(form, static_cast<std::size_t>(written.ptr - form));
#else
  // snprintf returns the length it wrote; 40 bytes holds any double at 14 decimals.
  const int length = std::snprintf(form, sizeof form, "%.*e", decimals, value);
  return std::string_view(form, static_cast<std::size_t>(length));
#endif
}

// A finite number as General shows it, its decimal point moved `shift` places to the right
// (2 for a percentage), done on the digits so that it is exact.
std::string ShownNumber(double value, std::string_view decimalSymbol, int shift) {
  // Negative zero compares equal to zero too, so it shows as "0" with no sign.
  if (value == 0) return "0";

  char buffer[40];
  // 1234.5 gives "1.23450000000000e+03": digits "123450000000000", trimmed to "12345", exponent 3.
  const std::string_view form = Scientific(value, GeneralDigits - 1, buffer);
  const bool negative = form.front() == '-';
  const std::size_t e = form.find('e');
  char digitsBuffer[GeneralDigits + 1];
  std::size_t count = 0;
  // Only digits are kept, so the sign and the point drop out; the buffer holds the 15 digits.
  for (char ch : form.substr(0, e)) {
    if (ch >= '0' && ch <= '9' && count < sizeof digitsBuffer) digitsBuffer[count++] = ch;
  }
  while (count > 1 && digitsBuffer[count - 1] == '0') --count;
  // Trailing zeros were trimmed but one digit is always kept, so a mantissa of all zeros would
  // still leave "0".
  const std::string_view digits(digitsBuffer, count);
  int exponent = 0;
  const std::string_view power = form.substr(e + 1);
  // The exponent's '+' is skipped because from_chars for integers takes only a '-' sign.
  std::from_chars(power.data() + (power.front() == '+' ? 1 : 0), power.data() + power.size(),
                  exponent);
  exponent += shift;

  std::string out = negative ? "-" : "";
  // From 1e-4 up to below 1e15, the number is written without an exponent. 0.0001 (exponent -4)
  // gives "0.0001", and 1e15 falls through to "1E+15".
  if (exponent >= -4 && exponent < GeneralDigits) {
    if (exponent < 0) {
      out += '0';
      out += decimalSymbol;
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      // The digits before the point are exponent + 1. For "12345" with exponent 3 that gives
      // "1234" and "5"; for a percentage of 0.125 the exponent -1 shifts to 1, giving "12.5".
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole);
        out += decimalSymbol;
        out += digits.substr(whole);
      }
    }
    return out;
  }
  // Scientific form keeps one digit before the point and at least two exponent digits:
  // 123456789012345678 gives "1.23456789012346E+17".
  out += digits[0];
  if (digits.size() > 1) {
    out += decimalSymbol;
    out += digits.substr(1);
  }
  out += exponent < 0 ? "E-" : "E+";
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

// Excel's built-in number formats that have one code in every language; the others read as
// General.
constexpr std::pair<unsigned, std::string_view> BuiltInFormats[] = {
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "mm-dd-yy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

// A '%' that the code shows, not one quoted, escaped, in brackets or after _ or *, which take
// the character that follows as a width or a fill.
bool IsPercentFormat(std::string_view code) {
  // A quote or bracket jumps to its closing character; an unclosed one ends the scan with no '%'
  // found. For example, "0.00%" and "[Red]0%" count, but "0\"%\"" and "0\\%" do not.
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char ch = code[i];
    if (ch == '%') return true;
    if (ch == '\\' || ch == '_' || ch == '*') {
      ++i;
    } else if (ch == '"') {
      i = code.find('"', i + 1);
    } else if (ch == '[') {
      i = code.find(']', i + 1);
    }
    if (i == std::string_view::npos) return false;
  }
  return false;
}

std::optional<std::size_t> Index(std::string_view text) {
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return index;
}

// The number formats of the cells' styles (cellXfs), by a cell's `s`; a style that is not
// there is General.
class TStyles {
 public:
  struct TStyle {
    std::string code;
    bool percent = false;
    std::size_t format = std::string::npos;  // in the sheet's formats, once a cell has it
  };

  // Custom codes and style entries are gathered in one pass and matched up after it, so the order
  // of numFmts and cellXfs in the part does not matter.
  void Read(TXmlPart& part) {
    std::map<std::size_t, std::string> custom;  // a code given twice is its last one
    std::vector<std::size_t> ids;
    // The callback's path is the index of the matching path in the list: 0 for numFmt, 1 for
    // cellXfs/xf.
    part.ForEach({{"styleSheet", "numFmts", "numFmt"}, {"styleSheet", "cellXfs", "xf"}},
                 [&](std::size_t path, const TXmlNode& node) {
                   const std::optional<std::size_t> id =
                       Index(TXmlPart::Attribute(node, "numFmtId").value_or("0"));
                   if (path == 1) {
                     // An xf whose numFmtId is missing or unreadable keeps its place in the list,
                     // so later indexes still match cells' `s`, but its format is General.
                     ids.push_back(id.value_or(0));
                   } else if (id) {
                     custom[*id] = Valid(
                         std::string(TXmlPart::Attribute(node, "formatCode").value_or("General")));
                   }
                 });
    // The styles list is not resized after this, so pointers from Find stay valid while the sheet
    // is read.
    styles_.reserve(ids.size());
    for (std::size_t id : ids) {
      TStyle style;
      style.code = "General";
      for (const auto& [builtIn, code] : BuiltInFormats) {
        if (builtIn == id) style.code = code;
      }
      // A custom code wins over a built-in one of the same id. For example, id 9 is "0%" and so a
      // percentage, unless numFmts redefines 9.
      if (const auto given = custom.find(id); given != custom.end()) style.code = given->second;
      style.percent = IsPercentFormat(style.code);
      styles_.push_back(std::move(style));
    }
  }

  // The style of a cell's `s`, none for General.
  TStyle* Find(std::string_view s) {
    // An `s` that is not a number or is past the last style gives null, which the reader treats as
    // General.
    const std::optional<std::size_t> index = Index(s);
    return index && *index < styles_.size() ? &styles_[*index] : nullptr;
  }

 private:
  std::vector<TStyle> styles_;
};

// A workbook without a styles part gives an empty list, so every cell reads as General.
TStyles ReadStyles(TZipReader& zip, const std::string& name) {
  TStyles styles;
  const TZipEntry* entry = zip.Find(name);
  if (entry == nullptr) return styles;
  const std::string xml = zip.Read(*entry);
  TXmlPart part(xml, name, {MainNamespace, MainStrict});
  styles.Read(part);
  return styles;
}

// A cell's reference such as "AB12": its row and column, from 1.
std::optional<std::pair<long long, long long>> CellReference(std::string_view reference) {
  // One to three letters must come before the first digit: "B3" gives row 3, column 2, while "3B"
  // and "ABCD1" are refused.
  const std::size_t digits = reference.find_first_of("0123456789");
  if (digits == std::string_view::npos || digits == 0 || digits > 3) return std::nullopt;
  const std::optional<long long> column = ColumnNumber(reference.substr(0, digits));
  const std::optional<long long> row = RowNumber(reference.substr(digits));
  if (!column || !row) return std::nullopt;
  return std::pair{*row, *column};
}

// The corners are put in order, so "C5:A1" gives rows 1–5 and columns 1–3, and a single "A1" is a
// range of one cell.
std::optional<TCellRange> CellRange(std::string_view reference) {
  const std::size_t colon = reference.find(':');
  const auto first = CellReference(reference.substr(0, colon));
  const auto last =
      colon == std::string_view::npos ? first : CellReference(reference.substr(colon + 1));
  if (!first || !last) return std::nullopt;
  return TCellRange{std::min(first->first, last->first), std::min(first->second, last->second),
                    std::max(first->first, last->first), std::max(first->second, last->second)};
}

// Fills a TSheetRows from one sheet part: rows of shown text, per-row number entries sorted by
// column, the sheet's format codes and its merged ranges. Read must be called once, after the
// shared strings and styles are loaded.
class TSheetReader {
 public:
  TSheetReader(TXmlPart& part, const TSharedStrings& strings, TStyles& styles,
               std::string_view decimalSymbol, TSheetRows& sheet)
      : part_(part),
        strings_(strings),
        styles_(styles),
        decimalSymbol_(decimalSymbol),
        sheet_(sheet) {}

  // Rows and merges are gathered in document order; merges are applied only after every row is
  // read, because a merge copies its top-left cell, which must be final first.
  void Read() {
    part_.ForEach({{"worksheet", "sheetData", "row"}, {"worksheet", "mergeCells", "mergeCell"}},
                  [&](std::size_t path, const TXmlNode& node) {
                    if (path == 0) {
                      Row(node);
                    } else {
                      Merge(node);
                    }
                  });
    for (const TCellRange& range : sheet_.merges) Fill(range);
    // Trimming runs only when a merge emptied cells, so otherwise rows keep the trailing empty
    // cells that were written.
    if (cleared_) Trim();
  }

 private:
  void Row(const TXmlNode& node) {
    // A row's r sets the current row; a row without r comes right after the previous one, starting
    // from 0 so the first is row 1.
    if (const std::optional<std::string_view> r = TXmlPart::Attribute(node, "r")) {
      const std::optional<long long> number = RowNumber(*r);
      if (!number) part_.Damaged("中的行号 '" + Valid(std::string(*r)) + "' 有误");
      row_ = *number;
    } else if (++row_ > MaxSheetRows) {
      part_.Damaged("中的行超过 1048576 行");
    }
    // Columns restart for each row, so a cell without r comes right after the previous cell in its
    // row.
    long long column = 0;
    for (const TXmlNode* cell = node.first_node(); cell; cell = cell->next_sibling()) {
      if (!part_.Is(*cell, "c")) continue;
      std::optional<std::string_view> r;
      std::string_view type = "n";
      std::string_view style;
      for (const auto* a = cell->first_attribute(); a != nullptr; a = a->next_attribute()) {
        const std::string_view name(a->name(), a->name_size());
        const std::string_view value(a->value(), a->value_size());
        // A cell with no t attribute is a number, as the "n" default says.
        if (name == "r") r = value;
        if (name == "t") type = value;
        if (name == "s") style = value;
      }
      if (r) {
        // Only the letters of the cell's r set the column; its row digits need only be digits, and
        // the row element's number is used.
        const std::optional<long long> number = ColumnNumber(*r);
        if (!number) part_.Damaged("中的单元格 '" + Valid(std::string(*r)) + "' 有误");
        column = *number;
      } else if (++column > MaxSheetColumns) {
        part_.Damaged("中的一行超过 16384 列");
      }
      Cell(*cell, type, style, column);
    }
  }

  void Cell(const TXmlNode& cell, std::string_view type, std::string_view style, long long column) {
    std::string text;
    // An inline string without an <is> child leaves an empty text, which PutText ignores.
    if (type == "inlineStr") {
      if (const TXmlNode* item = part_.Child(cell, "is")) text = StringItem(part_, *item);
      return PutText(column, std::move(text));
    }
    const TXmlNode* value = part_.Child(cell, "v");
    if (value == nullptr) return;
    std::string stored = part_.Text(*value);
    // A shared string's value is its index into the shared strings, e.g. "2" for the third item.
    if (type == "s") {
      const std::optional<std::string_view> shared = strings_.At(stored);
      if (!shared) part_.Damaged("引用了不存在的共享字符串 " + Valid(stored));
      return PutText(column, std::string(*shared));
    }
    if (type == "str") return PutText(column, Valid(Unescaped(std::move(stored))));
    // Only "1" and "0" are shown as TRUE and FALSE; any other boolean value is kept as written.
    if (type == "b" && (stored == "1" || stored == "0")) {
      return PutText(column, stored == "1" ? "TRUE" : "FALSE");
    }
    if (type == "b" || type == "e" || type == "d") return PutText(column, Valid(std::move(stored)));
    // Any other type, including "n", is read as a number, and text that does not parse as a finite
    // number is shown as written.
    const std::optional<double> number = StoredNumber(stored);
    if (!number || !std::isfinite(*number)) return PutText(column, Valid(std::move(stored)));
    TStyles::TStyle* format = style.empty() ? nullptr : styles_.Find(style);
    // A percent style shifts the decimal point two places and adds '%': 0.125 shows as "12.5%".
    text = ShownNumber(*number, decimalSymbol_, format && format->percent ? 2 : 0);
    if (format && format->percent) text += '%';
    Put(row_, column, std::move(text));
    // The number entry keeps its column from 0 and the exact stored text. Its format is 0, the
    // index that the General seed of formatIndex_ reserves, when the cell has no style.
    Number(row_, column - 1,
           TSheetNumber{static_cast<std::size_t>(column - 1), std::move(stored),
                        format ? FormatOf(*format) : 0});
  }

  // A cell that shows something other than a number.
  void PutText(long long column, std::string text) {
    // Empty text writes nothing and keeps any earlier entry at that column.
    if (text.empty()) return;
    Put(row_, column, std::move(text));
    auto& numbers = sheet_.numbers;
    const std::size_t row = static_cast<std::size_t>(row_ - 1);
    // A number entry is searched for only when the row already has one at or past this column,
    // which happens when a cell repeats an earlier column.
    if (row < numbers.size() && !numbers[row].empty() &&
        numbers[row].back().column >= static_cast<std::size_t>(column - 1)) {
      Forget(numbers[row], static_cast<std::size_t>(column - 1),
             static_cast<std::size_t>(column - 1));
    }
  }

  // Each style's code is added to the sheet's format list the first time a cell uses it, and its
  // index is cached in the style; styles with the same code share one index.
  std::size_t FormatOf(TStyles::TStyle& style) {
    if (style.format == std::string::npos) {
      const auto [known, added] = formatIndex_.try_emplace(style.code, sheet_.formats.size());
      if (added) sheet_.formats.push_back(style.code);
      style.format = known->second;
    }
    return style.format;
  }

  // The row's number entries of columns first to last, from 0, taken away.
  static void Forget(std::vector<TSheetNumber>& numbers, std::size_t first, std::size_t last) {
    auto byColumn = [](const TSheetNumber& number, std::size_t column) {
      return number.column < column;
    };
    // Entries are sorted by column, so the range starts at the first entry at or after `first` and
    // runs while the columns stay within `last`.
    const auto begin = std::lower_bound(numbers.begin(), numbers.end(), first, byColumn);
    auto end = begin;
    while (end != numbers.end() && end->column <= last) ++end;
    numbers.erase(begin, end);
  }

  // Keeps the row's entries sorted by column with one entry per column: a cell in order is
  // appended, and a repeated or earlier column replaces or is inserted in its place.
  void Number(long long row, long long column, TSheetNumber number) {
    auto& numbers = sheet_.numbers;
    const std::size_t index = static_cast<std::size_t>(row - 1);
    if (numbers.size() <= index) numbers.resize(index + 1);
    auto& cells = numbers[index];
    // As for the rows' cells, the last row's count saves growing this one entry by entry.
    if (cells.empty()) cells.reserve(lastNumbers_);
    const std::size_t at = static_cast<std::size_t>(column);
    if (!cells.empty() && cells.back().column >= at) {
      Forget(cells, at, at);
      auto place = std::lower_bound(
          cells.begin(), cells.end(), at,
          [](const TSheetNumber& one, std::size_t value) { return one.column < value; });
      cells.insert(place, std::move(number));
    } else {
      cells.push_back(std::move(number));
    }
    // The capacity hint is capped at 1024 so one wide row does not make every row reserve a lot.
    lastNumbers_ = std::min(cells.size(), std::size_t{1} << 10);
  }

  // A range that does not parse marks the part as damaged.
  void Merge(const TXmlNode& node) {
    const std::string_view ref = TXmlPart::Attribute(node, "ref").value_or("");
    const std::optional<TCellRange> range = CellRange(ref);
    if (!range) part_.Damaged("中的合并单元格 '" + Valid(std::string(ref)) + "' 有误");
    // Each cell a merge fills counts, once more for each merge over it.
    Count(static_cast<std::size_t>((range->lastRow - range->firstRow + 1) *
                                   (range->lastColumn - range->firstColumn + 1)));
    sheet_.merges.push_back(*range);
  }

  // Every cell of the range as its top-left one: its text, and its number where it is one.
  void Fill(const TCellRange& range) {
    // Rows and columns are taken from 0 here; the range itself counts from 1.
    auto& rows = sheet_.rows;
    const std::size_t firstRow = static_cast<std::size_t>(range.firstRow - 1);
    const std::size_t firstColumn = static_cast<std::size_t>(range.firstColumn - 1);
    const std::size_t lastColumn = static_cast<std::size_t>(range.lastColumn - 1);
    std::string text;
    if (firstRow < rows.size() && firstColumn < rows[firstRow].size()) {
      text = rows[firstRow][firstColumn];
    }
    std::optional<TSheetNumber> number;
    if (firstRow < sheet_.numbers.size()) {
      for (const TSheetNumber& one : sheet_.numbers[firstRow]) {
        if (one.column == firstColumn) number = one;
      }
    }
    // A number's copies count too, as they take more memory than the cells' texts.
    if (number) {
      Count(static_cast<std::size_t>((range.lastRow - range.firstRow + 1) *
                                     (range.lastColumn - range.firstColumn + 1)));
    }
    // An empty top-left empties the whole range, stopping at the first row past the sheet's end;
    // otherwise its text is written into every other cell, growing rows as needed.
    for (long long row = range.firstRow; row <= range.lastRow; ++row) {
      const std::size_t index = static_cast<std::size_t>(row - 1);
      if (text.empty()) {
        if (index >= rows.size()) break;
        auto& cells = rows[index];
        for (std::size_t column = firstColumn; column <= lastColumn && column < cells.size();
             ++column) {
          textBytes_ -= cells[column].size();
          cells[column].clear();
          cleared_ = true;
        }
      } else {
        for (long long column = range.firstColumn; column <= range.lastColumn; ++column) {
          if (row != range.firstRow || column != range.firstColumn) Put(row, column, text);
        }
      }
      // Numbers of the range's columns are dropped in each row and, when the top-left holds a
      // number, replaced by copies of it, one per column, so each row stays sorted with one entry
      // per column.
      if (index < sheet_.numbers.size()) Forget(sheet_.numbers[index], firstColumn, lastColumn);
      if (number) {
        if (sheet_.numbers.size() <= index) sheet_.numbers.resize(index + 1);
        auto& cells = sheet_.numbers[index];
        // After the Forget above, no entry is left inside the range, so the copies go in as one
        // block at this point and the order holds.
        auto place = std::lower_bound(
            cells.begin(), cells.end(), firstColumn,
            [](const TSheetNumber& one, std::size_t value) { return one.column < value; });
        std::vector<TSheetNumber> copies(lastColumn - firstColumn + 1, *number);
        for (std::size_t column = firstColumn; column <= lastColumn; ++column) {
          copies[column - firstColumn].column = column;
        }
        cells.insert(place, std::make_move_iterator(copies.begin()),
                     std::make_move_iterator(copies.end()));
      }
    }
  }

  // Rows end at their last cell that shows something, and the sheet at its last such row, once
  // merges have emptied cells.
  void Trim() {
    // Only empty strings at the ends are removed; empty cells between shown ones keep their
    // places.
    auto& rows = sheet_.rows;
    for (auto& cells : rows) {
      while (!cells.empty() && cells.back().empty()) cells.pop_back();
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    auto& numbers = sheet_.numbers;
    // Number entries past the last kept row are dropped, because those rows were emptied.
    if (numbers.size() > rows.size()) numbers.resize(rows.size());
  }

  // Adds cells to the sheet's total and throws when it would pass MaxCells. The check subtracts
  // rather than adds, so it cannot overflow while the total stays within MaxCells.
  void Count(std::size_t cells) {
    if (cells > MaxCells - cells_) {
      throw EWorkbookError("工作表超过 " + std::to_string(MaxCells) + " 个单元格");
    }
    cells_ += cells;
  }

  // Writes a cell from 1, growing the rows and the row as needed. Cells added as padding count
  // toward MaxCells: writing column 5 of an empty row counts 5.
  void Put(long long row, long long column, std::string text) {
    auto& rows = sheet_.rows;
    if (rows.size() < static_cast<std::size_t>(row)) rows.resize(static_cast<std::size_t>(row));
    auto& cells = rows[static_cast<std::size_t>(row - 1)];
    // Rows of a schedule are alike: the last one's length saves growing this one cell by cell.
    if (cells.empty()) cells.reserve(lastLength_);
    if (cells.size() < static_cast<std::size_t>(column)) {
      Count(static_cast<std::size_t>(column) - cells.size());
      cells.resize(static_cast<std::size_t>(column));
      lastLength_ = std::min(cells.size(), std::size_t{1} << 10);
    }
    std::string& cell = cells[static_cast<std::size_t>(column - 1)];
    // The unsigned difference wraps when the cell shrinks, but the sum still comes out as the new
    // total of text bytes.
    textBytes_ += text.size() - cell.size();
    if (textBytes_ > MaxWorkbookBytes) {
      throw EWorkbookError("工作表的文字超过 " + SizeText(MaxWorkbookBytes));
    }
    cell = std::move(text);
  }

  TXmlPart& part_;
  const TSharedStrings& strings_;
  TStyles& styles_;
  // Maps a format code to its index in the sheet's formats, seeded so General is index 0.
  std::map<std::string, std::size_t> formatIndex_{{"General", 0}};
  std::string_view decimalSymbol_;
  TSheetRows& sheet_;
  // The current row from 1, or 0 before the first row.
  long long row_ = 0;
  std::size_t lastLength_ = 0;
  std::size_t lastNumbers_ = 0;
  // Cells counted toward MaxCells: grid cells created, plus merge areas and copied numbers.
  std::size_t cells_ = 0;
  // Total bytes of all cells' texts, kept against MaxWorkbookBytes.
  std::size_t textBytes_ = 0;
  // Set when a merge empties cells, which makes Read trim afterward.
  bool cleared_ = false;
};

// A sheet as the workbook part lists it: its name, its relationship id and whether it is neither
// hidden nor very hidden.
struct TSheetEntry {
  std::string name;
  std::string relationship;
  bool visible = true;
};

}  // namespace

bool LooksLikeZip(std::string_view firstBytes) {
  // The ZIP local-file-header signature, or the end-of-central-directory signature with which an
  // empty archive begins.
  return firstBytes.starts_with("PK\x03\x04") || firstBytes.starts_with("PK\x05\x06");
}

bool LooksLikeSpreadsheet(std::string_view firstBytes) {
  // Only the first four bytes of the compound-file signature are compared, so a short prefix is
  // enough to count.
  return LooksLikeZip(firstBytes) || firstBytes.starts_with(CompoundFileSignature.substr(0, 4));
}

// The General form of a stored number with no percentage shift; text that is not a finite number
// comes back unchanged.
std::string GeneralNumberText(std::string_view stored, std::string_view decimalSymbol) {
  const std::optional<double> read = StoredNumber(stored);
  if (!read || !std::isfinite(*read)) return std::string(stored);
  return ShownNumber(*read, decimalSymbol, 0);
}

TSheetRows ReadWorkbook(std::string_view bytes, std::string_view sheetName,
                        std::string_view decimalSymbol) {
  // The full signature is checked before the ZIP test, so these files get their own message and
  // not a generic one.
  if (bytes.starts_with(CompoundFileSignature)) {
    // Excel 97-2003 and WPS keep their workbooks in one, and Excel and WPS an encrypted .xlsx.
    RefuseAnother("Excel 97-2003 工作簿（.xls）、WPS 表格（.et）或加了密码的工作簿");
  }
  if (!LooksLikeZip(bytes)) throw EWorkbookError("不是 .xlsx 工作簿");
  TZipReader zip(bytes);
  // An OpenDocument package names its kind in its first entry, stored.
  if (const TZipEntry* mimetype = zip.Find("mimetype"); mimetype && mimetype->size < 1024) {
    if (zip.Read(*mimetype).starts_with(OpenDocumentSpreadsheet)) {
      RefuseAnother("OpenDocument 表格（.ods）");
    }
  }

  const TRelationship* office = nullptr;
  // An empty source names the package's own relationships, read from "_rels/.rels".
  const std::vector<TRelationship> packageRelationships = ReadRelationships(zip, "");
  office = FindRelationship(packageRelationships, "officeDocument");
  // Without an officeDocument relationship, the usual workbook name is tried.
  const std::string workbookName = office ? office->target : "xl/workbook.xml";
  const TZipEntry* workbookEntry = zip.Find(workbookName);
  if (workbookEntry == nullptr) {
    throw EWorkbookError("不是 .xlsx 工作簿: 其中没有 " + Valid(workbookName));
  }

  std::vector<TSheetEntry> sheets;
  {
    // The block frees the workbook XML once the sheet list is built; the entries hold their own
    // copies of names and ids.
    const std::string xml = zip.Read(*workbookEntry);
    TXmlPart part(xml, workbookName, {MainNamespace, MainStrict});
    part.ForEach({"workbook", "sheets", "sheet"}, [&](const TXmlNode& node) {
      const std::string_view state = TXmlPart::Attribute(node, "state").value_or("visible");
      sheets.push_back(
          {Valid(std::string(TXmlPart::Attribute(node, "name").value_or(""))),
           std::string(
               part.Attribute(node, {RelationshipsNamespace, RelationsStrict}, "id").value_or("")),
           state != "hidden" && state != "veryHidden"});
    });
  }
  const std::vector<TRelationship> relationships = ReadRelationships(zip, workbookName);
  auto relationshipOf = [&](const TSheetEntry& sheet) -> const TRelationship* {
    for (const TRelationship& one : relationships) {
      if (one.id == sheet.relationship) return &one;
    }
    return nullptr;
  };

  const TSheetEntry* chosen = nullptr;
  // With no name given, the first visible sheet that is a worksheet is chosen; chart sheets and
  // sheets without a relationship are skipped, and hidden ones only choose the error message.
  if (sheetName.empty()) {
    bool hidden = false;
    for (const TSheetEntry& sheet : sheets) {
      const TRelationship* relationship = relationshipOf(sheet);
      if (chosen != nullptr || !relationship || relationship->type != "worksheet") continue;
      if (sheet.visible) {
        chosen = &sheet;
      } else {
        hidden = true;
      }
    }
    if (chosen == nullptr) {
      throw EWorkbookError(hidden ? "工作簿中没有可见的工作表" : "工作簿中没有工作表");
    }
  } else {
    auto same = [](std::string_view a, std::string_view b, bool anyCase) {
      return anyCase ? text::SameIgnoringAsciiCase(a, b) : a == b;
    };
    // An exact match is tried over every sheet before an ASCII case-insensitive one, and the first
    // match of each pass wins.
    for (bool anyCase : {false, true}) {
      for (const TSheetEntry& sheet : sheets) {
        if (chosen == nullptr && same(sheet.name, sheetName, anyCase)) chosen = &sheet;
      }
    }
    if (chosen == nullptr) {
      throw EWorkbookError("工作簿中没有名为 " + Quoted(sheetName) + " 的工作表");
    }
    const TRelationship* relationship = relationshipOf(*chosen);
    // A named sheet without a relationship passes here and fails below, when its part cannot be
    // found.
    if (relationship && relationship->type != "worksheet") {
      throw EWorkbookError("工作簿中的 " + Quoted(sheetName) + " 不是工作表");
    }
  }
  const TRelationship* relationship = relationshipOf(*chosen);
  // A target that resolved to an empty name finds no entry, so it takes the same damaged-workbook
  // path.
  const TZipEntry* sheetEntry = relationship ? zip.Find(relationship->target) : nullptr;
  if (sheetEntry == nullptr) {
    throw EWorkbookError("工作簿已损坏: 找不到工作表 " + Quoted(chosen->name));
  }

  const TRelationship* sharedName = FindRelationship(relationships, "sharedStrings");
  // Without a shared-strings part, any "s" cell refers to a string that does not exist and marks
  // the sheet damaged.
  const TSharedStrings strings =
      sharedName ? ReadSharedStrings(zip, sharedName->target) : TSharedStrings();
  const TRelationship* stylesName = FindRelationship(relationships, "styles");
  TStyles styles = stylesName ? ReadStyles(zip, stylesName->target) : TStyles();
  TSheetRows sheet;
  sheet.sheetName = chosen->name;
  const std::string xml = zip.Read(*sheetEntry);
  std::string partName = "工作表 ";
  partName += Quoted(chosen->name);
  TXmlPart part(xml, std::move(partName), {MainNamespace, MainStrict});
  // The strings, styles, part and sheet all outlive the reader, which holds only references to
  // them.
  TSheetReader(part, strings, styles, decimalSymbol, sheet).Read();
  return sheet;
}

}  // namespace vd::schedule
