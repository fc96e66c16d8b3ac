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

template <IntegerElement S, IntegerElement T>
inline CastResult int_to_int_checked_element(S x, T& out) {
  if (!std::in_range<T>(x)) {
    return CastError::out_of_range(static_cast<double>(x), ReachableRange<S, T>::min,
                                   ReachableRange<S, T>::max);
  }
  out = static_cast<T>(x);
  return std::nullopt;
}

// No out-of-range mode. Without map entries, whole blocks are range-tested first (a test
// without an early exit vectorizes) and converted in one go; the block that holds an
// out-of-range element is converted element by element, so the error and the elements
// written before it are exactly those of the element loop.
template <IntegerElement S, IntegerElement T>
CastResult int_to_int_checked(const void* src, std::size_t n, void* dst,
                              const ScalarMap<S, T>& map) {
  const auto step = [](S x, T& out) { return int_to_int_checked_element<S, T>(x, out); };
  if (!map.empty()) return try_convert_elements<S, T>(src, n, dst, map, step);
  constexpr std::size_t block = 256;
  for (std::size_t start = 0; start < n; start += block) {
    const std::size_t length = n - start < block ? n - start : block;
    const void* block_src = static_cast<const unsigned char*>(src) + start * sizeof(S);
    void* block_dst = static_cast<unsigned char*>(dst) + start * sizeof(T);
    unsigned outside = 0;
    for (std::size_t i = 0; i < length; ++i) {
      outside |= std::in_range<T>(load_element<S>(block_src, i)) ? 0u : 1u;
    }
    if (outside) return try_convert_elements<S, T>(block_src, length, block_dst, map, step);
    for (std::size_t i = 0; i < length; ++i) {
      store_element<T>(block_dst, i, static_cast<T>(load_element<S>(block_src, i)));
    }
  }
  return std::nullopt;
}

template <IntegerElement S, IntegerElement T>
CastResult cast_slice_int_to_int(const void* src, std::size_t n, void* dst,
                                 const CastOptions<S, T>& options) {
  switch (options.out_of_range) {
    case OutOfRangeMode::Clamp:
      convert_elements<S, T>(src, n, dst, options.scalar_map,
                             [](S x) { return clamp_to<S, T>(x); });
      return std::nullopt;
    case OutOfRangeMode::Wrap:
      // At equal width no bit changes: one block copy (source and destination may coincide).
      if (sizeof(S) == sizeof(T) && options.scalar_map.empty()) {
        if (n != 0) std::memmove(dst, src, n * sizeof(S));
        return std::nullopt;
      }
      // The conversion to an integer type is modulo 2^bits (sign-extending a signed source).
      convert_elements<S, T>(src, n, dst, options.scalar_map,
                             [](S x) { return static_cast<T>(x); });
      return std::nullopt;
    case OutOfRangeMode::Absent:
      break;
  }
  return int_to_int_checked<S, T>(src, n, dst, options.scalar_map);
}

}  // namespace morlit
