// The loop skeleton shared by every element loop: visit elements in index order, search the
// scalar map first (only when it has entries), convert, stop at the first error.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "morlit/cast_error.h"
#include "morlit/element_access.h"
#include "morlit/loops/fast_path.h"
#include "morlit/scalar_map.h"

namespace morlit {

// Runs the pair's vector fast path over the run and the element path over each group the fast
// path leaves. element_path(src, length, dst) -> CastResult converts a group element by element.
// Returns false, doing nothing, when the pair has no fast path.
template <Element S, Element T, class ElementPath>
inline bool run_fast_path(const void* src, std::size_t n, void* dst, const ScalarMap<S, T>& map,
                          const FastPathOptions& modes, ElementPath element_path,
                          CastResult& result) {
  const FastPath fast = fast_path_of<S, T>();
  if (fast == nullptr) return false;
  FastPathOptions options = modes;
  KeyFilter<FilterKey<S>> keys;
  if (!map.empty()) {
    keys = key_filter_of(map);
    options.keys = &keys;
  }
  const auto* source = static_cast<const unsigned char*>(src);
  auto* target = static_cast<unsigned char*>(dst);
  // Where the fast path keeps stopping at once (a map key in almost every group), the element
  // path takes longer stretches, up to max_settle elements, before the fast path is tried again.
  constexpr std::size_t max_settle = 1024;
  std::size_t settle = 0;
  std::size_t i = 0;
  while (i < n) {
    const FastRun run = fast(source + i * sizeof(S), n - i, target + i * sizeof(T), options);
    i += run.converted;
    if (i >= n) break;
    settle = run.converted == 0 ? std::max(run.group, std::min(2 * settle, max_settle)) : run.group;
    const std::size_t length = std::min(n - i, settle);
    result = element_path(source + i * sizeof(S), length, target + i * sizeof(T));
    if (result) return true;
    i += length;
  }
  result = std::nullopt;
  return true;
}

// convert(S) -> T: a conversion that cannot fail. Without map entries the element loop has no
// early exit, so the compiler can vectorize it where the pair has no fast path.
template <Element S, Element T, class Convert>
inline void convert_elements(const void* src, std::size_t n, void* dst, const ScalarMap<S, T>& map,
                             Convert convert, const FastPathOptions& modes = {}) {
  const auto element_path = [&](const void* run_src, std::size_t length,
                                void* run_dst) -> CastResult {
    for (std::size_t i = 0; i < length; ++i) {
      const S x = load_element<S>(run_src, i);
      const T* mapped = scalar_map_lookup(map, x);
      store_element<T>(run_dst, i, mapped ? *mapped : convert(x));
    }
    return std::nullopt;
  };
  if (CastResult ignored; run_fast_path(src, n, dst, map, modes, element_path, ignored)) return;
  if (map.empty()) {
    for (std::size_t i = 0; i < n; ++i) store_element<T>(dst, i, convert(load_element<S>(src, i)));
    return;
  }
  element_path(src, n, dst);
}

// A conversion that can fail: convert(S, T&) -> bool stores the result and says whether the
// element converted; error_of(S) -> CastError describes an element that did not.
//
// The element path stores element i only when it converted, so after an error every element
// before it is written and none from it on. A pair with a vector fast path runs it (see
// run_fast_path). Otherwise, without map entries, the run goes a block at a time
// through a staging buffer, converted with no early exit (so the compiler can vectorize), and
// a block is committed only when all of it converted; the block that holds a failure is redone
// on the element path, so the error and the destination are exactly the element path's.
// Each block is read whole before it is written, so source and destination may coincide.
template <Element S, Element T, class Convert, class ErrorOf>
inline CastResult convert_elements_checked(const void* src, std::size_t n, void* dst,
                                           const ScalarMap<S, T>& map, Convert convert,
                                           ErrorOf error_of, const FastPathOptions& modes = {}) {
  const auto element_path = [&](const void* run_src, std::size_t length,
                                void* run_dst) -> CastResult {
    const bool search = !map.empty();
    for (std::size_t i = 0; i < length; ++i) {
      const S x = load_element<S>(run_src, i);
      if (search) {
        if (const T* mapped = scalar_map_lookup(map, x)) {
          store_element<T>(run_dst, i, *mapped);
          continue;
        }
      }
      T out{};
      if (!convert(x, out)) return error_of(x);
      store_element<T>(run_dst, i, out);
    }
    return std::nullopt;
  };
  if (CastResult result; run_fast_path(src, n, dst, map, modes, element_path, result)) {
    return result;
  }
  if (!map.empty()) return element_path(src, n, dst);

  constexpr std::size_t block = 256;
  T staged[block];
  for (std::size_t start = 0; start < n; start += block) {
    const std::size_t length = n - start < block ? n - start : block;
    const void* block_src = static_cast<const unsigned char*>(src) + start * sizeof(S);
    void* block_dst = static_cast<unsigned char*>(dst) + start * sizeof(T);
    bool all_converted = true;
    for (std::size_t i = 0; i < length; ++i) {
      all_converted &= convert(load_element<S>(block_src, i), staged[i]);
    }
    if (!all_converted) return element_path(block_src, length, block_dst);
    std::memcpy(block_dst, staged, length * sizeof(T));
  }
  return std::nullopt;
}

}  // namespace morlit
