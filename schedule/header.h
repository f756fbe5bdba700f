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

#include "schedule/circuit.h"
#include "schedule/schedule.h"

namespace vd::schedule {

// Where each column of the header goes: an input of the calculation, one of the program's own
// outputs, or neither (echoed).
struct THeader {
  std::vector<std::optional<std::size_t>> output;
  std::array<std::optional<std::size_t>, InputColumns.size()> position;
  std::array<bool, OutputColumns.size()> outputPresent{};
  std::vector<std::string> unused;
  std::vector<std::string> missing;
  std::vector<std::string> twice;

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
      if (output[k] && OutputColumns[*output[k]] == outputName) return k;
    }
    return std::nullopt;
  }
};

THeader ReadHeader(const std::vector<std::string>& names);

// The texts point into `fields`.
TCircuit CircuitOf(const THeader& header, const std::vector<std::string>& fields);

}  // namespace vd::schedule
