// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables.h"

#include <cstddef>

namespace vd {
namespace {

// Negative positions are rejected before the cast, so -1 cannot wrap to a huge index. The row
// returned holds views of static literals.
template <class Row, std::size_t N>
std::optional<Row> RowAt(const std::array<Row, N>& table, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= N) return std::nullopt;
  return table[static_cast<std::size_t>(position)];
}

}  // namespace

std::optional<TLuminaireType> LuminaireTypeAt(int position) {
  return RowAt(LuminaireTypes, position);
}

std::optional<TConductorSize> ConductorSizeAt(int position) {
  return RowAt(ConductorSizes, position);
}

}  // namespace vd
