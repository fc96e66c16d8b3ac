// The pairs without an engine loop: identities, lossless integer widenings, exact integer to
// float conversions, float32 to float32 and float64 to float64. None can fail and none takes a
// mode.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "morlit/loops/element_loop.h"

namespace morlit {

template <Element S, Element T>
void cast_slice_exact(const void* src, std::size_t n, void* dst, const ScalarMap<S, T>& map) {
  if constexpr (std::is_same_v<S, T>) {
    if (map.empty()) {
      if (n != 0) std::memmove(dst, src, n * sizeof(S));  // source and destination may coincide
      return;
    }
  }
  if constexpr (IntegerElement<S>) {
    // Integer widenings, and integers to the floats that hold them whole: without a map the
    // compiler's loop is as fast as the vector fast path, and faster on runs that fit in cache.
    // The fast path serves the runs with a map, testing the keys a vector at a time.
    if (map.empty()) {
      for (std::size_t i = 0; i < n; ++i) {
        store_element<T>(dst, i, static_cast<T>(load_element<S>(src, i)));
      }
      return;
    }
  }
  convert_elements<S, T>(src, n, dst, map, [](S x) { return static_cast<T>(x); });
}

}  // namespace morlit
