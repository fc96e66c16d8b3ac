// The loop skeleton shared by every element loop: visit elements in index order, search the
// scalar map first (only when it has entries), convert, stop at the first error.
#pragma once

#include <cstddef>

#include "morlit/cast_error.h"
#include "morlit/element_access.h"
#include "morlit/scalar_map.h"

namespace morlit {

// step(S) -> T: a conversion that cannot fail. Without map entries the loop has no early exit,
// so the compiler can vectorize it.
template <Element S, Element T, class Step>
inline void convert_elements(const void* src, std::size_t n, void* dst, const ScalarMap<S, T>& map,
                             Step step) {
  if (map.empty()) {
    for (std::size_t i = 0; i < n; ++i) store_element<T>(dst, i, step(load_element<S>(src, i)));
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const S x = load_element<S>(src, i);
    const T* mapped = scalar_map_lookup(map, x);
    store_element<T>(dst, i, mapped ? *mapped : step(x));
  }
}

// step(S, T&) -> CastResult: a conversion that can fail. Element i is stored only when it
// converted, so after an error every element before it is written and none from it on.
template <Element S, Element T, class Step>
inline CastResult try_convert_elements(const void* src, std::size_t n, void* dst,
                                       const ScalarMap<S, T>& map, Step step) {
  const bool search = !map.empty();
  for (std::size_t i = 0; i < n; ++i) {
    const S x = load_element<S>(src, i);
    T out;
    if (search) {
      if (const T* mapped = scalar_map_lookup(map, x)) {
        store_element<T>(dst, i, *mapped);
        continue;
      }
    }
    if (CastResult error = step(x, out)) return error;
    store_element<T>(dst, i, out);
  }
  return std::nullopt;
}

}  // namespace morlit
