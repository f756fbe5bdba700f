// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/decimal_to_extended.h"

#include <algorithm>
#include <vector>

#include "core/contract.h"

namespace vd {
namespace {

// An unsigned integer of any size, 64 bits a limb, least significant first, no zero limb on top.
class TBigUnsigned {
 public:
  explicit TBigUnsigned(std::uint64_t value) {
    if (value != 0) limbs_.push_back(value);
  }

  bool IsZero() const { return limbs_.empty(); }

  int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(64 * limbs_.size()) - std::countl_zero(limbs_.back());
  }

  // *this = *this * factor + addend
  void MulAdd(std::uint64_t factor, std::uint64_t addend) {
    std::uint64_t carry = addend;
    for (std::uint64_t& limb : limbs_) {
      const TUint128 p = Add(Mul64(limb, factor), {0, carry});
      limb = p.lo;
      carry = p.hi;
    }
    if (carry != 0) limbs_.push_back(carry);
  }

  void MulPow5(std::int64_t n) {
    constexpr std::uint64_t pow5to27 = 7450580596923828125u;  // the largest power of 5 in a limb
    for (; n >= 27; n -= 27) MulAdd(pow5to27, 0);
    std::uint64_t rest = 1;
    for (; n > 0; --n) rest *= 5;
    MulAdd(rest, 0);
  }

  void ShiftLeft(int bits) {
    if (limbs_.empty() || bits == 0) return;
    const int whole = bits / 64, part = bits % 64;
    if (part != 0) {
      std::uint64_t carry = 0;
      for (std::uint64_t& limb : limbs_) {
        const std::uint64_t next = limb >> (64 - part);
        limb = (limb << part) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), static_cast<std::size_t>(whole), 0);
  }

  void HalveExactly() {  // the lowest bit must be 0
    VD_EXPECTS(limbs_.empty() || (limbs_.front() & 1) == 0);
    std::uint64_t carry = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint64_t next = limbs_[i] << 63;
      limbs_[i] = (limbs_[i] >> 1) | carry;
      carry = next;
    }
    Trim();
  }

  // Assumes *this >= other.
  void Subtract(const TBigUnsigned& other) {
    VD_EXPECTS(*this >= other);
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t b = i < other.limbs_.size() ? other.limbs_[i] : 0;
      const std::uint64_t d = limbs_[i] - b;
      const std::uint64_t next = (limbs_[i] < b || d < borrow) ? 1 : 0;
      limbs_[i] = d - borrow;
      borrow = next;
    }
    Trim();
  }

  friend bool operator>=(const TBigUnsigned& a, const TBigUnsigned& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() > b.limbs_.size();
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] > b.limbs_[i];
    }
    return true;
  }

  // The 128 bits from bit `start` up, and whether any bit below them is set.
  TUint128 BitsFrom(int start, bool& below) const {
    const std::size_t word = static_cast<std::size_t>(start / 64);
    const int part = start % 64;
    below = part != 0 && (Limb(word) << (64 - part)) != 0;
    for (std::size_t i = 0; i < word && !below; ++i) below = limbs_[i] != 0;
    const auto window = [&](std::size_t i) {
      return part == 0 ? Limb(i) : (Limb(i) >> part) | (Limb(i + 1) << (64 - part));
    };
    return {window(word + 1), window(word)};
  }

 private:
  std::uint64_t Limb(std::size_t i) const { return i < limbs_.size() ? limbs_[i] : 0; }
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<std::uint64_t> limbs_;
};

TBigUnsigned FromDigits(std::string_view digits) {
  TBigUnsigned x(0);
  std::size_t chunk = digits.size() % 19;
  if (chunk == 0) chunk = 19;
  for (std::size_t pos = 0; pos < digits.size(); pos += chunk, chunk = 19) {
    std::uint64_t value = 0, scale = 1;
    for (char ch : digits.substr(pos, chunk)) {
      value = value * 10 + static_cast<std::uint64_t>(ch - '0');
      scale *= 10;
    }
    x.MulAdd(scale, value);
  }
  return x;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// The short texts of the fields: digits and 5^|scale| both fit 64 bits, so one rounded
// multiplication or division of the software type is exact to the last bit, and the power of two
// that is left (far from both ends of the range) changes only the exponent.
TExtendedBits Nearest(bool negative, std::string_view digits, std::int64_t scale) {
  std::uint64_t value = 0, power = 1;
  for (char ch : digits) value = value * 10 + static_cast<std::uint64_t>(ch - '0');
  for (std::int64_t i = 0; i < (scale < 0 ? -scale : scale); ++i) power *= 5;
  const auto exact = [](std::uint64_t n) {
    return TSoftExtended::FromBits(*RoundToExtended(false, {0, n}, 0, false));
  };
  TExtendedBits bits =
      (scale >= 0 ? exact(value) * exact(power) : exact(value) / exact(power)).Bits();
  bits.exponent = static_cast<std::uint16_t>(bits.exponent + scale);
  bits.negative = negative;
  return bits;
}

}  // namespace

std::optional<TExtendedBits> NearestExtended(bool negative, std::string_view digits,
                                             std::int64_t exponent) {
  VD_EXPECTS(digits.find_first_not_of("0123456789") == std::string_view::npos);
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return TExtendedBits{negative, 0, 0};
  const std::size_t last = digits.find_last_not_of('0');
  exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
  digits = digits.substr(first, last + 1 - first);
  const auto count = static_cast<std::int64_t>(digits.size());

  // 10^(magnitude - 1) <= value < 10^magnitude. The largest finite value is about 1.19e4932,
  // half the smallest denormal, 2^-16446, about 1.8e-4951.
  const std::int64_t magnitude = count + exponent;
  if (magnitude > 4933) return std::nullopt;
  if (magnitude <= -4951) return TExtendedBits{negative, 0, 0};

  // Every representable value and every midpoint the value can round between is a multiple of
  // 2^low (a lower bound of the binade less 65 bits, or the denormals' half step), so a multiple
  // of 10^min(low, 0). Digits below that place cannot move the value across one of them: they
  // only tell whether it lies above the shorter number.
  const std::int64_t lowerLog2 = FloorDiv((magnitude - 1) * 3321928, 1000000) - 2;
  const std::int64_t low = std::max<std::int64_t>(lowerLog2 - 65, -16446);
  const std::int64_t kept = std::min(count, magnitude - std::min<std::int64_t>(low, 0));
  bool sticky = kept < count;
  const std::int64_t scale = magnitude - kept;  // value = x * 10^scale, x * 5^scale * 2^scale

  if (!sticky && count <= 19 && scale >= -27 && scale <= 27)
    return Nearest(negative, digits, scale);
  TBigUnsigned x = FromDigits(digits.substr(0, static_cast<std::size_t>(kept)));
  if (scale >= 0) {
    x.MulPow5(scale);
    const int start = std::max(x.BitLength() - 128, 0);
    bool below = false;
    const TUint128 top = x.BitsFrom(start, below);
    return RoundToExtended(negative, top, static_cast<int>(scale) + start, sticky || below);
  }

  // value = x / 5^-scale * 2^scale: a quotient of 67 to 69 bits and its remainder.
  TBigUnsigned divisor(1);
  divisor.MulPow5(-scale);
  const int shift = divisor.BitLength() - x.BitLength() + 67;
  if (shift >= 0) {
    x.ShiftLeft(shift);
  } else {
    divisor.ShiftLeft(-shift);
  }
  divisor.ShiftLeft(68);
  TUint128 quotient;
  for (int bit = 68; bit >= 0; --bit) {
    if (x >= divisor) {
      x.Subtract(divisor);
      quotient = Add(quotient, ShiftLeft({0, 1}, bit));
    }
    if (bit > 0) divisor.HalveExactly();
  }
  sticky = sticky || !x.IsZero();
  return RoundToExtended(negative, quotient, static_cast<int>(scale) - shift, sticky);
}

}  // namespace vd
