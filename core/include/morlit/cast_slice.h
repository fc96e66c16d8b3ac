// The element-loop entry points for every (source, target) pair.
//
// cast_slice: the pairs with an engine loop. Converts n = min(src_count, dst_count) elements
// in index order, searching the scalar map before converting each; stops at the first element
// that fails. After an error the scalar path has written every element before the failing one
// and nothing from it on (the block kernels: see kernels.h).
//
// cast_slice_direct: the pairs without a loop (identities, lossless integer widenings, exact
// int to float conversions, float widenings without a mode).
// They cannot fail.
//
// Buffers may be misaligned. Source and destination may be the same buffer only when S and T
// have the same width (each element is read before it is written).
#pragma once

#include <cstddef>

#include "morlit/cast_error.h"
#include "morlit/cast_options.h"
#include "morlit/element_types.h"
#include "morlit/loops/direct.h"
#include "morlit/loops/float_to_float.h"
#include "morlit/loops/float_to_int.h"
#include "morlit/loops/int_to_float.h"
#include "morlit/loops/int_to_int.h"

namespace morlit {

template <Element S, Element T>
requires(has_engine_loop<S, T>()) CastResult
    cast_slice(const void* src, std::size_t src_count, void* dst, std::size_t dst_count,
               const CastOptions<S, T>& options) {
  const std::size_t n = src_count < dst_count ? src_count : dst_count;
  constexpr PairKind kind = pair_kind<S, T>();
  if constexpr (kind == PairKind::IntToInt) {
    return cast_slice_int_to_int<S, T>(src, n, dst, options);
  } else if constexpr (kind == PairKind::IntToFloat) {
    return cast_slice_int_to_float<S, T>(src, n, dst, options);
  } else if constexpr (kind == PairKind::FloatToInt) {
    return cast_slice_float_to_int<S, T>(src, n, dst, options);
  } else {
    return cast_slice_float_to_float<S, T>(src, n, dst, options);
  }
}

template <Element S, Element T>
requires(!has_engine_loop<S, T>()) void cast_slice_direct(const void* src, std::size_t src_count,
                                                          void* dst, std::size_t dst_count,
                                                          const ScalarMap<S, T>& map) {
  const std::size_t n = src_count < dst_count ? src_count : dst_count;
  cast_slice_exact<S, T>(src, n, dst, map);
}

}  // namespace morlit
