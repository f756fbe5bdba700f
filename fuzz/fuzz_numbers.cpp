// Properties of the readers and the result text, checked against simple references:
// - ReadDecimal accepts a text exactly when a plain pattern match, the exponent limit and the
//   extended range allow it, and then gives what glibc's correctly rounded strtold gives;
// - TryReadInteger agrees with a pattern match and strtoll;
// - FormatDropPercent of the value read, rounded to single, reads back within 0.005 of it.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "core/failures.h"
#include "core/format_drop.h"
#include "core/numbers.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, text.c_str());
  std::abort();
}

std::optional<long double> ReferenceDecimal(const std::string& text) {
  static const std::regex pattern(R"(^ *([+-]?)([0-9]*)(\.?)([0-9]*)(?:[eE]([+-]?)([0-9]*))? *$)");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) return std::nullopt;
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
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;

  std::optional<long double> value;
  try {
    value = vd::ReadDecimal(text, ".");
  } catch (const vd::EConvertError&) {
  }
  const std::optional<long double> expected = ReferenceDecimal(text);
  if (value.has_value() != expected.has_value()) Fail("ReadDecimal acceptance differs", text);
  if (value && *value != *expected) Fail("ReadDecimal value differs", text);

  if (vd::TryReadInteger(text) != ReferenceInteger(text)) Fail("TryReadInteger differs", text);

  if (value) {
    try {
      const float single = vd::RoundToSingle(*value);
      std::string shown = vd::FormatDropPercent(single, ".");
      if (shown.empty() || shown.back() != '%') Fail("no percent sign", text);
      shown.pop_back();
      const long double back = std::strtold(shown.c_str(), nullptr);
      const long double tolerance = 0.005L + std::fabs(single) * 1e-17L;
      if (std::fabs(back - single) > tolerance) Fail("FormatDropPercent strays", text);
    } catch (const vd::EOverflow&) {
      if (std::fabs(*value) < 0x1.ffffffp+127L) Fail("overflow below the limit", text);
    }
  }
  return 0;
}
