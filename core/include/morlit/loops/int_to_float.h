// Integer to float16 (every integer type) and to float32 (32- and 64-bit integers): rounding
// under the caller's mode; these conversions never fail.
#pragma once

#include <cstddef>
#include <type_traits>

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

template <IntegerElement S, FloatElement T>
void cast_slice_int_to_float(const void* src, std::size_t n, void* dst,
                             const CastOptions<S, T>& options) {
  with_rounding_mode(options.rounding, [&]<RoundingMode rounding>() {
    convert_elements<S, T>(
        src, n, dst, options.scalar_map,
        [](S x) {
          const T nearest = int_to_nearest<S, T>(x);
          if constexpr (rounding == RoundingMode::NearestEven) {
            return nearest;
          } else {
            // Decided against the integer itself, which float64 may not hold exactly.
            return apply_rounding_mode(nearest, x, rounding);
          }
        },
        FastPathOptions{.rounding = rounding});
  });
}

}  // namespace morlit
