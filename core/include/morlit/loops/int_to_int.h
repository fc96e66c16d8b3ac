// Integer to integer for the pairs whose target cannot hold every source value.
#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

#include "morlit/cast_error.h"
#include "morlit/cast_options.h"
#include "morlit/loops/element_loop.h"

namespace morlit {

template <IntegerElement S, IntegerElement T>
constexpr T clamp_to(S x) {
  if (std::cmp_less(x, std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (std::cmp_greater(x, std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(x);
}

// The bounds an error shows: the part of T's range that S can reach, as float64.
template <IntegerElement S, IntegerElement T>
struct ReachableRange {
  static constexpr double min =
      std::cmp_greater(std::numeric_limits<S>::min(), std::numeric_limits<T>::min())
          ? static_cast<double>(std::numeric_limits<S>::min())
          : static_cast<double>(std::numeric_limits<T>::min());
  static constexpr double max =
      std::cmp_less(std::numeric_limits<S>::max(), std::numeric_limits<T>::max())
          ? static_cast<double>(std::numeric_limits<S>::max())
          : static_cast<double>(std::numeric_limits<T>::max());
};

// No out-of-range mode: an element outside T's range stops the loop.
template <IntegerElement S, IntegerElement T>
CastResult int_to_int_checked(const void* src, std::size_t n, void* dst,
                              const ScalarMap<S, T>& map) {
  return convert_elements_checked<S, T>(
      src, n, dst, map,
      [](S x, T& out) {
        out = static_cast<T>(x);
        return std::in_range<T>(x);
      },
      [](S x) {
        return CastError::out_of_range(static_cast<double>(x), ReachableRange<S, T>::min,
                                       ReachableRange<S, T>::max);
      },
      FastPathOptions{.out_of_range = OutOfRangeMode::Absent});
}

template <IntegerElement S, IntegerElement T>
CastResult cast_slice_int_to_int(const void* src, std::size_t n, void* dst,
                                 const CastOptions<S, T>& options) {
  switch (options.out_of_range) {
    case OutOfRangeMode::Clamp:
      convert_elements<S, T>(
          src, n, dst, options.scalar_map, [](S x) { return clamp_to<S, T>(x); },
          FastPathOptions{.out_of_range = OutOfRangeMode::Clamp});
      return std::nullopt;
    case OutOfRangeMode::Wrap:
      // At equal width no bit changes: one block copy (source and destination may coincide).
      if (sizeof(S) == sizeof(T) && options.scalar_map.empty()) {
        if (n != 0) std::memmove(dst, src, n * sizeof(S));
        return std::nullopt;
      }
      // The conversion to an integer type is modulo 2^bits (sign-extending a signed source).
      convert_elements<S, T>(
          src, n, dst, options.scalar_map, [](S x) { return static_cast<T>(x); },
          FastPathOptions{.out_of_range = OutOfRangeMode::Wrap});
      return std::nullopt;
    case OutOfRangeMode::Absent:
      break;
  }
  return int_to_int_checked<S, T>(src, n, dst, options.scalar_map);
}

}  // namespace morlit
