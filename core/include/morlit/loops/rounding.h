// Rounding steps shared by the loops: rounding a float64 to an integral value, the IEEE
// nextUp/nextDown bit steps, and the rounding step of every loop with a float target.
#pragma once

#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <type_traits>

#include "morlit/element_types.h"
#include "morlit/float16.h"
#include "morlit/loops/exact_compare.h"
#include "morlit/loops/float_values.h"
#include "morlit/modes.h"

namespace morlit {

// v rounded to an integral value by mode. Exact in every mode (ties: to even, or away from
// zero). Infinities and NaNs pass unchanged. Written with integer conversion and the 2^52
// addition, which are exact in the default rounding mode, so no library call is needed.
template <RoundingMode mode>
inline double round_integral(double v) {
  constexpr double two52 = 0x1p52;
  const double magnitude = std::fabs(v);
  if (!(magnitude < two52)) return v;  // already integral, infinite or NaN
  if constexpr (mode == RoundingMode::NearestEven) {
    return std::copysign((magnitude + two52) - two52, v);
  } else {
    const double t = static_cast<double>(static_cast<std::int64_t>(v));
    if constexpr (mode == RoundingMode::TowardsZero) {
      return t;
    } else if constexpr (mode == RoundingMode::TowardsPositive) {
      return t < v ? t + 1.0 : t;
    } else if constexpr (mode == RoundingMode::TowardsNegative) {
      return t > v ? t - 1.0 : t;
    } else {
      const double fraction = v - t;  // exact
      if (fraction >= 0.5) return t + 1.0;
      if (fraction <= -0.5) return t - 1.0;
      return t;
    }
  }
}

// The same with the mode known only at run time; a byte beyond the five modes rounds halves
// away from zero, as the block kernels promise their callers.
inline double round_integral(double v, RoundingMode mode) {
  switch (mode) {
    case RoundingMode::NearestEven:
      return round_integral<RoundingMode::NearestEven>(v);
    case RoundingMode::TowardsZero:
      return round_integral<RoundingMode::TowardsZero>(v);
    case RoundingMode::TowardsPositive:
      return round_integral<RoundingMode::TowardsPositive>(v);
    case RoundingMode::TowardsNegative:
      return round_integral<RoundingMode::TowardsNegative>(v);
    case RoundingMode::NearestAway:
      break;
  }
  return round_integral<RoundingMode::NearestAway>(v);
}

namespace detail {

template <class F>
struct FloatBits;
template <>
struct FloatBits<Float16> {
  using Bits = std::uint16_t;
  static constexpr Bits sign = 0x8000u;
  static constexpr Bits infinity = 0x7C00u;
  static Bits get(Float16 v) { return v.bits; }
  static Float16 make(Bits b) { return Float16{b}; }
};
template <>
struct FloatBits<float> {
  using Bits = std::uint32_t;
  static constexpr Bits sign = 0x80000000u;
  static constexpr Bits infinity = 0x7F800000u;
  static Bits get(float v) { return std::bit_cast<Bits>(v); }
  static float make(Bits b) { return std::bit_cast<float>(b); }
};

}  // namespace detail

// IEEE nextUp on the bit pattern: the least value above v.
template <class F>
inline F next_up(F v) {
  using B = detail::FloatBits<F>;
  const auto bits = B::get(v);
  const auto magnitude = static_cast<typename B::Bits>(bits & ~B::sign);
  if (magnitude > B::infinity || bits == B::infinity) return v;  // NaN, +inf
  if (magnitude == 0) return B::make(1);
  return B::make(static_cast<typename B::Bits>((bits & B::sign) ? bits - 1 : bits + 1));
}

// IEEE nextDown: the greatest value below v.
template <class F>
inline F next_down(F v) {
  using B = detail::FloatBits<F>;
  const auto bits = B::get(v);
  const auto magnitude = static_cast<typename B::Bits>(bits & ~B::sign);
  if (magnitude > B::infinity || bits == (B::sign | B::infinity)) return v;  // NaN, -inf
  if (magnitude == 0) return B::make(static_cast<typename B::Bits>(B::sign | 1));
  return B::make(static_cast<typename B::Bits>((bits & B::sign) ? bits + 1 : bits - 1));
}

// f is the target value nearest (ties to even) to s; s is the exact source value (a float64,
// or a 64-bit integer that float64 may not hold). Returns the neighbour the mode asks for,
// deciding against s itself. s is never a NaN.
template <class F, class Exact>
inline F apply_rounding_mode(F f, Exact s, RoundingMode mode) {
  const double d = to_double(f);
  const std::partial_ordering order = compare_exact(d, s);  // f against s
  if (order == 0) return f;
  bool s_negative = false;
  if constexpr (std::is_signed_v<Exact>) s_negative = s < 0;
  switch (mode) {
    case RoundingMode::TowardsZero:
      if (s_negative ? order < 0 : order > 0) return s_negative ? next_up(f) : next_down(f);
      return f;
    case RoundingMode::TowardsPositive:
      return order < 0 ? next_up(f) : f;
    case RoundingMode::TowardsNegative:
      return order > 0 ? next_down(f) : f;
    case RoundingMode::NearestAway: {
      const F other = order < 0 ? next_up(f) : next_down(f);
      const double other_d = to_double(other);
      // Neighbours in a narrower format: their sum and its half are exact in float64.
      const double midpoint = (d + other_d) * 0.5;
      if (compare_exact(midpoint, s) == 0 && std::fabs(other_d) > std::fabs(d)) return other;
      return f;
    }
    case RoundingMode::NearestEven:
      return f;
  }
  return f;
}

// Calls body.template operator()<mode>() with the rounding mode as a compile-time constant,
// so that per-element code does not branch on it.
template <class Body>
inline decltype(auto) with_rounding_mode(RoundingMode mode, Body&& body) {
  switch (mode) {
    case RoundingMode::TowardsZero:
      return body.template operator()<RoundingMode::TowardsZero>();
    case RoundingMode::TowardsPositive:
      return body.template operator()<RoundingMode::TowardsPositive>();
    case RoundingMode::TowardsNegative:
      return body.template operator()<RoundingMode::TowardsNegative>();
    case RoundingMode::NearestAway:
      return body.template operator()<RoundingMode::NearestAway>();
    case RoundingMode::NearestEven:
      break;
  }
  return body.template operator()<RoundingMode::NearestEven>();
}

}  // namespace morlit
