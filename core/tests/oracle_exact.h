// An exact reference for the element conversions, written with integer arithmetic only and
// apart from the engine: a float is taken apart into an integer significand and exponent,
// rounded from its remainder bits under each mode, and put together again bit by bit. Every
// result is a bit pattern, so the comparison with the engine is exact (signs of zeros and NaN
// payloads included).
#pragma once

#include <bit>
#include <cstdint>

#include "morlit/modes.h"

namespace exact_oracle {

// 128-bit integers: a GNU extension of GCC and Clang (clang-cl too) on 64-bit targets; MSVC has
// none, so the tests need one of those compilers.
#if !defined(__SIZEOF_INT128__)
#error "the exact oracle needs __int128: build the tests with GCC or Clang"
#endif
__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;
using morlit::OutOfRangeMode;
using morlit::RoundingMode;

// An IEEE 754 binary format.
struct Format {
  int width;         // bits of the pattern
  int precision;     // significand bits, the hidden one included
  int max_exponent;  // exponent of the largest finite value, and the bias

  constexpr int fraction_bits() const { return precision - 1; }
  constexpr int min_exponent() const { return 1 - max_exponent; }  // of the least normal value
  constexpr std::uint64_t sign_bit() const { return std::uint64_t{1} << (width - 1); }
  constexpr std::uint64_t all_ones_exponent() const {
    return ((std::uint64_t{1} << (width - precision)) - 1) << fraction_bits();
  }
  constexpr std::uint64_t fraction_mask() const {
    return (std::uint64_t{1} << fraction_bits()) - 1;
  }
  constexpr std::uint64_t largest_finite() const { return all_ones_exponent() - 1; }
  friend constexpr bool operator==(Format, Format) = default;
};

inline constexpr Format binary16{16, 11, 15};
inline constexpr Format binary32{32, 24, 127};
inline constexpr Format binary64{64, 53, 1023};

// A two's-complement or plain binary integer type.
struct IntegerType {
  int width;
  bool is_signed;

  constexpr i128 min() const { return is_signed ? -(i128{1} << (width - 1)) : 0; }
  constexpr i128 max() const { return (i128{1} << (width - (is_signed ? 1 : 0))) - 1; }
  constexpr std::uint64_t mask() const {
    return width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
  }
};

inline int bit_length(u128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  if (high != 0) return 64 + std::bit_width(high);
  return std::bit_width(static_cast<std::uint64_t>(v));
}

struct Decoded {
  enum class Class { Finite, Infinite, NaN };
  Class kind;
  bool negative;
  std::uint64_t significand;  // Finite: |value| = significand * 2^exponent (0 for a zero)
  int exponent;
  std::uint64_t fraction;  // the fraction field (a NaN's quiet bit and payload)
};

inline Decoded decode(std::uint64_t bits, Format f) {
  Decoded d{};
  d.negative = (bits & f.sign_bit()) != 0;
  d.fraction = bits & f.fraction_mask();
  const std::uint64_t biased = (bits & f.all_ones_exponent()) >> f.fraction_bits();
  const std::uint64_t all_ones = f.all_ones_exponent() >> f.fraction_bits();
  if (biased == all_ones) {
    d.kind = d.fraction == 0 ? Decoded::Class::Infinite : Decoded::Class::NaN;
    return d;
  }
  d.kind = Decoded::Class::Finite;
  if (biased == 0) {
    d.significand = d.fraction;
    d.exponent = f.min_exponent() - f.fraction_bits();
  } else {
    d.significand = d.fraction | (std::uint64_t{1} << f.fraction_bits());
    d.exponent = static_cast<int>(biased) - f.max_exponent - f.fraction_bits();
  }
  return d;
}

// m / 2^shift rounded to an integer under mode; negative says which way the value points.
// m < 2^126.
inline u128 round_shifted(u128 m, int shift, RoundingMode mode, bool negative) {
  if (shift <= 0) return m << -shift;
  u128 quotient = 0;
  bool nonzero = m != 0;
  int versus_half = -1;  // remainder compared with half a unit
  if (shift < 127) {
    quotient = m >> shift;
    const u128 remainder = m & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    nonzero = remainder != 0;
    versus_half = remainder < half ? -1 : (remainder == half ? 0 : 1);
  }
  bool up = false;
  switch (mode) {
    case RoundingMode::NearestEven:
      up = versus_half > 0 || (versus_half == 0 && (quotient & 1) != 0);
      break;
    case RoundingMode::NearestAway:
      up = versus_half >= 0;
      break;
    case RoundingMode::TowardsZero:
      up = false;
      break;
    case RoundingMode::TowardsPositive:
      up = nonzero && !negative;
      break;
    case RoundingMode::TowardsNegative:
      up = nonzero && negative;
      break;
  }
  return quotient + (up ? 1 : 0);
}

// The pattern of (-1)^negative * m * 2^e rounded into format f under mode: subnormals, and
// overflow as IEEE 754 defines it for each mode (an infinity, or the largest finite value
// when the mode points towards zero).
inline std::uint64_t encode(bool negative, u128 m, int e, Format f, RoundingMode mode) {
  const std::uint64_t sign = negative ? f.sign_bit() : 0;
  if (m == 0) return sign;
  const int p = f.precision;
  const int leading = e + bit_length(m) - 1;
  int quantum = (leading > f.min_exponent() ? leading : f.min_exponent()) - (p - 1);
  u128 rounded = round_shifted(m, quantum - e, mode, negative);
  if (rounded == (u128{1} << p)) {
    rounded >>= 1;
    ++quantum;
  }
  if (rounded == 0) return sign;
  const int top = quantum + bit_length(rounded) - 1;
  if (top > f.max_exponent) {
    bool to_infinity = true;
    if (mode == RoundingMode::TowardsZero) to_infinity = false;
    if (mode == RoundingMode::TowardsPositive) to_infinity = !negative;
    if (mode == RoundingMode::TowardsNegative) to_infinity = negative;
    return sign | (to_infinity ? f.all_ones_exponent() : f.largest_finite());
  }
  if (bit_length(rounded) == p) {
    const auto biased = static_cast<std::uint64_t>(top + f.max_exponent);
    const auto fraction = static_cast<std::uint64_t>(rounded) & f.fraction_mask();
    return sign | (biased << f.fraction_bits()) | fraction;
  }
  return sign | static_cast<std::uint64_t>(rounded);  // subnormal, quantum at its least
}

inline std::uint64_t encode_integer(i128 x, Format f, RoundingMode mode) {
  const bool negative = x < 0;
  return encode(negative, negative ? static_cast<u128>(-x) : static_cast<u128>(x), 0, f, mode);
}

inline std::uint64_t float64_bits_of_integer(i128 x) {
  return encode_integer(x, binary64, RoundingMode::NearestEven);
}

// A NaN in another format: same sign, the leading payload bits, quiet.
inline std::uint64_t convert_nan(const Decoded& d, Format from, Format to) {
  std::uint64_t fraction = d.fraction;
  if (to.fraction_bits() < from.fraction_bits()) {
    fraction >>= from.fraction_bits() - to.fraction_bits();
  } else {
    fraction <<= to.fraction_bits() - from.fraction_bits();
  }
  fraction |= std::uint64_t{1} << (to.fraction_bits() - 1);
  return (d.negative ? to.sign_bit() : 0) | to.all_ones_exponent() | fraction;
}

inline bool is_nan(std::uint64_t bits, Format f) {
  return decode(bits, f).kind == Decoded::Class::NaN;
}

// A pattern converted where that is exact: a finite value into the same or a wider format,
// an infinity or a NaN into any (a NaN made quiet, with its leading payload bits, when the
// format changes).
inline std::uint64_t convert_exactly(std::uint64_t bits, Format from, Format to) {
  if (from == to) return bits;
  const Decoded d = decode(bits, from);
  if (d.kind == Decoded::Class::NaN) return convert_nan(d, from, to);
  if (d.kind == Decoded::Class::Infinite) {
    return (d.negative ? to.sign_bit() : 0) | to.all_ones_exponent();
  }
  return encode(d.negative, d.significand, d.exponent, to, RoundingMode::NearestEven);
}

// The pattern of format f nearest to the float64 pattern v (ties to even).
inline std::uint64_t nearest_pattern(std::uint64_t v, Format f) {
  const Decoded d = decode(v, binary64);
  if (d.kind != Decoded::Class::Finite) return convert_exactly(v, binary64, f);
  return encode(d.negative, d.significand, d.exponent, f, RoundingMode::NearestEven);
}

// An integral value: |value| = significand * 2^exponent, exponent >= 0.
struct Integral {
  bool negative;
  u128 significand;
  int exponent;
};

inline Integral round_to_integral(const Decoded& d, RoundingMode mode) {
  if (d.exponent >= 0) return Integral{d.negative, d.significand, d.exponent};
  return Integral{d.negative, round_shifted(d.significand, -d.exponent, mode, d.negative), 0};
}

// -1, 0 or 1 as r is below, equal to or above bound.
inline int compare(const Integral& r, i128 bound) {
  if (r.significand != 0 && bit_length(r.significand) + r.exponent > 100) {
    return r.negative ? -1 : 1;  // far beyond every integer bound
  }
  i128 value = static_cast<i128>(r.significand << r.exponent);
  if (r.negative) value = -value;
  return value < bound ? -1 : (value == bound ? 0 : 1);
}

// r modulo 2^64, as the low bits of its two's-complement form.
inline std::uint64_t low_64_bits(const Integral& r) {
  const u128 magnitude = r.exponent >= 128 ? 0 : r.significand << r.exponent;
  const auto low = static_cast<std::uint64_t>(magnitude);
  return r.negative ? 0 - low : low;
}

inline std::uint64_t float64_bits_of(const Integral& r) {
  return encode(r.negative, r.significand, r.exponent, binary64, RoundingMode::NearestEven);
}

// What one unmapped element gives: the stored pattern, or the error with its float64 numbers.
struct Outcome {
  bool failed = false;
  std::uint64_t stored = 0;
  bool out_of_range = false;  // failed: OutOfRange, else NonFinite
  std::uint64_t value = 0;
  std::uint64_t min = 0;
  std::uint64_t max = 0;

  static Outcome store(std::uint64_t bits) { return Outcome{false, bits, false, 0, 0, 0}; }
  static Outcome non_finite(std::uint64_t value) { return Outcome{true, 0, false, value, 0, 0}; }
  static Outcome range_error(std::uint64_t value, std::uint64_t min, std::uint64_t max) {
    return Outcome{true, 0, true, value, min, max};
  }
};

// Integer to integer: in range exact; clamp saturates; wrap keeps the low bits; absent reports
// the value with the part of the target's range that the source can reach.
inline Outcome int_to_int(i128 x, IntegerType from, IntegerType to, OutOfRangeMode mode) {
  if (x >= to.min() && x <= to.max())
    return Outcome::store(static_cast<std::uint64_t>(x) & to.mask());
  switch (mode) {
    case OutOfRangeMode::Clamp:
      return Outcome::store(static_cast<std::uint64_t>(x < to.min() ? to.min() : to.max()) &
                            to.mask());
    case OutOfRangeMode::Wrap:
      return Outcome::store(static_cast<std::uint64_t>(x) & to.mask());
    case OutOfRangeMode::Absent:
      break;
  }
  const i128 lo = from.min() > to.min() ? from.min() : to.min();
  const i128 hi = from.max() < to.max() ? from.max() : to.max();
  return Outcome::range_error(float64_bits_of_integer(x), float64_bits_of_integer(lo),
                              float64_bits_of_integer(hi));
}

// Float to integer: NaN fails; exact rounding; exact range test against the true bounds.
inline Outcome float_to_int(std::uint64_t bits, Format from, IntegerType to, RoundingMode rounding,
                            OutOfRangeMode mode) {
  const Decoded d = decode(bits, from);
  if (d.kind == Decoded::Class::NaN)
    return Outcome::non_finite(convert_exactly(bits, from, binary64));
  const std::uint64_t clamped_min = static_cast<std::uint64_t>(to.min()) & to.mask();
  const std::uint64_t clamped_max = static_cast<std::uint64_t>(to.max()) & to.mask();
  if (d.kind == Decoded::Class::Infinite) {
    const std::uint64_t value = convert_exactly(bits, from, binary64);
    switch (mode) {
      case OutOfRangeMode::Clamp:
        return Outcome::store(d.negative ? clamped_min : clamped_max);
      case OutOfRangeMode::Wrap:
        return Outcome::non_finite(value);
      case OutOfRangeMode::Absent:
        break;
    }
    return Outcome::range_error(value, float64_bits_of_integer(to.min()),
                                float64_bits_of_integer(to.max()));
  }
  const Integral r = round_to_integral(d, rounding);
  const bool below = compare(r, to.min()) < 0;
  const bool above = compare(r, to.max()) > 0;
  if (!below && !above) return Outcome::store(low_64_bits(r) & to.mask());
  switch (mode) {
    case OutOfRangeMode::Clamp:
      return Outcome::store(below ? clamped_min : clamped_max);
    case OutOfRangeMode::Wrap:
      return Outcome::store(low_64_bits(r) & to.mask());
    case OutOfRangeMode::Absent:
      break;
  }
  return Outcome::range_error(float64_bits_of(r), float64_bits_of_integer(to.min()),
                              float64_bits_of_integer(to.max()));
}

// A rounded float result: stored, unless it overflowed to an infinity (the source value was
// finite) and the mode is not clamp; then the error shows the source value and T's bounds.
inline Outcome unless_overflowed(std::uint64_t result, std::uint64_t value, Format to,
                                 OutOfRangeMode mode) {
  const bool infinite = (result & ~to.sign_bit()) == to.all_ones_exponent();
  if (!infinite || mode == OutOfRangeMode::Clamp) return Outcome::store(result);
  const std::uint64_t bound = convert_exactly(to.largest_finite(), to, binary64);
  return Outcome::range_error(value, bound | binary64.sign_bit(), bound);
}

// Integer to float: the correctly rounded value of the exact integer; out of range when that
// overflows (only float16 can).
inline Outcome int_to_float(i128 x, Format to, RoundingMode rounding, OutOfRangeMode mode) {
  return unless_overflowed(encode_integer(x, to, rounding), float64_bits_of_integer(x), to, mode);
}

// Float to float. Same format: the pattern itself. Wider: exact. Narrower: one correct
// rounding of the exact value; a finite value whose result is infinite is stored under clamp
// and reported otherwise; NaNs stay NaNs, infinities stay infinities.
inline Outcome float_to_float(std::uint64_t bits, Format from, Format to, RoundingMode rounding,
                              OutOfRangeMode mode) {
  if (from == to) return Outcome::store(bits);
  if (to.precision > from.precision) return Outcome::store(convert_exactly(bits, from, to));
  const Decoded d = decode(bits, from);
  if (d.kind == Decoded::Class::NaN) return Outcome::store(convert_nan(d, from, to));
  if (d.kind == Decoded::Class::Infinite) {
    return Outcome::store((d.negative ? to.sign_bit() : 0) | to.all_ones_exponent());
  }
  const std::uint64_t result = encode(d.negative, d.significand, d.exponent, to, rounding);
  return unless_overflowed(result, convert_exactly(bits, from, binary64), to, mode);
}

// The scalar-map key rule: integers by value; floats by numeric equality (+0 equals -0, a NaN
// key equals no number), and a NaN element meets any NaN key.
inline bool float_key_matches(std::uint64_t key, std::uint64_t element, Format f) {
  const Decoded k = decode(key, f);
  const Decoded x = decode(element, f);
  if (x.kind == Decoded::Class::NaN) return k.kind == Decoded::Class::NaN;
  if (k.kind == Decoded::Class::NaN) return false;
  const bool both_zero = k.kind == Decoded::Class::Finite && x.kind == Decoded::Class::Finite &&
                         k.significand == 0 && x.significand == 0;
  return both_zero || key == element;
}

}  // namespace exact_oracle
