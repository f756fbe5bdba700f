// SPDX-License-Identifier: GPL-3.0-or-later
// The calculation book: one printable sheet per circuit, in Chinese, for a reviewer to check by
// hand. A sheet opens with the office's title block (TTitleBlock) and, where it is computed, its
// 计算依据: where the limit came from (the row's own column by the header's name, else the
// options' limitSource) and the office's basis text under it, its lines kept. Then the row's
// inputs as written, the values the calculation used and where R and X came from (the program's
// table or the row), the line constants, the formula with the circuit's numbers put in for each
// of the four cases with the result as the schedule shows it, the verdicts against the limit,
// the smallest cross-sections and longest runs, and a chart of the drop against the length. Where
// the row gives its own case (TCircuitResult::ownCase), that case comes first in the
// substitutions and the results, marked "（本回路采用）", the other three after it in their order.
// The chart's percents reach a little past the limit and at most four times it, so that the
// limit's line stays clear of the axis and of the frame's top; the curves are cut at the plot's
// edge and clipped to it (a clipPath whose id, "vd-plot-<line>", is the sheet's own), and each
// case's drop at the circuit's length is written beside it ("3.49%"). A row the calculation refuses
// gets its title block, its inputs and the error.
//
// The sheet is an HTML fragment, <section class="vd-sheet">…</section>, that is also well-formed
// XML: every text of the row is escaped as TXmlEscaping::Html (schedule/formats/markup.h) does
// it: & < > " ' as character references, control characters other than tab and line breaks as
// U+FFFD, line breaks as references so that a text is one line, NUL as "<NUL>", bytes that are
// not UTF-8 as U+FFFD.
// The classes are styled by desktop/web/book.css.
//
//   CircuitSheet({"circuit", "luminaire", "cross_section", "length_m", "load_w"},
//                {"WL1", "高压钠灯", "2.5", "100", "1000"}, 2, {})
//       a sheet for WL1 (第 2 行) with, for copper on a single-phase line,
//       "ΔU% = (√(1 − 0.44²) · 0.102 + 8.2432 · 0.44) · 200 · 1000 · 1 · 100 ÷ (48400000 · 0.44)
//        = 3.49%"
//   the same with length_m "12.5": inputs and "线路长度未知！", no formula, no chart
//   with {.limitSource = TLimitSource::CommandLine}: "计算依据：允许压降 5%，取命令行参数 --limit
//       所给，全表统一。"; with a limit_pct of "3": "取本行“limit_pct”一栏所填。"
//   with the columns conductor and phases, "铝" and "3": first of the substitutions
//       "铝线 · 三相（本回路采用）：ΔU% = … = 0.97%"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/voltage_drop.h"

namespace vd::schedule {

// The block at the head of every sheet, as the office fills it in, each field trimmed and escaped;
// an empty field prints as a blank to be filled in by hand, and each name of 计算, 校对 and 审核
// has a line to sign on beside it. The page numbers ("第 1 页 共 5 页") are the stylesheet's.
struct TTitleBlock {
  std::string project;     // 工程名称
  std::string part;        // 子项
  std::string drawing;     // 图号
  std::string calculated;  // 计算
  std::string checked;     // 校对
  std::string approved;    // 审核
  std::string date;        // 日期, as written
};

// Where the limit for the whole schedule came from; a row's own limit_pct (允许压降) overrides it,
// and its sheet says so.
enum class TLimitSource { Default, Page, CommandLine };

struct TBookOptions {
  std::string decimalSymbol = ".";  // reads the row's numbers and writes every number shown
  float limit = DropLimitPercent;   // in percent
  TLimitSource limitSource = TLimitSource::Default;
  TTitleBlock title;
  std::string basis;  // the office's own 计算依据 (standards, handbooks), printed as written
};

// `header` is the schedule's header record and `fields` one row's record, as the schedule's sink
// receives them: the input columns by any of their names, and any result columns, which the
// sheet computes afresh; where the record's error column holds an error that the row's inputs do
// not make (a malformed row), the sheet shows that error. `line` is where the row starts in the
// file; a row without a circuit name is named by it ("第 7 行").
std::string CircuitSheet(const std::vector<std::string>& header,
                         const std::vector<std::string>& fields, long long line,
                         const TBookOptions& options);

// `value` rounded to the fewest significant digits whose text ReadSingle turns back into exactly
// `value` (the shortest text, as the core reads it); plain digits from 10^-7 to 10^21, else with
// an exponent.
//   ShortestSingle(0.1f, ".") == "0.1"   ShortestSingle(48400000.0f, ".") == "48400000"
//   ShortestSingle(8.2432f, ",") == "8,2432"   ShortestSingle(1e-10f, ".") == "1e-10"
std::string ShortestSingle(float value, std::string_view decimalSymbol);

}  // namespace vd::schedule
