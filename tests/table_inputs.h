// SPDX-License-Identifier: GPL-3.0-or-later
// A calculation's input as the window reads it from the tables' rows, for the core's tests and
// benchmarks.
//
//   FromTables(0, 1, 100, 1000)   // high-pressure sodium lamp on 2.5 mm², 100 m, 1000 W
#pragma once

#include <cstdint>

#include "core/numbers.h"
#include "core/tables.h"
#include "core/voltage_drop.h"

namespace vd {

inline TDropInput FromTables(int luminaire, int conductor, std::int32_t L, std::int32_t P) {
  const TLuminaireType lamp = LuminaireTypeAt(luminaire).value();
  const TConductorSize size = ConductorSizeAt(conductor).value();
  return TDropInput{.c = ReadSingle(lamp.powerFactor, "."),
                    .K = ReadSingle(lamp.lossCoefficient, "."),
                    .cuR = ReadSingle(size.cuR, "."),
                    .cuX = ReadSingle(size.cuX, "."),
                    .alR = ReadSingle(size.alR, "."),
                    .alX = ReadSingle(size.alX, "."),
                    .L = L,
                    .P = P};
}

}  // namespace vd
