// Integer to float for the pairs whose target cannot hold every source value: every integer
// type to float16, 32- and 64-bit integers to float32, 64-bit integers to float64. Each rounds
// the exact integer under the caller's mode. Only float16 can overflow: a result that rounds to
// an infinity is out of range, as for a float source (stored as that infinity under clamp).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "morlit/cast_error.h"
#include "morlit/cast_options.h"
#include "morlit/loops/element_loop.h"
#include "morlit/loops/float_values.h"
#include "morlit/loops/rounding.h"

namespace morlit {

// x rounded to nearest, ties to even, in T. For float16 the float32 step is exact or already
// far beyond float16's range, so the result is the single correct rounding of x.
template <IntegerElement S, FloatElement T>
inline T int_to_nearest(S x) {
  if constexpr (std::is_same_v<T, Float16>) {
    return f32_to_f16(static_cast<float>(x));
  } else {
    return static_cast<T>(x);
  }
}

// A 64-bit integer rounded into float64 under the mode, from its exact magnitude: the bits
// below the 53 that float64 keeps decide, so no neighbour of the result needs to be found.
template <RoundingMode rounding, IntegerElement S>
inline double int64_to_float64(S x) {
  static_assert(sizeof(S) == 8);
  const bool negative = x < 0;
  const auto magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
  const int shift = std::bit_width(magnitude) - 53;
  if (shift <= 0) return static_cast<double>(x);  // exact
  const std::uint64_t kept = magnitude >> shift;
  const std::uint64_t dropped = magnitude & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  bool up = false;
  if constexpr (rounding == RoundingMode::NearestEven) {
    up = dropped > half || (dropped == half && (kept & 1) != 0);
  } else if constexpr (rounding == RoundingMode::NearestAway) {
    up = dropped >= half;
  } else if constexpr (rounding == RoundingMode::TowardsPositive) {
    up = dropped != 0 && !negative;
  } else if constexpr (rounding == RoundingMode::TowardsNegative) {
    up = dropped != 0 && negative;
  }
  // kept + up is at most 2^53 and the scale a power of two: both steps are exact.
  const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + shift) << 52);
  const double value = static_cast<double>(kept + (up ? 1 : 0)) * scale;
  return negative ? -value : value;
}

template <IntegerElement S, FloatElement T, RoundingMode rounding>
inline T int_to_float_rounded(S x) {
  if constexpr (std::is_same_v<T, double>) {
    if constexpr (rounding == RoundingMode::NearestEven) return static_cast<double>(x);
    return int64_to_float64<rounding>(x);
  } else {
    const T nearest = int_to_nearest<S, T>(x);
    if constexpr (rounding == RoundingMode::NearestEven) {
      return nearest;
    } else {
      // Decided against the integer itself, which float64 may not hold exactly.
      return apply_rounding_mode(nearest, x, rounding);
    }
  }
}

template <IntegerElement S, RoundingMode rounding, bool clamp>
inline CastResult int_to_float16(const void* src, std::size_t n, void* dst,
                                 const ScalarMap<S, Float16>& map) {
  return convert_elements_checked<S, Float16>(
      src, n, dst, map,
      [](S x, Float16& out) {
        out = int_to_float_rounded<S, Float16, rounding>(x);
        return clamp || !f16_is_inf(out);
      },
      [](S x) {
        constexpr double bound = largest_finite<Float16>();
        return CastError::out_of_range(static_cast<double>(x), -bound, bound);
      });
}

template <IntegerElement S, FloatElement T>
CastResult cast_slice_int_to_float(const void* src, std::size_t n, void* dst,
                                   const CastOptions<S, T>& options) {
  return with_rounding_mode(options.rounding, [&]<RoundingMode rounding>() -> CastResult {
    if constexpr (std::is_same_v<T, Float16>) {
      // Wrap has no meaning for a float target: like an absent mode, it reports the overflow.
      return options.out_of_range == OutOfRangeMode::Clamp
                 ? int_to_float16<S, rounding, true>(src, n, dst, options.scalar_map)
                 : int_to_float16<S, rounding, false>(src, n, dst, options.scalar_map);
    } else {
      convert_elements<S, T>(
          src, n, dst, options.scalar_map,
          [](S x) { return int_to_float_rounded<S, T, rounding>(x); },
          FastPathOptions{.rounding = rounding});
      return std::nullopt;
    }
  });
}

}  // namespace morlit
