// SPDX-License-Identifier: GPL-3.0-or-later
// std::bit_cast, or a copy of the bytes where the standard library lacks it (Emscripten 3.1.6
// ships libc++ 13).
//
//   BitCast<std::uint32_t>(1.0f) == 0x3F800000
#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

namespace vd {

template <class To, class From>
To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                std::is_trivially_copyable_v<From>);
#ifdef __cpp_lib_bit_cast
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

}  // namespace vd
