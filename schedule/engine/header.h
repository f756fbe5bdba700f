// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the schedule library: how a header record names the columns, and a row's circuit as the
// header places its cells. Both the run and the calculation book read records by it.
//
//   ReadHeader({"回路", "Luminaire", "导线截面(mm²)", "length", "load_w", "cu_1ph", "note"})
//       position[Circuit] == 0, position[CrossSection] == 2, output[5] == 0 (cu_1ph),
//       unused == {"note"}, missing and twice empty
//   CircuitOf(header, row) takes each input's cell, an empty text where the row is too short.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/engine/circuit.h"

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
  Limit,
  Conductor,
  Phases
};

struct TColumnName {
  TColumn column;
  std::string_view english;
  std::string_view chinese;  // the window's caption where it has one
  bool required;
  std::array<std::string_view, 4> otherNames;
};

inline constexpr std::array<TColumnName, 14> InputColumns{{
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
    {TColumn::Conductor, "conductor", "导线材质", false, {"材质", "导线材料"}},
    {TColumn::Phases, "phases", "相数", false, {}},
}};

inline constexpr std::array<std::string_view, 17> OutputColumns{"cu_1ph",
                                                                "al_1ph",
                                                                "cu_3ph",
                                                                "al_3ph",
                                                                "cu_1ph_verdict",
                                                                "al_1ph_verdict",
                                                                "cu_3ph_verdict",
                                                                "al_3ph_verdict",
                                                                "cu_min_size_1ph",
                                                                "al_min_size_1ph",
                                                                "cu_min_size_3ph",
                                                                "al_min_size_3ph",
                                                                "cu_max_length_1ph",
                                                                "al_max_length_1ph",
                                                                "cu_max_length_3ph",
                                                                "al_max_length_3ph",
                                                                "error"};
// In a header in Chinese.
inline constexpr std::array<std::string_view, 17> OutputColumnsChinese{"铜芯单相压降",
                                                                       "铝芯单相压降",
                                                                       "铜芯三相压降",
                                                                       "铝芯三相压降",
                                                                       "铜芯单相判定",
                                                                       "铝芯单相判定",
                                                                       "铜芯三相判定",
                                                                       "铝芯三相判定",
                                                                       "铜芯单相最小截面",
                                                                       "铝芯单相最小截面",
                                                                       "铜芯三相最小截面",
                                                                       "铝芯三相最小截面",
                                                                       "铜芯单相最长线路",
                                                                       "铝芯单相最长线路",
                                                                       "铜芯三相最长线路",
                                                                       "铝芯三相最长线路",
                                                                       "错误"};
static_assert(OutputColumns[ResultColumn(TResultKind::Verdict, 0)] == "cu_1ph_verdict" &&
              OutputColumns[ResultColumn(TResultKind::LongestRun, 3)] == "al_max_length_3ph" &&
              OutputColumns[ErrorColumn] == "error" && ErrorColumn + 1 == OutputColumns.size());

// The results of the row's own case, written before the OutputColumns when the header has both
// the conductor and the phases columns; their columns follow ErrorColumn.
inline constexpr std::array<std::string_view, 4> OwnCaseColumns{"case_drop", "case_verdict",
                                                                "case_min_size", "case_max_length"};
inline constexpr std::array<std::string_view, 4> OwnCaseColumnsChinese{
    "本回路压降", "本回路判定", "本回路最小截面", "本回路最长线路"};
inline constexpr std::size_t ResultColumns = OutputColumns.size() + OwnCaseColumns.size();
static_assert(OwnCaseColumn(TResultKind::LongestRun) + 1 == ResultColumns);

// A result column's name: ResultName(ErrorColumn, TNames::Chinese) == "错误".
std::string_view ResultName(std::size_t column, TNames names);

// Where each column of the header goes: an input of the calculation, one of the program's own
// outputs, or neither (echoed).
struct THeader {
  // For each column, the result column it names (one of ResultColumns), if it names one.
  std::vector<std::optional<std::size_t>> output;
  std::array<std::optional<std::size_t>, InputColumns.size()> position;
  std::array<bool, ResultColumns> outputPresent{};
  std::vector<std::string> unused;
  std::vector<std::string> missing;
  std::vector<std::string> twice;

  // Whether the row's own case has its columns, and so its result columns.
  bool HasOwnCase() const {
    return position[static_cast<std::size_t>(TColumn::Conductor)] &&
           position[static_cast<std::size_t>(TColumn::Phases)];
  }
  // Whether the header is in Chinese: most of the required columns are named in Chinese.
  bool chinese = false;

  int RequiredFound() const {
    int found = 0;
    for (std::size_t c = 0; c < InputColumns.size(); ++c) {
      found += InputColumns[c].required && position[c] ? 1 : 0;
    }
    return found;
  }

  // Where the header holds one of the OutputColumns, such as "error".
  std::optional<std::size_t> ColumnOf(std::string_view outputName) const {
    for (std::size_t k = 0; k < output.size(); ++k) {
      if (output[k] && ResultName(*output[k], TNames::English) == outputName) return k;
    }
    return std::nullopt;
  }
};

THeader ReadHeader(const std::vector<std::string>& names);

// The texts point into `fields`.
TCircuit CircuitOf(const THeader& header, const std::vector<std::string>& fields);

}  // namespace vd::schedule
