// Between float types: the three narrowings round under the caller's mode and report a finite
// value that overflows to an infinity (stored as that infinity under clamp); the widenings and
// float16 to float16 are exact.
#pragma once

#include <cstddef>
#include <type_traits>

#include "morlit/cast_error.h"
#include "morlit/cast_options.h"
#include "morlit/kernels.h"
#include "morlit/loops/element_loop.h"
#include "morlit/loops/float_values.h"
#include "morlit/loops/rounding.h"

namespace morlit {

template <FloatElement S, FloatElement T>
constexpr bool is_float_narrowing() {
  return sizeof(T) < sizeof(S);
}

// x rounded into T by the mode; false for a finite x whose result is an infinity when the
// overflow is reported (no clamp).
template <FloatElement S, FloatElement T, RoundingMode rounding, bool clamp>
inline bool narrow_float_value(S x, T& out) {
  T f = round_to_nearest<T>(x);
  if constexpr (rounding != RoundingMode::NearestEven) {
    if (!is_nan(x)) f = apply_rounding_mode(f, to_double(x), rounding);
  }
  out = f;
  return clamp || !is_inf(f) || is_inf(x);
}

template <FloatElement S, FloatElement T, RoundingMode rounding, bool clamp>
inline CastResult narrow_floats(const void* src, std::size_t n, void* dst,
                                const ScalarMap<S, T>& map) {
  return convert_elements_checked<S, T>(
      src, n, dst, map,
      [](S x, T& out) { return narrow_float_value<S, T, rounding, clamp>(x, out); },
      [](S x) {
        constexpr double bound = largest_finite<T>();
        return CastError::out_of_range(to_double(x), -bound, bound);
      },
      FastPathOptions{rounding, clamp ? OutOfRangeMode::Clamp : OutOfRangeMode::Absent});
}

template <FloatElement S, FloatElement T>
CastResult cast_slice_float_to_float(const void* src, std::size_t n, void* dst,
                                     const CastOptions<S, T>& options) {
  if constexpr (!is_float_narrowing<S, T>()) {
    // Exact; float16 to float16 keeps every pattern, signalling NaNs included.
    convert_elements<S, T>(src, n, dst, options.scalar_map,
                           [](S x) { return round_to_nearest<T>(x); });
    return std::nullopt;
  } else {
    // Wrap has no meaning between float types: like an absent mode, it reports the overflow.
    const bool clamp = options.out_of_range == OutOfRangeMode::Clamp;
    if constexpr (std::is_same_v<S, double> && std::is_same_v<T, float>) {
      if (options.scalar_map.empty() && options.rounding == RoundingMode::NearestEven) {
        return simd_float64_to_float32(src, n, dst, n, !clamp);
      }
    }
    return with_rounding_mode(options.rounding, [&]<RoundingMode rounding>() {
      return clamp ? narrow_floats<S, T, rounding, true>(src, n, dst, options.scalar_map)
                   : narrow_floats<S, T, rounding, false>(src, n, dst, options.scalar_map);
    });
  }
}

}  // namespace morlit
