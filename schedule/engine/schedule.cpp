// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/engine/schedule.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "schedule/engine/circuit.h"
#include "schedule/engine/header.h"
#include "schedule/engine/names.h"
#include "schedule/formats/csv_reader.h"
#include "schedule/formats/csv_writer.h"
#include "text/gb18030.h"
#include "text/utf.h"

namespace vd::schedule {
namespace {

// Progress is reported once per this many records after the header, empty ones included.
constexpr long long ProgressRows = 4096;
// How far the encoding is looked for: the first non-ASCII byte within the first MiB decides,
// by the next 64 KiB.
constexpr std::size_t EncodingSearchBytes = 1 << 20;
constexpr std::size_t EncodingWindowBytes = 1 << 16;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t MostlyUtf8 = 4;

std::string AtLine(long long line, std::string_view message) {
  return "第 " + std::to_string(line) + " 行: " + std::string(message);
}

// TooLong and TooManyFields name the reader's limits. None gives an empty text, which Decode and
// Run read as no problem.
std::string ProblemText(TCsvProblem problem) {
  switch (problem) {
    case TCsvProblem::UnclosedQuote:
      return "引号中的字段没有结束";
    case TCsvProblem::TextAfterQuote:
      return "字段的结束引号后还有文字";
    case TCsvProblem::TooLong:
      return "一行超过 " + SizeText(MaxRecordBytes);
    case TCsvProblem::TooManyFields:
      return "一行超过 " + std::to_string(MaxRecordFields) + " 个字段";
    case TCsvProblem::None:
      break;
  }
  return {};
}

std::string_view InvalidText(TEncoding encoding) {
  return encoding == TEncoding::Utf8 ? "不是有效的 UTF-8 文本" : "不是有效的 GB18030 文本";
}

std::string DelimiterName(char delimiter) {
  if (delimiter == '\t') return "制表符";
  // Built piece by piece: GCC 12 at -O3 warns falsely of an overlap in "'" + std::string.
  std::string name(1, '\'');
  name += delimiter;
  name += '\'';
  return name;
}

// One row of the input as UTF-8 text, and what is wrong with it as a record.
struct TRow {
  // The row object is reused for every record, and Decode swaps buffers with the reader's record
  // rather than copying valid fields.
  std::vector<std::string> fields;
  // For CSV input this is the reader's line; for a worksheet it is the row's index counted from 1.
  long long line = 0;
  std::string problem;
  // Beyond what a run takes: the whole run is refused.
  bool tooLong = false;
  // The fields whose bytes are no text in the input's encoding, with those bytes.
  std::vector<std::pair<std::size_t, std::string>> invalid;
  // A worksheet row's number cells, by column.
  const std::vector<TSheetNumber>* numbers = nullptr;
  // A worksheet row's cells under a merge but its first, by their columns from 0 (first, last):
  // they read as the merge's value and are written empty, as they were.
  const std::vector<std::pair<std::size_t, std::size_t>>* covered = nullptr;

  // Empty only when every field is empty, so a row holding a single space is not empty.
  bool Empty() const { return NoText(fields); }
};

// Next fills the caller's row and returns false at the end of input. The same row object is passed
// on every call.
class IRowSource {
 public:
  virtual ~IRowSource() = default;
  virtual bool Next(TRow& row) = 0;
};

// The texts that a schedule repeats row after row (a luminaire, 铜芯, 合格) converted once: looking
// them up is several times faster than converting them again. A text takes the place its hash
// gives it, so that a lookup costs one comparison.
class TConversions {
 public:
  // Returns a pointer into the table that stays valid only until a later Of call reuses that slot.
  // Both callers copy or write it at once.
  template <class TConvert>
  const std::string* Of(std::string_view text, TConvert convert) {
    // Long texts, and texts whose conversion fails, bypass the table and leave the slot as it was.
    // The caller then converts by itself.
    if (text.size() > MaxKeptBytes) return nullptr;
    TKept& kept = kept_[SlotOf(text)];
    // A slot holds one text. A different text landing on the same slot evicts it, so a collision
    // costs a conversion but is caught by this comparison.
    if (kept.known && kept.text == text) return &kept.converted;
    std::optional<std::string> converted = convert(text);
    if (!converted) return nullptr;
    kept = {true, std::string(text), std::move(*converted)};
    return &kept.converted;
  }

 private:
  static constexpr std::size_t MaxKeptBytes = 32;
  // The first and the last eight bytes and the length tell a schedule's few texts apart.
  static std::size_t SlotOf(std::string_view text) {
    // For a text under eight bytes, head and tail copy the same bytes and their upper bytes stay
    // zero.
    const std::size_t part = std::min<std::size_t>(text.size(), 8);
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::memcpy(&head, text.data(), part);
    std::memcpy(&tail, text.data() + text.size() - part, part);
    const std::uint64_t mixed = (head ^ (tail * 31) ^ text.size()) * 0x9E3779B97F4A7C15ULL;
    // The top six bits of the product pick one of the 64 slots.
    return static_cast<std::size_t>(mixed >> 58);
  }
  struct TKept {
    bool known = false;
    std::string text;
    std::string converted;
  };
  std::array<TKept, 64> kept_;
};

// A field that is not text in the encoding is kept with U+FFFD for its bad bytes, and the row
// says so. The record's buffers are taken over where the bytes are the text already.
void Decode(TCsvRecord& record, TEncoding encoding, TRow& row,
            TConversions* conversions = nullptr) {
  row.line = record.line;
  row.problem = ProblemText(record.problem);
  // These two problems stop the whole run through RefuseTooLong; any other problem only marks the
  // row.
  row.tooLong =
      record.problem == TCsvProblem::TooLong || record.problem == TCsvProblem::TooManyFields;
  row.invalid.clear();
  row.fields.resize(record.fields.size());
  bool valid = true;
  for (std::size_t k = 0; k < record.fields.size(); ++k) {
    std::string& bytes = record.fields[k];
    std::string& field = row.fields[k];
    // ASCII is text in both encodings.
    const bool ascii = encoding == TEncoding::Gb18030 && text::IsAscii(bytes);
    if (encoding == TEncoding::Utf8 || ascii) {
      // A valid field swaps its buffer with the record's, so no bytes are copied.
      if (ascii || text::IsValidUtf8(bytes)) {
        field.swap(bytes);
      } else {
        field = text::RepairedUtf8(bytes);
        // The original bytes are kept beside the repaired text, so a sink writing the input's own
        // encoding can put them back unchanged.
        row.invalid.emplace_back(k, bytes);
        valid = false;
      }
    } else if (const std::string* known =
                   conversions ? conversions->Of(bytes, text::Utf8FromGb18030) : nullptr) {
      field = *known;
    } else if (std::optional<std::string> utf8 = text::Utf8FromGb18030(bytes)) {
      field = std::move(*utf8);
    } else {
      field = text::RepairedUtf8FromGb18030(bytes);
      row.invalid.emplace_back(k, bytes);
      valid = false;
    }
  }
  // A reader problem takes precedence; the encoding message is used only when the record had none.
  if (!valid && row.problem.empty()) row.problem = std::string(InvalidText(encoding));
}

class TCsvRows : public IRowSource {
 public:
  TCsvRows(TCsvReader& reader, TEncoding encoding) : reader_(reader), encoding_(encoding) {}
  bool Next(TRow& row) override {
    if (!reader_.Next(record_)) return false;
    Decode(record_, encoding_, row, &conversions_);
    return true;
  }

 private:
  TCsvReader& reader_;
  TEncoding encoding_;
  TCsvRecord record_;
  TConversions conversions_;
};

class TWorksheetRows : public IRowSource {
 public:
  // Merges give 1-based rows and columns. covered_ is indexed by row minus one and holds 0-based
  // column spans. The top-left cell is left out on the merge's first row only. For example, rows
  // 2..3 by columns 1..2 gives (1,1) for row index 1 and (0,1) for row index 2.
  explicit TWorksheetRows(const TSheetRows& sheet) : sheet_(sheet) {
    for (const TCellRange& merge : sheet.merges) {
      const auto firstRow = static_cast<std::size_t>(merge.firstRow);
      const auto lastRow = static_cast<std::size_t>(merge.lastRow);
      const auto firstColumn = static_cast<std::size_t>(merge.firstColumn) - 1;
      const auto lastColumn = static_cast<std::size_t>(merge.lastColumn) - 1;
      if (covered_.size() < lastRow) covered_.resize(lastRow);
      for (std::size_t r = firstRow; r <= lastRow; ++r) {
        const std::size_t from = r == firstRow ? firstColumn + 1 : firstColumn;
        if (from <= lastColumn) covered_[r - 1].emplace_back(from, lastColumn);
      }
    }
    // Sorted spans let TRun::Record walk them with one forward cursor as its columns increase.
    for (auto& spans : covered_) std::sort(spans.begin(), spans.end());
  }
  bool Next(TRow& row) override {
    if (next_ == sheet_.rows.size()) return false;
    // Fields are copied from the sheet, which is held const.
    row.fields = sheet_.rows[next_];
    row.numbers = next_ < sheet_.numbers.size() ? &sheet_.numbers[next_] : nullptr;
    row.covered = next_ < covered_.size() && !covered_[next_].empty() ? &covered_[next_] : nullptr;
    row.line = static_cast<long long>(++next_);
    row.problem.clear();
    for (std::string& field : row.fields) {
      // Invalid UTF-8 in a cell is repaired here but does not become a row problem, unlike CSV
      // input.
      if (!text::IsValidUtf8(field)) field = text::RepairedUtf8(field);
    }
    return true;
  }

 private:
  const TSheetRows& sheet_;
  std::size_t next_ = 0;
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> covered_;
};

}  // namespace

namespace {

// Joins with the Chinese enumeration comma: {"a", "b"} gives "a、b".
std::string Listed(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : "、") + items[i];
  return out;
}

// Everything that keeps a header from being used, in one message; empty when it can be.
std::string HeaderProblem(const TRow& row, const THeader& header, std::string_view tried) {
  std::vector<std::string> problems;
  if (!row.problem.empty()) problems.push_back(row.problem);
  if (!header.missing.empty()) {
    std::string missing = "表头缺少列 " + Listed(header.missing);
    if (header.RequiredFound() == 0 && !tried.empty()) {
      missing += "（试过分隔符 " + std::string(tried) + "）";
    }
    problems.push_back(missing);
  }
  for (const std::string& name : header.twice) problems.push_back("列 " + name + " 出现了两次");
  std::string out;
  for (const std::string& problem : problems) out += (out.empty() ? "" : "；") + problem;
  // An empty result stays empty, so callers can test it for no problem.
  return out.empty() ? out : AtLine(row.line, out);
}

}  // namespace

namespace {

// At most this many messages are kept in the summary; every error is still logged and sent to the
// sink.
constexpr std::size_t FirstErrors = 5;

// A result's number as a workbook writes it, made from the text the CSV has, so that the cell
// shows exactly that text: "3.49%" is 0.0349 in "0.00%", "4.0" is 4 in "0.0", "120" 120 in "0".
class TResultNumbers {
 public:
  explicit TResultNumbers(std::string_view decimalSymbol) : symbol_(decimalSymbol) {}

  // Error and verdict columns get no number. Columns below ErrorColumn come in blocks of
  // DropCases.size() per kind; the own-case columns follow ErrorColumn, one per kind in
  // TResultKind order.
  std::optional<TCellNumber> Of(std::size_t column, std::string_view text) {
    if (column == ErrorColumn) return std::nullopt;
    const auto kind =
        static_cast<TResultKind>(column > ErrorColumn ? column - OwnCaseColumn(TResultKind::Drop)
                                                      : column / DropCases.size());
    if (kind == TResultKind::Verdict) return std::nullopt;
    const bool percent = kind == TResultKind::Drop;
    if (percent) {
      // A drop without its '%' stays text.
      if (!text.ends_with('%')) return std::nullopt;
      text.remove_suffix(1);
    }
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    std::string_view whole = text;
    std::string_view fraction;
    if (const std::size_t at = text.find(symbol_);
        !symbol_.empty() && at != std::string_view::npos) {
      whole = text.substr(0, at);
      fraction = text.substr(at + symbol_.size());
      if (fraction.empty()) return std::nullopt;
    }
    const auto digits = [](std::string_view part) {
      return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (whole.empty() || !digits(whole) || !digits(fraction)) return std::nullopt;

    // The format shows as many decimals as the text, so "4.0" gets "0.0" and "3.49%" gets "0.00%".
    format_ = "0";
    if (!fraction.empty()) {
      format_ += '.';
      format_.append(fraction.size(), '0');
    }
    if (percent) format_ += '%';

    // The digits with the point moved two places to the left for a percentage.
    std::string all(whole);
    all += fraction;
    // Worked example: "3.49%" has whole "3" and all "349", so point is -1. Two zeros go in front,
    // giving "00349", and with point 1 the value is "0.0349".
    std::ptrdiff_t point = static_cast<std::ptrdiff_t>(whole.size()) - (percent ? 2 : 0);
    if (point <= 0) {
      all.insert(0, static_cast<std::size_t>(1 - point), '0');
      point = 1;
    }
    std::string_view integer = std::string_view(all).substr(0, static_cast<std::size_t>(point));
    std::string_view decimals = std::string_view(all).substr(static_cast<std::size_t>(point));
    while (integer.size() > 1 && integer.front() == '0') integer.remove_prefix(1);
    while (!decimals.empty() && decimals.back() == '0') decimals.remove_suffix(1);
    value_.clear();
    // A negative zero such as "-0.00" is written as "0".
    if (negative && (integer != "0" || !decimals.empty())) value_ += '-';
    value_ += integer;
    if (!decimals.empty()) {
      value_ += '.';
      value_ += decimals;
    }
    return TCellNumber{.value = value_, .format = format_};
  }

 private:
  std::string_view symbol_;
  std::string value_;
  std::string format_;
};

// The header: the record that `headerRow` names, else the first of the first HeaderSearchRows
// that names every required column. The records before it are kept in `above`.
struct TFoundHeader {
  TRow row;
  THeader header;
  std::vector<TRow> above;
};

// A record beyond the reader's limits stops the run with an exception naming its line.
void RefuseTooLong(const TRow& row) {
  if (row.tooLong) throw EUnusableSchedule(AtLine(row.line, row.problem));
}

// With headerRow set, exactly that record is the header, and any problem with it throws. Otherwise
// the first non-empty record among the first HeaderSearchRows that names every required column is
// taken. The record naming the most required columns is remembered for the error when none does.
// Every record passed over is kept in above.
TFoundHeader FindHeader(IRowSource& source, const TScheduleOptions& options,
                        std::string_view tried) {
  TFoundHeader found;
  std::optional<TRow> closest;
  THeader closestHeader;
  TRow row;
  for (long long record = 1;; ++record) {
    if (!source.Next(row)) {
      if (record == 1) throw EUnusableSchedule("输入是空的，没有表头");
      if (options.headerRow) {
        throw EUnusableSchedule("表头应在第 " + std::to_string(*options.headerRow) +
                                " 行，但输入只有 " + std::to_string(record - 1) + " 行");
      }
      break;
    }
    RefuseTooLong(row);
    // Without headerRow, empty records are never header candidates but are still kept in above.
    if (options.headerRow ? record == *options.headerRow : !row.Empty()) {
      THeader header = ReadHeader(row.fields);
      // A header naming every required column can still fail for a reader problem or a duplicated
      // column, and that throws rather than searching on.
      if (options.headerRow || header.missing.empty()) {
        if (const std::string problem = HeaderProblem(row, header, tried); !problem.empty()) {
          throw EUnusableSchedule(problem);
        }
        found.row = std::move(row);
        found.header = std::move(header);
        return found;
      }
      // Only a strictly higher count replaces the closest record, so ties keep the earlier one.
      if (!closest || header.RequiredFound() > closestHeader.RequiredFound()) {
        closest = row;
        closestHeader = std::move(header);
      }
    }
    found.above.push_back(row);
    // With headerRow the loop runs until that record is reached or the input ends.
    if (!options.headerRow && record == HeaderSearchRows) break;
  }
  if (!closest) {
    // Only empty records were seen: either they filled the whole search window or the input ended
    // first.
    throw EUnusableSchedule(static_cast<long long>(found.above.size()) == HeaderSearchRows
                                ? "输入中没有表头：前 " + std::to_string(HeaderSearchRows) +
                                      " 行都是空行"
                                : std::string("输入只有空行，没有表头"));
  }
  throw EUnusableSchedule(HeaderProblem(*closest, closestHeader, tried));
}

// Writes the records and counts what they come to.
class TRun {
 public:
  // header is held by reference and must outlive the run. The sink is asked once whether it writes
  // numbers.
  TRun(IRecordSink& sink, const THeader& header, std::size_t width, TNames names,
       const TScheduleOptions& options)
      : sink_(sink),
        header_(header),
        width_(width),
        names_(names),
        numbers_(sink.WritesNumbers()),
        results_(options.decimalSymbol) {}

  // A record's own fields, the fields that stand in for its results, and the rest.
  void Record(const TRow& row, const TCircuitResult* result) {
    // Cursors into row.invalid, row.numbers and row.covered. Columns are visited in increasing
    // order and each cursor only moves forward, so each list must be in increasing column order.
    std::size_t invalid = 0;
    std::size_t number = 0;
    std::size_t span = 0;
    const auto echo = [&](std::size_t k) {
      if (row.covered) {
        const auto& spans = *row.covered;
        while (span < spans.size() && spans[span].second < k) ++span;
        if (span < spans.size() && spans[span].first <= k) return sink_.Field(std::string_view());
      }
      TField field{.text = row.fields[k]};
      while (invalid < row.invalid.size() && row.invalid[invalid].first < k) ++invalid;
      if (invalid < row.invalid.size() && row.invalid[invalid].first == k) {
        // The bytes that could not be decoded travel with the field, so a sink in the input's
        // encoding can write them back.
        field.inputBytes = row.invalid[invalid].second;
      }
      if (numbers_ && row.numbers) {
        const std::vector<TSheetNumber>& cells = *row.numbers;
        while (number < cells.size() && cells[number].column < k) ++number;
        if (number < cells.size() && cells[number].column == k) {
          // A worksheet number keeps its stored value and its format, looked up in the list given
          // to SetFormats.
          field.number = TCellNumber{.value = cells[number].stored,
                                     .format = formats_->at(cells[number].format)};
        }
      }
      sink_.Field(field);
    };
    const auto computed = [&](std::size_t column) {
      if (result == nullptr) return sink_.Field(std::string_view());
      // Only the drop columns carry a verdict mark: the DropCases.size() columns at the start and
      // the own-case drop.
      const bool drop = column < DropCases.size() || column == OwnCaseColumn(TResultKind::Drop);
      TField field{.text = result->Text(column, names_),
                   .verdict = drop ? result->Mark(column) : std::nullopt};
      // The number is parsed from the text just written, so the cell's value and its shown text
      // agree.
      if (numbers_) field.number = results_.Of(column, field.text);
      sink_.Field(field);
    };
    // Columns the header names as results are filled in place. Other columns echo the row, or are
    // written empty past its end.
    for (std::size_t k = 0; k < width_; ++k) {
      if (header_.output[k]) {
        computed(*header_.output[k]);
      } else if (k < row.fields.size()) {
        echo(k);
      } else {
        sink_.Field(std::string_view());
      }
    }
    // Results the header lacks are appended after its width, and then the row's extra fields.
    // HeaderRecord appends the names in the same order, so the columns line up.
    ForEachResult([&](std::size_t column) { computed(column); });
    for (std::size_t k = width_; k < row.fields.size(); ++k) echo(k);
    sink_.EndRecord();
  }

  void HeaderRecord(const TRow& row) {
    // The header is echoed whole, including cells that name result columns.
    for (std::size_t k = 0; k < row.fields.size(); ++k) sink_.Field(row.fields[k]);
    ForEachResult([&](std::size_t column) { sink_.Field(ResultName(column, names_)); });
    sink_.EndRecord();
  }

  // formats_ is read only for rows carrying sheet numbers, and only worksheet rows carry them.
  void SetFormats(const std::vector<std::string>* formats) { formats_ = formats; }

 private:
  // The result columns that the header does not hold already, in their order.
  template <class TVisit>
  void ForEachResult(TVisit visit) const {
    // Own-case results are written before the OutputColumns, although ResultName numbers them
    // after.
    if (header_.HasOwnCase()) {
      for (std::size_t kind = 0; kind < OwnCaseColumns.size(); ++kind) {
        const std::size_t column = OwnCaseColumn(static_cast<TResultKind>(kind));
        if (!header_.outputPresent[column]) visit(column);
      }
    }
    for (std::size_t j = 0; j < OutputColumns.size(); ++j) {
      if (!header_.outputPresent[j]) visit(j);
    }
  }

  IRecordSink& sink_;
  const THeader& header_;
  std::size_t width_;
  TNames names_;
  bool numbers_;
  TResultNumbers results_;
  const std::vector<std::string>* formats_ = nullptr;
};

// Finds the header, then makes the sink, so an unusable header throws before any output. It then
// writes the notes, the records above, the header, each row with its results, and last the merges
// that still fit.
TScheduleSummary Run(IRowSource& source, const TInputForm& form, const TSinkFactory& makeSink,
                     std::ostream& log, const TScheduleOptions& options, std::string_view tried,
                     const TSheetRows* sheet = nullptr) {
  TFoundHeader found = FindHeader(source, options, tried);
  const THeader& header = found.header;
  TRow& row = found.row;
  const std::unique_ptr<IRecordSink> sink = makeSink(form);
  const auto note = [&](const std::string& text) {
    log << text << '\n';
    sink->Note(text);
  };
  for (const std::string& name : header.unused) note("列 '" + name + "' 未用于计算，原样输出");
  const auto& conductor = header.position[static_cast<std::size_t>(TColumn::Conductor)];
  const auto& phases = header.position[static_cast<std::size_t>(TColumn::Phases)];
  // Only one of conductor and phases is present. It is reported as unused, quoted by its own
  // header text.
  if (conductor.has_value() != phases.has_value()) {
    std::string text = "列 '";
    text += TrimBlanks(row.fields[conductor ? *conductor : *phases]);
    text += "' 要与列 ";
    text += conductor ? "phases（相数）" : "conductor（导线材质）";
    text += " 同时给出才定出本回路的情况，未用于计算";
    note(text);
  }
  const std::size_t width = row.fields.size();
  // An explicit names option wins; otherwise the header's language decides.
  const TNames names = options.names.value_or(header.chinese ? TNames::Chinese : TNames::English);
  TRun run(*sink, header, width, names, options);
  if (sheet) run.SetFormats(&sheet->formats);
  for (TRow& title : found.above) {
    sink->StartRecord(title.line, TRecordKind::Above);
    // Workbook rows end at their last filled cell, so short ones are padded to the header's width.
    if (form.workbook && title.fields.size() < width) title.fields.resize(width);
    run.Record(title, nullptr);
  }
  const long long headerLine = row.line;
  sink->StartRecord(headerLine, TRecordKind::Header);
  run.HeaderRecord(row);

  const TCircuitCalculator calculator(options.decimalSymbol,
                                      {.smallestSizes = options.smallestSizes,
                                       .longestRuns = options.longestRuns,
                                       .limit = options.limit});
  TScheduleSummary summary;
  TCircuitResult result;
  long long seen = 0;
  while (source.Next(row)) {
    RefuseTooLong(row);
    if (options.progress && ++seen % ProgressRows == 0) options.progress(seen);
    result.Clear();
    sink->StartRecord(row.line, TRecordKind::Row);
    // A worksheet's row ends at its last cell that holds something.
    if (form.workbook && row.fields.size() < width) row.fields.resize(width);
    // A row with no text is empty only if it has no problem. Empty rows are echoed without results
    // and are not counted.
    const bool empty = row.problem.empty() && row.Empty();
    if (!empty) {
      ++summary.rows;
      // Fields past the header's width are an error only if one holds text, so trailing empty
      // cells pass.
      const bool surplus = row.fields.size() > width &&
                           std::any_of(row.fields.begin() + static_cast<std::ptrdiff_t>(width),
                                       row.fields.end(), [](const auto& f) { return !f.empty(); });
      std::string logLine;
      if (!row.problem.empty()) {
        result.error = AtLine(row.line, row.problem);
      } else if (row.fields.size() < width || surplus) {
        result.error = AtLine(row.line, "本行有 " + std::to_string(row.fields.size()) +
                                            " 个字段，表头有 " + std::to_string(width) + " 个");
      } else {
        calculator.Compute(CircuitOf(header, row.fields), result);
        // Input errors become the row's own error with its line. Window errors are logged and sent
        // to the sink with the line, while the result keeps the calculator's text.
        if (result.errorKind == TCircuitError::Input) {
          result.error = AtLine(row.line, result.error);
        } else if (result.errorKind == TCircuitError::Window) {
          logLine = AtLine(row.line, result.error);
        }
      }
      if (!result.error.empty()) {
        ++summary.rowsWithErrors;
        const std::string_view reported = logLine.empty() ? result.error : logLine;
        log << reported << '\n';
        sink->RowError(reported);
        if (summary.firstErrors.size() < FirstErrors) summary.firstErrors.emplace_back(reported);
      }
      if (result.OverLimit()) ++summary.overLimit;
    }
    // Every row is written, empty or failed. result was cleared for this row, so nothing carries
    // over from an earlier one.
    run.Record(row, &result);
  }
  if (sheet) {
    // A merge over cells that the results fill would hide them.
    for (const TCellRange& merge : sheet->merges) {
      // A merge is kept when it ends within the header's width or ends on a row above the header.
      if (merge.lastColumn <= static_cast<long long>(width) || merge.lastRow < headerLine) {
        sink->Merge(merge);
      }
    }
  }
  sink->Finish();
  return summary;
}

// For example, a three-byte lead followed by one continuation byte is a cut, while a lead followed
// by an ASCII byte is not.
bool IsUtf8Cut(std::string_view tail) {
  // A sequence that the end of the window cut short: a lead byte and fewer continuations than
  // it needs.
  if (tail.empty() || tail.size() > 3) return false;
  const auto lead = static_cast<unsigned char>(tail[0]);
  // Bytes below 0xC2 lead no multibyte sequence, so their need of 0 never counts as a cut.
  const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (needed <= tail.size()) return false;
  for (std::size_t i = 1; i < tail.size(); ++i) {
    if ((static_cast<unsigned char>(tail[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

TEncoding DetectEncoding(TCsvReader& reader) {
  std::string_view look = reader.Lookahead(EncodingWindowBytes);
  // A UTF-8 byte order mark decides at once.
  if (look.substr(0, 3) == ByteOrderMark) return TEncoding::Utf8;
  auto first = std::find_if(look.begin(), look.end(),
                            [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
  // The search widens only when the first window is full and all ASCII; a shorter lookahead means
  // the input ended within it.
  if (first == look.end() && look.size() == EncodingWindowBytes) {
    look = reader.Lookahead(EncodingSearchBytes);
    first = std::find_if(look.begin(), look.end(),
                         [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
  }
  // Input that is all ASCII as far as it was searched is read as UTF-8.
  if (first == look.end()) return TEncoding::Utf8;
  const std::size_t at = static_cast<std::size_t>(first - look.begin());
  // The vote window starts at the first non-ASCII byte, so long ASCII text before it does not use
  // the window up.
  const std::size_t wanted = at + EncodingWindowBytes;
  look = reader.Lookahead(wanted);
  std::string_view window = look.substr(at);
  // A stray byte in a UTF-8 file makes its row's error, not every row's. GBK text reads as a
  // UTF-8 character at about one in eight of its characters and leaves a stray byte at most of
  // the others, so UTF-8 characters that outnumber the strays four to one say UTF-8.
  std::size_t characters = 0;
  std::size_t strays = 0;
  while (!window.empty()) {
    const std::size_t valid = text::ValidUtf8Prefix(window);
    for (const char ch : window.substr(0, valid)) {
      // Counts the lead bytes of valid sequences: one per multibyte character.
      characters += (static_cast<unsigned char>(ch) & 0xC0) == 0xC0 ? 1 : 0;
    }
    window.remove_prefix(valid);
    // A sequence cut by the window's end is not counted as a stray, but only when the lookahead
    // filled the window rather than reaching the end of input.
    if (window.empty() || (look.size() == wanted && IsUtf8Cut(window))) break;
    ++strays;
    window.remove_prefix(1);
  }
  // Worked example: 40 characters with 10 strays gives 40 ≥ 40, UTF-8; 39 with 10 gives GB18030.
  // No strays means UTF-8 whatever the count.
  return characters >= MostlyUtf8 * strays ? TEncoding::Utf8 : TEncoding::Gb18030;
}

// The most required columns that one of the first records names, split by a delimiter.
int RequiredNamed(std::string_view start, char delimiter, TEncoding encoding,
                  std::optional<long long> headerRow) {
  // Parses a copy of the lookahead with a reader of its own, so the real reader is not advanced.
  std::istringstream in{std::string(start)};
  TCsvReader reader(in, delimiter);
  TCsvRecord record;
  TRow row;
  int most = 0;
  // With headerRow only that record is decoded; otherwise each of the first HeaderSearchRows
  // records is.
  for (long long k = 1; k <= headerRow.value_or(HeaderSearchRows) && reader.Next(record); ++k) {
    if (headerRow && k != *headerRow) continue;
    Decode(record, encoding, row);
    most = std::max(most, ReadHeader(row.fields).RequiredFound());
  }
  return most;
}

char DetectDelimiter(TCsvReader& reader, TEncoding encoding, std::optional<long long> headerRow) {
  std::string_view start = reader.Lookahead(EncodingWindowBytes);
  if (start.substr(0, 3) == ByteOrderMark) start.remove_prefix(3);
  int best = -1;
  // Candidates run ',', ';', tab, and a later one must name strictly more required columns, so ','
  // wins ties, including when none names any.
  char chosen = ',';
  for (const char delimiter : {',', ';', '\t'}) {
    const int found = RequiredNamed(start, delimiter, encoding, headerRow);
    if (found > best) {
      best = found;
      chosen = delimiter;
    }
  }
  return chosen;
}

// Runs before encoding and delimiter detection, so UTF-16, a zip workbook or a first line with NUL
// bytes is refused with a message of its own.
void RejectOtherForms(TCsvReader& reader) {
  const std::string_view start = reader.Lookahead(4);
  if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF") {
    throw EUnusableSchedule(
        "输入是 UTF-16 文本（Excel 的“Unicode 文本”）：请另存为“CSV UTF-8（逗号分隔）”或"
        "“CSV（逗号分隔）”");
  }
  if (start.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    throw EUnusableSchedule("输入是 .xlsx 工作簿，不是 CSV 文本");
  }
  const std::string_view look = reader.Lookahead(EncodingWindowBytes);
  // Only the first line, as far as the window reaches, is checked for NUL.
  const std::string_view firstLine = look.substr(0, look.find_first_of("\r\n"));
  if (firstLine.find('\0') != std::string_view::npos) {
    throw EUnusableSchedule("输入不是文本：第 1 行含有 NUL 字节");
  }
}

class TCsvSink : public IRecordSink {
 public:
  TCsvSink(std::ostream& out, char delimiter, TOutputEncoding encoding,
           std::optional<TEncoding> inputEncoding)
      : writer_(out, delimiter),
        encoding_(encoding),
        inputBytes_(inputEncoding && (*inputEncoding == TEncoding::Gb18030) ==
                                         (encoding == TOutputEncoding::Gb18030)) {
    // The mark is written at construction, before any record.
    if (encoding == TOutputEncoding::Utf8WithMark) writer_.Raw(ByteOrderMark);
  }
  void Field(const TField& field) override {
    if (inputBytes_ && field.inputBytes) {
      writer_.Field(*field.inputBytes);
    } else if (encoding_ == TOutputEncoding::Gb18030 && !text::IsAscii(field.text)) {
      const auto encode = [](std::string_view utf8) {
        return std::optional<std::string>(text::Gb18030FromUtf8(utf8));
      };
      if (const std::string* known = conversions_.Of(field.text, encode)) {
        writer_.Field(*known);
      } else {
        writer_.Field(text::Gb18030FromUtf8(field.text));
      }
    } else {
      writer_.Field(field.text);
    }
  }
  void EndRecord() override { writer_.EndRecord(); }
  void Finish() override { writer_.Flush(); }

 private:
  TCsvWriter writer_;
  TOutputEncoding encoding_;
  bool inputBytes_;
  TConversions conversions_;
};

}  // namespace

// GB18030 input gives GB18030 output. UTF-8 output gets a byte order mark when the input had one
// or markUtf8 asks for it.
TOutputEncoding CsvOutputEncoding(const TInputForm& form, bool markUtf8) {
  if (form.encoding == TEncoding::Gb18030) return TOutputEncoding::Gb18030;
  return markUtf8 || form.byteOrderMark ? TOutputEncoding::Utf8WithMark : TOutputEncoding::Utf8;
}

std::unique_ptr<IRecordSink> CsvSink(std::ostream& out, char delimiter, TOutputEncoding encoding,
                                     std::optional<TEncoding> inputEncoding) {
  return std::make_unique<TCsvSink>(out, delimiter, encoding, inputEncoding);
}

TScheduleSummary RunSchedule(std::istream& in, const TSinkFactory& sink, std::ostream& log,
                             const TScheduleOptions& options) {
  // The reader starts with ',' and is switched to the chosen delimiter before any record is read;
  // detection only looks ahead.
  TCsvReader reader(in, ',');
  RejectOtherForms(reader);
  TInputForm form;
  form.encoding = options.encoding ? *options.encoding : DetectEncoding(reader);
  // The mark is noted whatever the encoding; CsvOutputEncoding does not use it for GB18030.
  form.byteOrderMark = reader.Lookahead(3) == ByteOrderMark;
  form.delimiter = options.delimiter ? *options.delimiter
                                     : DetectDelimiter(reader, form.encoding, options.headerRow);
  reader.SetDelimiter(form.delimiter);
  // Names the delimiters tried, for the message about missing columns.
  const std::string tried = options.delimiter ? DelimiterName(form.delimiter) : "','、';' 和制表符";
  TCsvRows rows(reader, form.encoding);
  return Run(rows, form, sink, log, options, tried);
}

TScheduleSummary RunSchedule(const TSheetRows& sheet, const TSinkFactory& sink, std::ostream& log,
                             const TScheduleOptions& options) {
  TWorksheetRows source(sheet);
  // A worksheet has no encoding or delimiter to detect, so no delimiters are named.
  return Run(source, TInputForm{.workbook = true}, sink, log, options, {}, &sheet);
}

TScheduleSummary RunSchedule(std::istream& in, std::ostream& out, std::ostream& log,
                             const TScheduleOptions& options) {
  const TSinkFactory csv = [&out](const TInputForm& form) {
    // The sink is built once the form is known, so the output uses the detected delimiter and
    // follows the input's encoding.
    return CsvSink(out, form.delimiter, CsvOutputEncoding(form, false), form.encoding);
  };
  return RunSchedule(in, csv, log, options);
}

}  // namespace vd::schedule
