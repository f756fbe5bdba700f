// SPDX-License-Identifier: GPL-3.0-or-later
// A whole schedule streamed from CSV to CSV, one record in memory at a time.
//
// The header names the columns (InputColumns, English or Chinese, without regard to case or
// surrounding blanks); luminaire, cross_section, length_m and load_w are required, the others
// optional, and columns of other names are echoed. Every row is written, in order, with the
// OutputColumns after its own; a column of the header that already bears one of those names
// (a schedule computed before) gets the new value in its place. Blank lines are skipped.
//
// A row that cannot be computed keeps its texts and says why in `error`; each such row is also
// reported on `log` as "line N: ...", N the line where the row starts:
//   the window's own stop or failure       error "线路长度未知！", "Floating point overflow."
//   a luminaire or cross-section missing   error "数据不足: cross_section"
//   a name in no table, a malformed row    error "line 7: unknown luminaire '荧光灯'",
//                                          "line 9: 5 fields where the header has 6"
//   a required column missing              every row: "line 1: no column load_w (计算负荷)"
// A stream with no header at all throws TScheduleFailure.
#pragma once

#include <array>
#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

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
  Load
};

struct TColumnName {
  TColumn column;
  std::string_view english;
  std::string_view chinese;
  bool required;
};

inline constexpr std::array<TColumnName, 11> InputColumns{{
    {TColumn::Circuit, "circuit", "回路", false},
    {TColumn::Luminaire, "luminaire", "灯具类型", true},
    {TColumn::PowerFactor, "power_factor", "功率因素", false},
    {TColumn::LossCoefficient, "loss_coefficient", "损耗系数", false},
    {TColumn::CrossSection, "cross_section", "导线截面", true},
    {TColumn::CuR, "cu_r", "铜线电阻", false},
    {TColumn::CuX, "cu_x", "铜线电抗", false},
    {TColumn::AlR, "al_r", "铝线电阻", false},
    {TColumn::AlX, "al_x", "铝线电抗", false},
    {TColumn::Length, "length_m", "线路长度", true},
    {TColumn::Load, "load_w", "计算负荷", true},
}};

inline constexpr std::array<std::string_view, 13> OutputColumns{
    "cu_1ph",          "al_1ph",          "cu_3ph",          "al_3ph",
    "cu_1ph_verdict",  "al_1ph_verdict",  "cu_3ph_verdict",  "al_3ph_verdict",
    "cu_min_size_1ph", "al_min_size_1ph", "cu_min_size_3ph", "al_min_size_3ph",
    "error"};

struct TScheduleOptions {
  std::string decimalSymbol = ".";
  char delimiter = ',';
  bool smallestSizes = true;
  // Called now and then with the number of rows done so far.
  std::function<void(long long rows)> progress;
};

struct TScheduleSummary {
  long long rows = 0;
  long long rowsWithErrors = 0;
  bool headerProblem = false;
};

class TScheduleFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TScheduleSummary RunSchedule(std::istream& in, std::ostream& out, std::ostream& log,
                             const TScheduleOptions& options);

}  // namespace vd::schedule
