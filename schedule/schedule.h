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
// twice) throws TScheduleFailure before anything is written, its message saying all that is
// wrong: "第 1 行: 表头缺少列 length_m（线路长度）、load_w（计算负荷）".
#pragma once

#include <array>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/voltage_drop.h"

namespace vd::schedule {

enum class TColumn {
  Circuit,
  Luminaire,
  PowerFactor,
  LossCoefficient,
  CrossSection,
  CuR,
  CuX,
  AlR,
  AlX,
  Length,
  Load,
  Limit
};

struct TColumnName {
  TColumn column;
  std::string_view english;
  std::string_view chinese;  // the window's caption where it has one
  bool required;
  std::array<std::string_view, 4> otherNames;
};

inline constexpr std::array<TColumnName, 12> InputColumns{{
    {TColumn::Circuit, "circuit", "回路", false, {"回路编号", "回路名称"}},
    {TColumn::Luminaire, "luminaire", "灯具类型", true, {"灯具"}},
    {TColumn::PowerFactor, "power_factor", "功率因素", false, {"功率因数", "cos φ", "cos_phi"}},
    {TColumn::LossCoefficient, "loss_coefficient", "损耗系数", false, {}},
    {TColumn::CrossSection, "cross_section", "导线截面", true, {"截面", "导线截面积"}},
    {TColumn::CuR, "cu_r", "铜线电阻", false, {}},
    {TColumn::CuX, "cu_x", "铜线电抗", false, {}},
    {TColumn::AlR, "al_r", "铝线电阻", false, {}},
    {TColumn::AlX, "al_x", "铝线电抗", false, {}},
    {TColumn::Length, "length_m", "线路长度", true, {"length"}},
    {TColumn::Load, "load_w", "计算负荷", true, {"load"}},
    {TColumn::Limit, "limit_pct", "允许压降", false, {"limit"}},
}};

inline constexpr std::array<std::string_view, 17> OutputColumns{
    "cu_1ph",            "al_1ph",            "cu_3ph",            "al_3ph",
    "cu_1ph_verdict",    "al_1ph_verdict",    "cu_3ph_verdict",    "al_3ph_verdict",
    "cu_min_size_1ph",   "al_min_size_1ph",   "cu_min_size_3ph",   "al_min_size_3ph",
    "cu_max_length_1ph", "al_max_length_1ph", "cu_max_length_3ph", "al_max_length_3ph",
    "error"};
// The four results, which a workbook colours by their verdicts.
inline constexpr std::size_t DropColumns = 4;

enum class TEncoding { Utf8, Gb18030 };
enum class TOutputEncoding { Utf8, Utf8WithMark, Gb18030 };

// How the input came: what the output is made to match.
struct TInputForm {
  bool workbook = false;
  TEncoding encoding = TEncoding::Utf8;
  bool byteOrderMark = false;
  char delimiter = ',';
};

// How a result is marked: by its verdict against the limit, as the window colours it.
enum class TMark { None, Accepted, TooHigh };

// Where the rows go. Texts are UTF-8.
class TRecordSink {
 public:
  virtual ~TRecordSink() = default;
  // Before each record after the header: the line (or sheet row) where the row starts.
  virtual void StartRow(long long /*line*/) {}
  virtual void Field(std::string_view text, TMark mark = TMark::None) = 0;
  virtual void EndRecord() = 0;
  // Throws TStreamError when the output cannot take it.
  virtual void Finish() = 0;
};

// CSV in an encoding; RFC 4180, CRLF.
std::unique_ptr<TRecordSink> CsvSink(std::ostream& out, char delimiter, TOutputEncoding encoding);

using TSinkFactory = std::function<std::unique_ptr<TRecordSink>(const TInputForm&)>;

struct TScheduleOptions {
  std::string decimalSymbol = ".";
  std::optional<char> delimiter;         // detected when not given
  std::optional<TEncoding> encoding;     // detected when not given
  float limit = DropLimitPercent;
  bool smallestSizes = true;
  bool longestRuns = true;
  // Called now and then with the number of rows done so far.
  std::function<void(long long rows)> progress;
};

struct TScheduleSummary {
  long long rows = 0;
  long long rowsWithErrors = 0;
};

class TScheduleFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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
