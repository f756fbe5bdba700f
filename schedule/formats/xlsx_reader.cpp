// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/xlsx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "schedule/formats/xml_part.h"
#include "schedule/formats/zip.h"
#include "text/ascii.h"
#include "text/utf.h"

namespace vd::schedule {
namespace {

constexpr std::string_view MainStrict = "http://purl.oclc.org/ooxml/spreadsheetml/main";
constexpr std::string_view RelationsStrict =
    "http://purl.oclc.org/ooxml/officeDocument/relationships";
constexpr std::string_view PackageNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

constexpr int GeneralDigits = 15;

struct TRelationship {
  std::string id;
  std::string type;  // the last segment of the type's URI, e.g. "worksheet"
  std::string target;
};

std::string Quoted(std::string_view name) {
  // Built piece by piece: GCC 12 at -O3 warns falsely of an overlap in "'" + std::string.
  std::string quoted(1, '\'');
  quoted += text::RepairedUtf8(name);
  quoted += '\'';
  return quoted;
}

std::string Valid(std::string text) {
  if (!text::IsValidUtf8(text)) return text::RepairedUtf8(text);
  return text;
}

std::string_view FolderOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

// A relationship's target as a part name; empty when it leaves the package.
std::string Resolve(std::string_view source, std::string_view target) {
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

std::string RelationshipsOf(std::string_view part) {
  const std::string_view folder = FolderOf(part);
  return std::string(folder) + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

std::vector<TRelationship> ReadRelationships(TZipReader& zip, std::string_view source) {
  std::vector<TRelationship> found;
  const std::string name = RelationshipsOf(source);
  const TZipEntry* entry = zip.Find(name);
  if (entry == nullptr) return found;
  const std::string xml = zip.Read(*entry);
  TXmlPart part(xml, name, {PackageNamespace});
  part.ForEach({"Relationships", "Relationship"}, [&](const TXmlNode& node) {
    if (TXmlPart::Attribute(node, "TargetMode") == "External") return;
    const std::string_view type = TXmlPart::Attribute(node, "Type").value_or("");
    found.push_back({std::string(TXmlPart::Attribute(node, "Id").value_or("")),
                     std::string(type.substr(type.rfind('/') + 1)),
                     Resolve(source, TXmlPart::Attribute(node, "Target").value_or(""))});
  });
  return found;
}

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
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
    return std::nullopt;
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data() + at + 2, text.data() + at + 6, value, 16);
  if (error != std::errc() || end != text.data() + at + 6) return std::nullopt;
  return static_cast<char16_t>(value);
}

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
    if (code >= 0xD800 && code <= 0xDBFF) {
      const std::optional<char16_t> low = EscapeAt(text, i);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
        i += 7;
      }
    }
    if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
    text::AppendUtf8(out, code);
  }
  return out;
}

// The text of a shared or inline string: its own <t> and its runs' <t>, not the phonetic runs.
std::string StringItem(const TXmlPart& part, const TXmlNode& item) {
  std::string text;
  for (const TXmlNode* child = item.first_node(); child; child = child->next_sibling()) {
    if (part.Is(*child, "t")) text += part.Text(*child);
    if (part.Is(*child, "r")) {
      if (const TXmlNode* t = part.Child(*child, "t")) text += part.Text(*t);
    }
  }
  return Valid(Unescaped(std::move(text)));
}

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
    const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(pool_).substr(begin, ends_[i] - begin);
  }

 private:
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
  for (; at < reference.size() && at < 4; ++at) {
    char ch = reference[at];
    ch = text::UpperAscii(ch);
    if (ch < 'A' || ch > 'Z') break;
    column = column * 26 + (ch - 'A' + 1);
  }
  if (at == 0 || column > MaxSheetColumns) return std::nullopt;
  for (; at < reference.size(); ++at) {
    if (reference[at] < '0' || reference[at] > '9') return std::nullopt;
  }
  return column;
}

class TSheetReader {
 public:
  TSheetReader(TXmlPart& part, const TSharedStrings& strings, std::string_view decimalSymbol,
               TSheetRows& sheet)
      : part_(part), strings_(strings), decimalSymbol_(decimalSymbol), sheet_(sheet) {}

  void Read() {
    part_.ForEach({"worksheet", "sheetData", "row"}, [&](const TXmlNode& row) { Row(row); });
  }

 private:
  void Row(const TXmlNode& node) {
    if (const std::optional<std::string_view> r = TXmlPart::Attribute(node, "r")) {
      const std::optional<long long> number = RowNumber(*r);
      if (!number) part_.Damaged("中的行号 '" + Valid(std::string(*r)) + "' 有误");
      row_ = *number;
    } else if (++row_ > MaxSheetRows) {
      part_.Damaged("中的行超过 1048576 行");
    }
    long long column = 0;
    for (const TXmlNode* cell = node.first_node(); cell; cell = cell->next_sibling()) {
      if (!part_.Is(*cell, "c")) continue;
      if (const std::optional<std::string_view> r = TXmlPart::Attribute(*cell, "r")) {
        const std::optional<long long> number = ColumnNumber(*r);
        if (!number) part_.Damaged("中的单元格 '" + Valid(std::string(*r)) + "' 有误");
        column = *number;
      } else if (++column > MaxSheetColumns) {
        part_.Damaged("中的一行超过 16384 列");
      }
      std::string text = CellText(*cell);
      if (!text.empty()) Put(column, std::move(text));
    }
  }

  void Put(long long column, std::string text) {
    auto& rows = sheet_.rows;
    if (rows.size() < static_cast<std::size_t>(row_)) rows.resize(static_cast<std::size_t>(row_));
    auto& cells = rows[static_cast<std::size_t>(row_ - 1)];
    // Rows of a schedule are alike: the last one's length saves growing this one cell by cell.
    if (cells.empty()) cells.reserve(lastLength_);
    if (cells.size() < static_cast<std::size_t>(column)) {
      cells_ += static_cast<std::size_t>(column) - cells.size();
      if (cells_ > MaxCells) {
        throw EWorkbookError("工作表超过 " + std::to_string(MaxCells) + " 个单元格");
      }
      cells.resize(static_cast<std::size_t>(column));
      lastLength_ = std::min(cells.size(), std::size_t{1} << 10);
    }
    std::string& cell = cells[static_cast<std::size_t>(column - 1)];
    textBytes_ += text.size() - cell.size();
    if (textBytes_ > MaxWorkbookBytes) {
      throw EWorkbookError("工作表的文字超过 " + SizeText(MaxWorkbookBytes));
    }
    cell = std::move(text);
  }

  std::string CellText(const TXmlNode& cell) const {
    const std::string_view type = TXmlPart::Attribute(cell, "t").value_or("n");
    if (type == "inlineStr") {
      const TXmlNode* item = part_.Child(cell, "is");
      return item ? StringItem(part_, *item) : std::string();
    }
    const TXmlNode* value = part_.Child(cell, "v");
    if (value == nullptr) return {};
    std::string stored = part_.Text(*value);
    if (type == "s") {
      const std::optional<std::string_view> shared = strings_.At(stored);
      if (!shared) part_.Damaged("引用了不存在的共享字符串 " + Valid(stored));
      return std::string(*shared);
    }
    if (type == "str") return Valid(Unescaped(std::move(stored)));
    if (type == "b" && (stored == "1" || stored == "0")) return stored == "1" ? "TRUE" : "FALSE";
    if (type == "b" || type == "e" || type == "d") return Valid(std::move(stored));
    return Valid(GeneralNumberText(stored, decimalSymbol_));
  }

  TXmlPart& part_;
  const TSharedStrings& strings_;
  std::string_view decimalSymbol_;
  TSheetRows& sheet_;
  long long row_ = 0;
  std::size_t lastLength_ = 0;
  std::size_t cells_ = 0;
  std::size_t textBytes_ = 0;
};

// A stored number, all of the text; its shortest decimal in scientific form. The C library
// stands in where the C++ library has no conversions of doubles (Emscripten's), in the "C"
// locale, the only one WebAssembly has.
std::optional<double> StoredNumber(std::string_view stored) {
#if defined(__cpp_lib_to_chars)
  double value = 0;
  const char* const last = stored.data() + stored.size();
  const auto [end, error] = std::from_chars(stored.data(), last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
#else
  const std::string text(stored);
  // What from_chars takes: no blank or plus sign first, no hexadecimal, no infinity or NaN.
  const bool digitFirst = !text.empty() && ((text.front() >= '0' && text.front() <= '9') ||
                                            text.front() == '-' || text.front() == '.');
  if (!digitFirst || text.find_first_of("xXnN") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
#endif
}

std::string Scientific(double value, int decimals) {
  char form[40];
#if defined(__cpp_lib_to_chars)
  const auto written =
      std::to_chars(form, form + sizeof form, value, std::chars_format::scientific, decimals);
  return std::string(form, written.ptr);
#else
  const int length = std::snprintf(form, sizeof form, "%.*e", decimals, value);
  return std::string(form, static_cast<std::size_t>(length));
#endif
}

struct TSheetEntry {
  std::string name;
  std::string relationship;
  bool visible = true;
};

}  // namespace

bool LooksLikeZip(std::string_view firstBytes) {
  return firstBytes.starts_with("PK\x03\x04") || firstBytes.starts_with("PK\x05\x06");
}

std::string GeneralNumberText(std::string_view stored, std::string_view decimalSymbol) {
  const std::optional<double> read = StoredNumber(stored);
  if (!read || !std::isfinite(*read)) return std::string(stored);
  const double value = *read;
  if (value == 0) return "0";

  const std::string scientificForm = Scientific(value, GeneralDigits - 1);
  const std::string_view form(scientificForm);
  const bool negative = form.front() == '-';
  const std::size_t e = form.find('e');
  std::string digits;
  for (char ch : form.substr(0, e)) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  const std::string_view power = form.substr(e + 1);
  std::from_chars(power.data() + (power.front() == '+' ? 1 : 0), power.data() + power.size(),
                  exponent);

  std::string out = negative ? "-" : "";
  if (exponent >= -4 && exponent < GeneralDigits) {
    if (exponent < 0) {
      out += '0';
      out += decimalSymbol;
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
      } else {
        out += std::string_view(digits).substr(0, whole);
        out += decimalSymbol;
        out += std::string_view(digits).substr(whole);
      }
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += decimalSymbol;
    out += std::string_view(digits).substr(1);
  }
  out += exponent < 0 ? "E-" : "E+";
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

TSheetRows ReadWorkbook(std::string_view bytes, std::string_view sheetName,
                        std::string_view decimalSymbol) {
  if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    // An OLE compound file: Excel 97-2003, or a workbook that Excel or WPS encrypted.
    throw EWorkbookError(
        "不是 .xlsx 工作簿: 这是 .xls 格式或加了密码的工作簿，请另存为不加密的 .xlsx");
  }
  if (!LooksLikeZip(bytes)) throw EWorkbookError("不是 .xlsx 工作簿");
  TZipReader zip(bytes);

  const TRelationship* office = nullptr;
  const std::vector<TRelationship> packageRelationships = ReadRelationships(zip, "");
  office = FindRelationship(packageRelationships, "officeDocument");
  const std::string workbookName = office ? office->target : "xl/workbook.xml";
  const TZipEntry* workbookEntry = zip.Find(workbookName);
  if (workbookEntry == nullptr) {
    throw EWorkbookError("不是 .xlsx 工作簿: 其中没有 " + Valid(workbookName));
  }

  std::vector<TSheetEntry> sheets;
  {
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
    for (bool anyCase : {false, true}) {
      for (const TSheetEntry& sheet : sheets) {
        if (chosen == nullptr && same(sheet.name, sheetName, anyCase)) chosen = &sheet;
      }
    }
    if (chosen == nullptr) {
      throw EWorkbookError("工作簿中没有名为 " + Quoted(sheetName) + " 的工作表");
    }
    const TRelationship* relationship = relationshipOf(*chosen);
    if (relationship && relationship->type != "worksheet") {
      throw EWorkbookError("工作簿中的 " + Quoted(sheetName) + " 不是工作表");
    }
  }
  const TRelationship* relationship = relationshipOf(*chosen);
  const TZipEntry* sheetEntry = relationship ? zip.Find(relationship->target) : nullptr;
  if (sheetEntry == nullptr) {
    throw EWorkbookError("工作簿已损坏: 找不到工作表 " + Quoted(chosen->name));
  }

  const TRelationship* sharedName = FindRelationship(relationships, "sharedStrings");
  const TSharedStrings strings =
      sharedName ? ReadSharedStrings(zip, sharedName->target) : TSharedStrings();
  TSheetRows sheet;
  sheet.sheetName = chosen->name;
  const std::string xml = zip.Read(*sheetEntry);
  std::string partName = "工作表 ";
  partName += Quoted(chosen->name);
  TXmlPart part(xml, std::move(partName), {MainNamespace, MainStrict});
  TSheetReader(part, strings, decimalSymbol, sheet).Read();
  return sheet;
}

}  // namespace vd::schedule
