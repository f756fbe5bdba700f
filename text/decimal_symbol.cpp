// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/decimal_symbol.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "text/utf.h"

namespace vd::text {
namespace {

// The zero of every run of ten decimal digits (Unicode category Nd).
constexpr std::array<char32_t, 62> DigitZeros{
    0x0030,  0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,
    0x0BE6,  0x0C66,  0x0CE6,  0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,
    0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,
    0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,
    0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450,
    0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0,
    0x16A60, 0x16AC0, 0x16B50, 0x1E140, 0x1E2F0, 0x1E950, 0x1FBF0, 0x1D7CE};

// Blanks, controls, format characters, surrogates and private use, as closed ranges.
constexpr std::array<std::pair<char32_t, char32_t>, 27> Unusable{{
    {0x0000, 0x0020},    {0x007F, 0x00A0},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
    {0x061C, 0x061C},    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x1680, 0x1680},
    {0x180E, 0x180E},    {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x206F},
    {0x3000, 0x3000},    {0xD800, 0xF8FF},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD},  {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A},  {0x1D7CE, 0x1D7FF}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
    {0xF0000, 0x10FFFF}, {'+', '+'},         {'-', '-'},
}};

// True when the code lies in any run of ten that starts at a listed zero; for example, 0x0663 is
// 0x0660 + 3, so it counts as a digit.
bool IsDigit(char32_t code) {
  return std::any_of(DigitZeros.begin(), DigitZeros.end(),
                     [code](char32_t zero) { return code >= zero && code < zero + 10; });
}

// Rejects digits, the exponent letters e and E, and every code inside an Unusable range, which
// lists '+' and '-' as single-character ranges, so a decimal symbol is never a character that
// number text such as "1e-3" can already hold.
bool CannotSeparate(char32_t code) {
  return IsDigit(code) || code == 'e' || code == 'E' ||
         std::any_of(Unusable.begin(), Unusable.end(), [code](const auto& range) {
           return code >= range.first && code <= range.second;
         });
}

}  // namespace

// Only the first character of the locale's point is judged and kept; any later characters are
// ignored.
std::string DecimalSymbolFrom(std::u32string_view localeDecimalPoint) {
  // Falls back to "." when the point is empty, is rejected above, or lies past 0x10FFFF, outside
  // Unicode; so U+0030 gives "." while ',' gives ",".
  if (localeDecimalPoint.empty() || CannotSeparate(localeDecimalPoint.front()) ||
      localeDecimalPoint.front() > 0x10FFFF) {
    return ".";
  }
  return EncodeUtf8(localeDecimalPoint.front());
}

// True only when the symbol is exactly one character that DecimalSymbolFrom keeps unchanged: ","
// passes, but "e" fails, because it maps to ".".
bool IsDecimalSymbol(std::string_view symbol) {
  const std::optional<char32_t> code = SingleCharacter(symbol);
  return code && DecimalSymbolFrom(std::u32string(1, *code)) == symbol;
}

}  // namespace vd::text
