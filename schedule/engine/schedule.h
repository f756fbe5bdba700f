// SPDX-License-Identifier: GPL-3.0-or-later
// A whole schedule: a CSV stream, one record in memory at a time, or a worksheet's rows; the
// results go to a sink, CSV or workbook, that is chosen once the input's form is known.
//
// The header is the first of the first 20 records whose cells name every required column
// (InputColumns, by any of their names, without regard to case, blanks, '_' or a unit in
// brackets: luminaire, cross_section, length_m and load_w), or the record that headerRow names;
// the records above it (a title) are written as they are, with empty result cells. Columns of
// other names are echoed, each named on the log as unused. Every row is written, in order, with
// the result columns after its own: the row's own case's four when the header has the conductor
// and phases columns, then the OutputColumns; in Chinese (铜芯单相压降, 合格/超限) when the header
// is. A column of the header that already bears one of those names (a schedule computed before)
// gets the new value in its place. A row with more fields than the header keeps the rest after
// the result columns; a row whose fields are all empty stays an empty row, not computed.
//
// A CSV's encoding, unless given: a UTF-8 byte-order mark, else UTF-8 when its text is UTF-8,
// else GB18030 (which holds GBK and GB2312). Its delimiter, unless given: the one of ',', ';'
// and tab by which a header names the most required columns. A field whose bytes are no text
// in the encoding makes its row's error, and goes to a CSV in that encoding as it came.
//
// A row that cannot be computed keeps its texts and says why in `error`; each such row is also
// reported on `log` as "第 N 行: ...", N the line (or sheet row) where the row starts:
//   the window's own stop or failure       error "线路长度未知！", "Floating point overflow."
//   a luminaire or cross-section missing   error "数据不足: 导线截面"
//   a name in no table, a malformed row    error "第 7 行: 未知的灯具类型 '荧光灯'",
//                                          "第 9 行: 本行有 5 个字段，表头有 6 个"
// An input with no usable header (empty, not text, no record naming every required column, a
// column named twice) throws EUnusableSchedule before anything is written, its message naming
// the record that came closest and all that is wrong with it:
// "第 2 行: 表头缺少列 length_m（线路长度）、load_w（计算负荷）". So does a record longer than
// MaxRecordBytes, wherever it is.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/voltage_drop.h"
#include "schedule/engine/header.h"
#include "schedule/formats/errors.h"
#include "schedule/formats/xlsx.h"

namespace vd::schedule {

enum class TEncoding { Utf8, Gb18030 };
enum class TOutputEncoding { Utf8, Utf8WithMark, Gb18030 };

// How the input came: what the output is made to match.
struct TInputForm {
  bool workbook = false;
  TEncoding encoding = TEncoding::Utf8;
  bool byteOrderMark = false;
  char delimiter = ',';
};

// A field that a workbook writes as a number: its value as XML Schema writes a double
// ("0.0349") and the number format that shows it as the field's text ("0.00%").
struct TCellNumber {
  std::string_view value;
  std::string_view format;
};

// One field as the run hands it over. Texts are UTF-8.
struct TField {
  std::string_view text = {};
  // A drop's verdict, which a workbook and the page show in the window's colours.
  std::optional<TDropVerdict> verdict = std::nullopt;
  // Given to a sink that WritesNumbers(), where the field is a number.
  std::optional<TCellNumber> number = std::nullopt;
  // The input's own bytes where they are no text in its encoding (`text` has U+FFFD for them),
  // for a sink that writes the input's encoding.
  std::optional<std::string_view> inputBytes = std::nullopt;
};

// Records before the header (a title), the header, and the rows after it.
enum class TRecordKind { Above, Header, Row };

// Where the rows go.
class IRecordSink {
 public:
  virtual ~IRecordSink() = default;
  // Before the header's record: what the run says of the header, as the log has it
  // ("列 'note' 未用于计算，原样输出").
  virtual void Note(std::string_view /*note*/) {}
  // Before each record: the line (or sheet row) where it starts, and what it is.
  virtual void StartRecord(long long /*line*/, TRecordKind /*kind*/) {}
  // After StartRecord, for a row that has an error: the error as the log reports it
  // ("第 4 行: 线路长度未知！").
  virtual void RowError(std::string_view /*message*/) {}
  virtual void Field(const TField& field) = 0;
  void Field(std::string_view text, std::optional<TDropVerdict> verdict = std::nullopt) {
    Field(TField{.text = text, .verdict = verdict});
  }
  virtual void EndRecord() = 0;
  // Whether the sink takes numbers as numbers: the run then works them out.
  virtual bool WritesNumbers() const { return false; }
  // Before Finish: cells of the input's worksheet shown as one, which the output keeps.
  virtual void Merge(const TCellRange& /*range*/) {}
  // Throws EStreamError when the output cannot take it.
  virtual void Finish() = 0;
};

// The CSV encoding that matches the input: GB18030 after GB18030, else UTF-8, with a byte-order
// mark when the input had one or `markUtf8` asks for it (a file, which spreadsheets open as
// UTF-8 only with the mark).
TOutputEncoding CsvOutputEncoding(const TInputForm& form, bool markUtf8);

// CSV in an encoding; RFC 4180, CRLF.
// A field's bytes that are no text in the input's encoding are written as they came where the
// output's encoding is the input's.
std::unique_ptr<IRecordSink> CsvSink(std::ostream& out, char delimiter, TOutputEncoding encoding,
                                     std::optional<TEncoding> inputEncoding = std::nullopt);

using TSinkFactory = std::function<std::unique_ptr<IRecordSink>(const TInputForm&)>;

struct TScheduleOptions {
  std::string decimalSymbol = ".";
  std::optional<char> delimiter;      // detected when not given
  std::optional<TEncoding> encoding;  // detected when not given
  float limit = DropLimitPercent;
  // The header's row, from 1; when not given, the first of the first HeaderSearchRows that names
  // every required column.
  std::optional<long long> headerRow;
  // The result columns' language; when not given, the header's.
  std::optional<TNames> names;
  bool smallestSizes = true;
  bool longestRuns = true;
  // Called now and then with the number of rows done so far.
  std::function<void(long long rows)> progress;
};

struct TScheduleSummary {
  long long rows = 0;
  long long rowsWithErrors = 0;
  // Rows with a drop at or above the limit: in the row's own case where the row gives one, else
  // in any of the four.
  long long overLimit = 0;
  // The first few rows' errors, as the log reports them.
  std::vector<std::string> firstErrors;
};

inline constexpr long long HeaderSearchRows = 20;

class EUnusableSchedule : public EScheduleError {
 public:
  using EScheduleError::EScheduleError;
};

TScheduleSummary RunSchedule(std::istream& in, const TSinkFactory& sink, std::ostream& log,
                             const TScheduleOptions& options);
// The rows of a worksheet; row k is the sheet's row k + 1.
TScheduleSummary RunSchedule(const TSheetRows& sheet, const TSinkFactory& sink, std::ostream& log,
                             const TScheduleOptions& options);

// CSV to CSV in the input's own form: its encoding, its delimiter, its byte-order mark.
TScheduleSummary RunSchedule(std::istream& in, std::ostream& out, std::ostream& log,
                             const TScheduleOptions& options);

}  // namespace vd::schedule
