// Ordering of a float64 against a value held exactly: a float64, or a 64-bit integer that a
// float64 might not represent. Neither side is a NaN.
#pragma once

#include <compare>
#include <cstdint>
#include <type_traits>

namespace morlit {

inline std::partial_ordering compare_exact(double d, double s) {
  return d <=> s;
}

template <class Int>
requires(std::is_integral_v<Int>) std::partial_ordering compare_exact(double d, Int x) {
  if constexpr (sizeof(Int) < 8) {
    return d <=> static_cast<double>(x);  // exact
  } else {
    constexpr double lowest = std::is_signed_v<Int> ? -0x1p63 : 0.0;
    constexpr double beyond = std::is_signed_v<Int> ? 0x1p63 : 0x1p64;
    if (d < lowest) return std::partial_ordering::less;
    if (d >= beyond) return std::partial_ordering::greater;
    // |d| is below 2^63 (or 2^64): its integral part t is exact, and when t differs from x
    // the fraction cannot change the order.
    const Int t = static_cast<Int>(d);
    if (t != x) return t < x ? std::partial_ordering::less : std::partial_ordering::greater;
    const double fraction = d - static_cast<double>(t);
    return fraction <=> 0.0;
  }
}

}  // namespace morlit
