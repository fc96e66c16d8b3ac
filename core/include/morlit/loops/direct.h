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
  convert_elements<S, T>(src, n, dst, map, [](S x) { return static_cast<T>(x); });
}

}  // namespace morlit
