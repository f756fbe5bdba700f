// SPDX-License-Identifier: GPL-3.0-or-later
// A whole schedule: a CSV stream, one record in memory at a time, or a worksheet's rows; the
// results go to a sink, CSV or workbook, that is chosen once the input's form is known.
//
// The header names the columns (InputColumns, by any of their names, without regard to case,
// blanks, '_' or a unit in brackets); luminaire, cross_section, length_m and load_w are
// required, the others optional, and columns of other names are echoed, each named on the log
// as unused. Every row is written, in order, with the OutputColumns after its own; a column of
// the header that already bears one of those names (a schedule computed before) gets the new
// value in its place. A row with more fields than the header keeps the rest after the result
// columns; a row whose fields are all empty stays an empty row, not computed.
//
// A CSV's encoding, unless given: a UTF-8 byte-order mark, else UTF-8 when its text is UTF-8,
// else GB18030 (which holds GBK and GB2312). Its delimiter, unless given: the one of ',', ';'
// and tab by which the header names the most required columns.
//
// A row that cannot be computed keeps its texts and says why in `error`; each such row is also
// reported on `log` as "第 N 行: ...", N the line (or sheet row) where the row starts:
//   the window's own stop or failure       error "线路长度未知！", "Floating point overflow."
//   a luminaire or cross-section missing   error "数据不足: 导线截面"
//   a name in no table, a malformed row    error "第 7 行: 未知的灯具类型 '荧光灯'",
//                                          "第 9 行: 本行有 5 个字段，表头有 6 个"
// An input with no usable header (empty, not text, a required column missing, a column named
// twice) throws EUnusableSchedule before anything is written, its message saying all that is
// wrong: "第 1 行: 表头缺少列 length_m（线路长度）、load_w（计算负荷）".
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

// Where the rows go. Texts are UTF-8. A drop's field comes with its verdict, which a workbook
// and the page show in the window's colours.
class IRecordSink {
 public:
  virtual ~IRecordSink() = default;
  // Before the header's record: what the run says of the header, as the log has it
  // ("列 'note' 未用于计算，原样输出").
  virtual void Note(std::string_view /*note*/) {}
  // Before each record after the header: the line (or sheet row) where the row starts.
  virtual void StartRow(long long /*line*/) {}
  // After StartRow, for a row that has an error: the error as the log reports it
  // ("第 4 行: 线路长度未知！").
  virtual void RowError(std::string_view /*message*/) {}
  virtual void Field(std::string_view text, std::optional<TDropVerdict> verdict = std::nullopt) = 0;
  virtual void EndRecord() = 0;
  // Throws EStreamError when the output cannot take it.
  virtual void Finish() = 0;
};

// The CSV encoding that matches the input: GB18030 after GB18030, else UTF-8, with a byte-order
// mark when the input had one or `markUtf8` asks for it (a file, which spreadsheets open as
// UTF-8 only with the mark).
TOutputEncoding CsvOutputEncoding(const TInputForm& form, bool markUtf8);

// CSV in an encoding; RFC 4180, CRLF.
std::unique_ptr<IRecordSink> CsvSink(std::ostream& out, char delimiter, TOutputEncoding encoding);

using TSinkFactory = std::function<std::unique_ptr<IRecordSink>(const TInputForm&)>;

struct TScheduleOptions {
  std::string decimalSymbol = ".";
  std::optional<char> delimiter;      // detected when not given
  std::optional<TEncoding> encoding;  // detected when not given
  float limit = DropLimitPercent;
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

class EUnusableSchedule : public EScheduleError {
 public:
  using EScheduleError::EScheduleError;
};

TScheduleSummary RunSchedule(std::istream& in, const TSinkFactory& sink, std::ostream& log,
                             const TScheduleOptions& options);
// The rows of a worksheet, the first its header; row k is the sheet's row k + 1.
TScheduleSummary RunSchedule(const std::vector<std::vector<std::string>>& rows,
                             const TSinkFactory& sink, std::ostream& log,
                             const TScheduleOptions& options);

// CSV to CSV in the input's own form: its encoding, its delimiter, its byte-order mark.
TScheduleSummary RunSchedule(std::istream& in, std::ostream& out, std::ostream& log,
                             const TScheduleOptions& options);

}  // namespace vd::schedule
