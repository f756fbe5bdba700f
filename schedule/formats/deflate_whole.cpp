// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/deflate_whole.h"

#include <array>

#include "schedule/formats/deflate.h"

namespace vd::schedule {
namespace {

// Built at compile time: entry n is n shifted right eight times, XORing in the polynomial whenever
// a set bit falls off the bottom.
constexpr std::array<std::uint32_t, 256> CrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[n] = c;
  }
  return table;
}();

}  // namespace

std::string Inflate(std::string_view raw, std::size_t limit) {
  return WholeStream(false, raw, limit);
}

std::string Deflate(std::string_view data) {
  return WholeStream(true, data, 0);
}

std::uint32_t Crc32(std::string_view data, std::uint32_t crc) {
  // The value is inverted on entry and exit, so passing the last result back continues over joined
  // data, and 0 starts afresh.
  std::uint32_t c = ~crc;
  for (const char byte : data)
    c = CrcTable[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
  return ~c;
}

}  // namespace vd::schedule
