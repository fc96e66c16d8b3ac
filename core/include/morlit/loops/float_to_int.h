// float16, float32 and float64 to integer: NaN test, rounding by mode, an exact range test
// against the target's true bounds, then clamp, wrap or error.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "morlit/cast_error.h"
#include "morlit/cast_options.h"
#include "morlit/kernels.h"
#include "morlit/loops/element_loop.h"
#include "morlit/loops/float_values.h"
#include "morlit/loops/rounding.h"

namespace morlit {

// The target's range as exact float64 bounds: in range means lowest <= r < beyond.
// Both are powers of two (or 0), so no bound is rounded, even for 64-bit targets.
constexpr double power_of_two(int exponent) {
  double value = 1.0;
  for (int i = 0; i < exponent; ++i) value *= 2.0;
  return value;
}

template <IntegerElement T>
struct IntegerRange {
  static constexpr bool is_signed = std::numeric_limits<T>::is_signed;
  static constexpr double lowest = is_signed ? -power_of_two(ElementTraits<T>::bits - 1) : 0.0;
  static constexpr double beyond = power_of_two(ElementTraits<T>::bits - (is_signed ? 1 : 0));
  // The bounds shown in an error: T's minimum and maximum, rounded to the nearest float64.
  static constexpr double shown_min = lowest;
  static constexpr double shown_max = static_cast<double>(std::numeric_limits<T>::max());
};

// r modulo 2^64 for an integral, finite r, as the low 64 bits of its two's-complement form.
inline std::uint64_t integral_modulo_2_64(double r) {
  const double magnitude = std::fabs(r);
  std::uint64_t low_bits;
  if (magnitude < 0x1p64) {
    low_bits = static_cast<std::uint64_t>(magnitude);
  } else {
    // magnitude = significand * 2^shift with shift >= 12; past 2^128 no low bit survives.
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = exponent - 53;
    low_bits = shift >= 64 ? 0 : significand << shift;
  }
  return r < 0 ? 0 - low_bits : low_bits;
}

// An integral r known to lie in T's range, stored exactly.
template <IntegerElement T>
inline T integral_to(double r) {
  return static_cast<T>(r);
}

// x converted to T under the modes: false for the elements that fail (NaN; an infinity under
// Wrap; a value out of range with no mode), whose error float_to_int_error describes.
template <IntegerElement T, RoundingMode rounding, OutOfRangeMode out_of_range>
inline bool float_to_int_value(double x, T& out) {
  using Range = IntegerRange<T>;
  const double r = round_integral<rounding>(x);
  const bool in_range = r >= Range::lowest && r < Range::beyond;  // false for a NaN
  if constexpr (out_of_range == OutOfRangeMode::Clamp) {
    out = r < Range::lowest    ? std::numeric_limits<T>::min()
          : r >= Range::beyond ? std::numeric_limits<T>::max()
          : in_range           ? integral_to<T>(r)
                               : T{};
    return x == x;
  } else if constexpr (out_of_range == OutOfRangeMode::Wrap) {
    const bool finite = std::isfinite(r);
    out = in_range ? integral_to<T>(r)
          : finite ? static_cast<T>(integral_modulo_2_64(r))  // modular since C++20
                   : T{};
    return finite;
  } else {
    out = in_range ? integral_to<T>(r) : T{};
    return in_range;
  }
}

template <IntegerElement T, RoundingMode rounding, OutOfRangeMode out_of_range>
inline CastError float_to_int_error(double x) {
  if (x != x) return CastError::non_finite(x);
  const double r = round_integral<rounding>(x);
  // Under Wrap only an infinity fails; with no mode, any value out of range.
  if constexpr (out_of_range == OutOfRangeMode::Wrap) return CastError::non_finite(r);
  return CastError::out_of_range(r, IntegerRange<T>::shown_min, IntegerRange<T>::shown_max);
}

template <FloatElement F, IntegerElement T, RoundingMode rounding, OutOfRangeMode out_of_range>
inline CastResult float_to_int_scalar(const void* src, std::size_t n, void* dst,
                                      const ScalarMap<F, T>& map) {
  return convert_elements_checked<F, T>(
      src, n, dst, map,
      [](F x, T& out) { return float_to_int_value<T, rounding, out_of_range>(to_double(x), out); },
      [](F x) { return float_to_int_error<T, rounding, out_of_range>(to_double(x)); },
      FastPathOptions{rounding, out_of_range});
}

// The block kernels serve the commonest calls: no scalar map, and a mode they implement.
template <FloatElement F, IntegerElement T>
inline bool float_to_int_kernel([[maybe_unused]] const void* src, [[maybe_unused]] std::size_t n,
                                [[maybe_unused]] void* dst, const CastOptions<F, T>& options,
                                [[maybe_unused]] CastResult& result) {
  if (!options.scalar_map.empty() || options.rounding == RoundingMode::NearestAway) return false;
  [[maybe_unused]] const bool clamp = options.out_of_range == OutOfRangeMode::Clamp;
  if constexpr (std::is_same_v<T, std::uint8_t> && std::is_same_v<F, float>) {
    if (!clamp) return false;
    result = simd_float32_to_uint8_clamp(src, n, dst, n, options.rounding);
    return true;
  } else if constexpr (std::is_same_v<T, std::uint8_t> && std::is_same_v<F, double>) {
    if (!clamp) return false;
    result = simd_float64_to_uint8_clamp(src, n, dst, n, options.rounding);
    return true;
  } else if constexpr (std::is_same_v<T, std::int32_t> && std::is_same_v<F, double>) {
    if (clamp) {
      result = simd_float64_to_int32_clamp(src, n, dst, n, options.rounding);
      return true;
    }
    if (options.out_of_range != OutOfRangeMode::Absent) return false;
    result = simd_float64_to_int32_checked(src, n, dst, n, options.rounding);
    return true;
  } else {
    return false;
  }
}

template <FloatElement F, IntegerElement T>
CastResult cast_slice_float_to_int(const void* src, std::size_t n, void* dst,
                                   const CastOptions<F, T>& options) {
  if (CastResult kernel_result; float_to_int_kernel<F, T>(src, n, dst, options, kernel_result)) {
    return kernel_result;
  }
  return with_rounding_mode(options.rounding, [&]<RoundingMode rounding>() {
    switch (options.out_of_range) {
      case OutOfRangeMode::Clamp:
        return float_to_int_scalar<F, T, rounding, OutOfRangeMode::Clamp>(src, n, dst,
                                                                          options.scalar_map);
      case OutOfRangeMode::Wrap:
        return float_to_int_scalar<F, T, rounding, OutOfRangeMode::Wrap>(src, n, dst,
                                                                         options.scalar_map);
      case OutOfRangeMode::Absent:
        break;
    }
    return float_to_int_scalar<F, T, rounding, OutOfRangeMode::Absent>(src, n, dst,
                                                                       options.scalar_map);
  });
}

}  // namespace morlit
