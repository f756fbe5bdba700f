// SPDX-License-Identifier: GPL-3.0-or-later
// Properties of the readers and the result text, checked against simple references:
// - ReadDecimal accepts a text exactly when a plain pattern match, the exponent limit and the
//   extended range allow it, and then gives what glibc's correctly rounded strtold gives (the
//   x87 format: this target is built for x86-64);
// - TryReadInteger agrees with a pattern match and strtoll;
// - the value read, rounded to single, is finite, and FormatDropPercent of it reads back within
//   0.005 of it.
// The first byte chooses the decimal symbol, "." or ",", so both are explored; the rest is the
// text.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "core/extended.h"
#include "core/failures.h"
#include "core/format_drop.h"
#include "core/numbers.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, text.c_str());
  std::abort();
}

std::optional<long double> ReferenceDecimal(const std::string& text, char symbol) {
  static const std::regex point(R"(^ *([+-]?)([0-9]*)(\.?)([0-9]*)(?:[eE]([+-]?)([0-9]*))? *$)");
  static const std::regex comma(R"(^ *([+-]?)([0-9]*)(,?)([0-9]*)(?:[eE]([+-]?)([0-9]*))? *$)");
  std::smatch m;
  if (!std::regex_match(text, m, symbol == ',' ? comma : point)) return std::nullopt;
  if (m[2].length() == 0 && m[3].length() == 0 && m[4].length() == 0) return std::nullopt;
  const std::string exponent = m[6].str();
  const std::size_t first = exponent.find_first_not_of('0');
  if (first != std::string::npos && (exponent.size() - first > 4 || std::stoi(exponent) > 4999)) {
    return std::nullopt;
  }
  std::string number = m[1].str() + (m[2].length() ? m[2].str() : "0") + "." + m[4].str() + "0";
  if (!exponent.empty()) number += "e" + m[5].str() + exponent;
  const long double value = std::strtold(number.c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> ReferenceInteger(const std::string& text) {
  static const std::regex decimal(R"(^ *[+-]?[0-9]+$)");
  static const std::regex hex(R"(^ *(\$|0x|0X|x|X)0*([0-9a-fA-F]{1,8})$)");
  std::smatch m;
  if (std::regex_match(text, m, hex)) {
    return static_cast<std::int32_t>(std::strtoul(m[2].str().c_str(), nullptr, 16));
  }
  if (!std::regex_match(text, decimal)) return std::nullopt;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char symbol = (data[0] & 1) ? ',' : '.';
  const std::string decimalSymbol(1, symbol);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (text.find('\0') != std::string::npos) return 0;

  std::optional<vd::TExtended> value;
  try {
    value = vd::ReadDecimal(text, decimalSymbol);
  } catch (const vd::EConvertError&) {
  }
  const std::optional<long double> expected = ReferenceDecimal(text, symbol);
  if (value.has_value() != expected.has_value()) Fail("ReadDecimal acceptance differs", text);
  if (value && vd::ExtendedBitsOf(*value) != vd::X87Bits(*expected)) {
    Fail("ReadDecimal value differs", text);
  }

  if (vd::TryReadInteger(text) != ReferenceInteger(text)) Fail("TryReadInteger differs", text);

  if (value) {
    try {
      const float single = vd::RoundToSingle(*value);
      if (!std::isfinite(single)) Fail("rounded to a value that is not finite", text);
      std::string shown = vd::FormatDropPercent(single, decimalSymbol);
      if (shown.empty() || shown.back() != '%') Fail("no percent sign", text);
      shown.pop_back();
      if (symbol == ',') {
        if (shown.find('.') != std::string::npos) Fail("a point where the comma belongs", text);
        std::replace(shown.begin(), shown.end(), ',', '.');
      }
      const long double back = std::strtold(shown.c_str(), nullptr);
      const long double tolerance = 0.005L + std::fabs(single) * 1e-17L;
      if (std::fabs(back - single) > tolerance) Fail("FormatDropPercent strays", text);
    } catch (const vd::EOverflow&) {
      if (std::fabs(*expected) < 0x1.ffffffp+127L) Fail("overflow below the limit", text);
    }
  }
  return 0;
}
