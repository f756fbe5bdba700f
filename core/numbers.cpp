// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"

#include <string>
#include <utility>

#include "core/decimal_to_extended.h"
#include "core/failures.h"

namespace vd {
namespace {

// True only for the ASCII digits '0' to '9'. Other digit characters and bytes of multi-byte UTF-8
// characters never count.
bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// Returns -1 for any character that is not a hexadecimal digit. TakeHexDigits stops at that point,
// so TryReadInteger only sees values 0 to 15 when it builds the pattern.
int HexValue(char ch) {
  if (IsDigit(ch)) return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// A read position that only moves forward. Each Take consumes input only when it matches and
// otherwise leaves the position unchanged, so callers can try alternatives one after another, as
// TryReadInteger does with its hexadecimal prefixes.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ == text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Take(char ch) {
    if (AtEnd() || text_[pos_] != ch) return false;
    ++pos_;
    return true;
  }
  // An empty word never matches, so an empty decimal symbol consumes nothing. At the end of the
  // text, substr returns an empty view and does not throw, because pos_ never exceeds the size.
  bool Take(std::string_view word) {
    if (word.empty() || text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  void SkipSpaces() {
    while (Take(' ')) {
    }
  }
  std::string_view TakeDigits() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsDigit(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  std::string_view TakeHexDigits() {
    const std::size_t start = pos_;
    while (!AtEnd() && HexValue(text_[pos_]) >= 0) ++pos_;
    return text_.substr(start, pos_ - start);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Returns an empty view for "", "0" or "000", so zero has no significant digits. For example,
// "007" becomes "7". Callers use the result for their digit-count limits.
std::string_view WithoutLeadingZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
}

// The value is digits * 10^exponent. For example, "12.5e1" gives digits "125" and exponent 1 - 1 =
// 0, which is 125. The digits may be empty, as for ".", and then the value is zero.
struct TDecimal {
  bool negative;
  std::string digits;  // whole and fraction digits together
  std::int64_t exponent;
};

// The number's parts, or nothing when the text is not a number.
std::optional<TDecimal> ParseDecimal(std::string_view text, std::string_view symbol) {
  Cursor in(text);
  in.SkipSpaces();
  const bool negative = in.Take('-');
  if (!negative) in.Take('+');
  const std::string_view whole = in.TakeDigits();
  const bool hasSymbol = in.Take(symbol);
  const std::string_view fraction = hasSymbol ? in.TakeDigits() : std::string_view{};
  // Rejects a text with no mantissa at all, such as "", "-" or "e5". A lone symbol still passes.
  if (whole.empty() && fraction.empty() && !hasSymbol) return std::nullopt;

  std::int64_t exponent = 0;
  if (in.Take('e') || in.Take('E')) {
    const bool negativeExponent = in.Take('-');
    if (!negativeExponent) in.Take('+');
    const std::string_view digits = WithoutLeadingZeros(in.TakeDigits());
    // More than four significant digits means at least 10000, so the text is rejected before
    // accumulating could overflow. Leading zeros do not count, so "1e00005" reads as 5.
    if (digits.size() > 4) return std::nullopt;
    for (char ch : digits) exponent = exponent * 10 + (ch - '0');
    if (exponent > 4999) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  in.SkipSpaces();
  // Anything left over ends the read. For example, "0,85" read with "." stops at ',' and fails
  // here.
  if (!in.AtEnd()) return std::nullopt;
  std::string digits(whole);
  digits += fraction;
  // Each fraction digit lowers the exponent by one. For example, "0.85" gives digits "085" and
  // exponent 0 - 2 = -2.
  return TDecimal{negative, std::move(digits),
                  exponent - static_cast<std::int64_t>(fraction.size())};
}

}  // namespace

TExtended ReadDecimal(std::string_view text, std::string_view decimalSymbol) {
  const std::optional<TDecimal> decimal = ParseDecimal(text, decimalSymbol);
  if (!decimal) throw EConvertError::NotAFloat(text);
  // Beyond the extended range the text is no number at all; below it, zero or a denormal.
  const std::optional<TExtendedBits> bits =
      NearestExtended(decimal->negative, decimal->digits, decimal->exponent);
  if (!bits) throw EConvertError::NotAFloat(text);
  return ExtendedFromBits(*bits);
}

// A sign cannot come before a hexadecimal prefix. "-$10" takes '-', then finds no decimal digits
// at "$", and fails.
std::optional<std::int32_t> TryReadInteger(std::string_view text) {
  Cursor in(text);
  in.SkipSpaces();
  if (in.Take('$') || in.Take("0x") || in.Take("0X") || in.Take('x') || in.Take('X')) {
    const std::string_view digits = in.TakeHexDigits();
    const std::string_view significant = WithoutLeadingZeros(digits);
    // Eight hexadecimal digits fill 32 bits. For example, "$FFFFFFFF" builds 0xFFFFFFFF, which is
    // cast to -1.
    if (digits.empty() || significant.size() > 8 || !in.AtEnd()) return std::nullopt;
    std::uint32_t pattern = 0;
    for (char ch : significant) pattern = pattern * 16 + static_cast<std::uint32_t>(HexValue(ch));
    return static_cast<std::int32_t>(pattern);
  }
  const bool negative = in.Take('-');
  if (!negative) in.Take('+');
  const std::string_view digits = in.TakeDigits();
  const std::string_view significant = WithoutLeadingZeros(digits);
  // Ten significant digits are at most 9999999999, which fits int64, so the range check below
  // decides. "-2147483648" is accepted and "2147483648" is not.
  if (digits.empty() || significant.size() > 10 || !in.AtEnd()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char ch : significant) magnitude = magnitude * 10 + (ch - '0');
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

float ReadSingle(std::string_view text, std::string_view decimalSymbol) {
  return RoundToSingle(ReadDecimal(text, decimalSymbol));
}

// Every '.' is replaced by the whole symbol, which may be several UTF-8 bytes. All other bytes are
// copied unchanged.
std::string WithDecimalSymbol(std::string_view tableText, std::string_view decimalSymbol) {
  std::string out;
  for (char ch : tableText) {
    if (ch == '.') {
      out += decimalSymbol;
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace vd
