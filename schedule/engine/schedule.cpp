// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/engine/schedule.h"

#include <algorithm>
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

std::string ProblemText(TCsvProblem problem) {
  switch (problem) {
    case TCsvProblem::UnclosedQuote:
      return "引号中的字段没有结束";
    case TCsvProblem::TextAfterQuote:
      return "字段的结束引号后还有文字";
    case TCsvProblem::TooLong:
      return "一行超过 " + SizeText(MaxRecordBytes);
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
  std::vector<std::string> fields;
  long long line = 0;
  std::string problem;

  bool Empty() const { return NoText(fields); }
};

class IRowSource {
 public:
  virtual ~IRowSource() = default;
  virtual bool Next(TRow& row) = 0;
};

// A field that is not text in the encoding is kept with U+FFFD for its bad bytes, and the row
// says so. The record's buffers are taken over where the bytes are the text already.
void Decode(TCsvRecord& record, TEncoding encoding, TRow& row) {
  row.line = record.line;
  row.problem = ProblemText(record.problem);
  row.fields.resize(record.fields.size());
  bool valid = true;
  for (std::size_t k = 0; k < record.fields.size(); ++k) {
    std::string& bytes = record.fields[k];
    std::string& field = row.fields[k];
    if (encoding == TEncoding::Utf8 || text::IsAscii(bytes)) {
      if (text::IsValidUtf8(bytes)) {
        field.swap(bytes);
      } else {
        field = text::RepairedUtf8(bytes);
        valid = false;
      }
    } else if (std::optional<std::string> utf8 = text::Utf8FromGb18030(bytes)) {
      field = std::move(*utf8);
    } else {
      field = text::RepairedUtf8FromGb18030(bytes);
      valid = false;
    }
  }
  if (!valid && row.problem.empty()) row.problem = std::string(InvalidText(encoding));
}

class TCsvRows : public IRowSource {
 public:
  TCsvRows(TCsvReader& reader, TEncoding encoding) : reader_(reader), encoding_(encoding) {}
  bool Next(TRow& row) override {
    if (!reader_.Next(record_)) return false;
    Decode(record_, encoding_, row);
    return true;
  }

 private:
  TCsvReader& reader_;
  TEncoding encoding_;
  TCsvRecord record_;
};

class TSheetRows : public IRowSource {
 public:
  explicit TSheetRows(const std::vector<std::vector<std::string>>& rows) : rows_(rows) {}
  bool Next(TRow& row) override {
    if (next_ == rows_.size()) return false;
    row.fields = rows_[next_];
    row.line = static_cast<long long>(++next_);
    row.problem.clear();
    for (std::string& field : row.fields) {
      if (!text::IsValidUtf8(field)) field = text::RepairedUtf8(field);
    }
    return true;
  }

 private:
  const std::vector<std::vector<std::string>>& rows_;
  std::size_t next_ = 0;
};

}  // namespace

namespace {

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
  return out.empty() ? out : AtLine(row.line, out);
}

}  // namespace

namespace {

TScheduleSummary Run(IRowSource& source, const TInputForm& form, const TSinkFactory& makeSink,
                     std::ostream& log, const TScheduleOptions& options, std::string_view tried) {
  TRow row;
  if (!source.Next(row)) throw EUnusableSchedule("输入是空的，没有表头");
  const THeader header = ReadHeader(row.fields);
  if (const std::string problem = HeaderProblem(row, header, tried); !problem.empty()) {
    throw EUnusableSchedule(problem);
  }
  const std::unique_ptr<IRecordSink> sink = makeSink(form);
  for (const std::string& name : header.unused) {
    const std::string note = "列 '" + name + "' 未用于计算，原样输出";
    log << note << '\n';
    sink->Note(note);
  }
  const std::size_t width = row.fields.size();
  for (const std::string& name : row.fields) sink->Field(name);
  for (std::size_t j = 0; j < OutputColumns.size(); ++j) {
    if (!header.outputPresent[j]) sink->Field(OutputColumns[j]);
  }
  sink->EndRecord();

  const TCircuitCalculator calculator(options.decimalSymbol,
                                      {.smallestSizes = options.smallestSizes,
                                       .longestRuns = options.longestRuns,
                                       .limit = options.limit});
  TScheduleSummary summary;
  TCircuitResult result;
  long long seen = 0;
  while (source.Next(row)) {
    if (options.progress && ++seen % ProgressRows == 0) options.progress(seen);
    result.Clear();
    sink->StartRow(row.line);
    // A worksheet's row ends at its last cell that holds something.
    if (form.workbook && row.fields.size() < width) row.fields.resize(width);
    const bool empty = row.problem.empty() && row.Empty();
    if (!empty) {
      ++summary.rows;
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
      }
    }

    for (std::size_t k = 0; k < width; ++k) {
      if (header.output[k]) {
        sink->Field(result.Text(*header.output[k]), result.Mark(*header.output[k]));
      } else {
        sink->Field(k < row.fields.size() ? std::string_view(row.fields[k]) : std::string_view());
      }
    }
    for (std::size_t j = 0; j < OutputColumns.size(); ++j) {
      if (!header.outputPresent[j]) sink->Field(result.Text(j), result.Mark(j));
    }
    for (std::size_t k = width; k < row.fields.size(); ++k) sink->Field(row.fields[k]);
    sink->EndRecord();
  }
  sink->Finish();
  return summary;
}

bool IsUtf8Cut(std::string_view tail) {
  // A sequence that the end of the window cut short: a lead byte and fewer continuations than
  // it needs.
  if (tail.empty() || tail.size() > 3) return false;
  const auto lead = static_cast<unsigned char>(tail[0]);
  const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (needed <= tail.size()) return false;
  for (std::size_t i = 1; i < tail.size(); ++i) {
    if ((static_cast<unsigned char>(tail[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

TEncoding DetectEncoding(TCsvReader& reader) {
  std::string_view look = reader.Lookahead(EncodingWindowBytes);
  if (look.substr(0, 3) == ByteOrderMark) return TEncoding::Utf8;
  auto first = std::find_if(look.begin(), look.end(),
                            [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
  if (first == look.end() && look.size() == EncodingWindowBytes) {
    look = reader.Lookahead(EncodingSearchBytes);
    first = std::find_if(look.begin(), look.end(),
                         [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
  }
  if (first == look.end()) return TEncoding::Utf8;
  const std::size_t at = static_cast<std::size_t>(first - look.begin());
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
      characters += (static_cast<unsigned char>(ch) & 0xC0) == 0xC0 ? 1 : 0;
    }
    window.remove_prefix(valid);
    if (window.empty() || (look.size() == wanted && IsUtf8Cut(window))) break;
    ++strays;
    window.remove_prefix(1);
  }
  return characters >= MostlyUtf8 * strays ? TEncoding::Utf8 : TEncoding::Gb18030;
}

// The header line as records split by a delimiter, decoded.
std::vector<std::string> HeaderNames(std::string_view start, char delimiter, TEncoding encoding) {
  std::istringstream in{std::string(start)};
  TCsvReader reader(in, delimiter);
  TCsvRecord record;
  TRow row;
  if (reader.Next(record)) Decode(record, encoding, row);
  return row.fields;
}

char DetectDelimiter(TCsvReader& reader, TEncoding encoding) {
  std::string_view start = reader.Lookahead(EncodingWindowBytes);
  if (start.substr(0, 3) == ByteOrderMark) start.remove_prefix(3);
  int best = -1;
  char chosen = ',';
  for (const char delimiter : {',', ';', '\t'}) {
    const int found = ReadHeader(HeaderNames(start, delimiter, encoding)).RequiredFound();
    if (found > best) {
      best = found;
      chosen = delimiter;
    }
  }
  return chosen;
}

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
  const std::string_view firstLine = look.substr(0, look.find_first_of("\r\n"));
  if (firstLine.find('\0') != std::string_view::npos) {
    throw EUnusableSchedule("输入不是文本：第 1 行含有 NUL 字节");
  }
}

class TCsvSink : public IRecordSink {
 public:
  TCsvSink(std::ostream& out, char delimiter, TOutputEncoding encoding)
      : writer_(out, delimiter), encoding_(encoding) {
    if (encoding == TOutputEncoding::Utf8WithMark) writer_.Raw(ByteOrderMark);
  }
  void Field(std::string_view text, std::optional<TDropVerdict>) override {
    if (encoding_ == TOutputEncoding::Gb18030 && !text::IsAscii(text)) {
      writer_.Field(text::Gb18030FromUtf8(text));
    } else {
      writer_.Field(text);
    }
  }
  void EndRecord() override { writer_.EndRecord(); }
  void Finish() override { writer_.Flush(); }

 private:
  TCsvWriter writer_;
  TOutputEncoding encoding_;
};

}  // namespace

TOutputEncoding CsvOutputEncoding(const TInputForm& form, bool markUtf8) {
  if (form.encoding == TEncoding::Gb18030) return TOutputEncoding::Gb18030;
  return markUtf8 || form.byteOrderMark ? TOutputEncoding::Utf8WithMark : TOutputEncoding::Utf8;
}

std::unique_ptr<IRecordSink> CsvSink(std::ostream& out, char delimiter, TOutputEncoding encoding) {
  return std::make_unique<TCsvSink>(out, delimiter, encoding);
}

TScheduleSummary RunSchedule(std::istream& in, const TSinkFactory& sink, std::ostream& log,
                             const TScheduleOptions& options) {
  TCsvReader reader(in, ',');
  RejectOtherForms(reader);
  TInputForm form;
  form.encoding = options.encoding ? *options.encoding : DetectEncoding(reader);
  form.byteOrderMark = reader.Lookahead(3) == ByteOrderMark;
  form.delimiter = options.delimiter ? *options.delimiter : DetectDelimiter(reader, form.encoding);
  reader.SetDelimiter(form.delimiter);
  const std::string tried = options.delimiter ? DelimiterName(form.delimiter) : "','、';' 和制表符";
  TCsvRows rows(reader, form.encoding);
  return Run(rows, form, sink, log, options, tried);
}

TScheduleSummary RunSchedule(const std::vector<std::vector<std::string>>& rows,
                             const TSinkFactory& sink, std::ostream& log,
                             const TScheduleOptions& options) {
  TSheetRows source(rows);
  return Run(source, TInputForm{.workbook = true}, sink, log, options, {});
}

TScheduleSummary RunSchedule(std::istream& in, std::ostream& out, std::ostream& log,
                             const TScheduleOptions& options) {
  const TSinkFactory csv = [&out](const TInputForm& form) {
    return CsvSink(out, form.delimiter, CsvOutputEncoding(form, false));
  };
  return RunSchedule(in, csv, log, options);
}

}  // namespace vd::schedule
