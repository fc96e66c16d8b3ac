// Uniform access to the three float element types (Float16 is a bit pattern).
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "morlit/element_types.h"
#include "morlit/float16.h"

namespace morlit {

// Exact for every float element.
template <FloatElement F>
inline double to_double(F x) {
  if constexpr (std::is_same_v<F, Float16>) {
    return f16_to_f64(x);
  } else {
    return static_cast<double>(x);
  }
}

template <FloatElement F>
constexpr bool is_nan(F x) {
  if constexpr (std::is_same_v<F, Float16>) {
    return f16_is_nan(x);
  } else {
    return x != x;
  }
}

template <FloatElement F>
constexpr bool is_inf(F x) {
  if constexpr (std::is_same_v<F, Float16>) {
    return f16_is_inf(x);
  } else {
    return x == std::numeric_limits<F>::infinity() || x == -std::numeric_limits<F>::infinity();
  }
}

// The largest finite value of a float element type, as float64.
template <FloatElement F>
constexpr double largest_finite() {
  if constexpr (std::is_same_v<F, Float16>) {
    return 65504.0;
  } else {
    return static_cast<double>(std::numeric_limits<F>::max());
  }
}

// x converted to float T, rounded once to nearest with ties to even; a NaN stays a quiet NaN.
template <FloatElement T, class Source>
inline T round_to_nearest(Source x) {
  if constexpr (std::is_same_v<T, Source>) {
    return x;
  } else if constexpr (std::is_same_v<T, Float16>) {
    if constexpr (std::is_same_v<Source, double>) {
      return f64_to_f16(x);
    } else {
      return f32_to_f16(static_cast<float>(x));
    }
  } else if constexpr (std::is_same_v<Source, Float16>) {
    if constexpr (std::is_same_v<T, float>) {
      return f16_to_f32(x);
    } else {
      return f16_to_f64(x);
    }
  } else {
    return static_cast<T>(x);
  }
}

}  // namespace morlit
