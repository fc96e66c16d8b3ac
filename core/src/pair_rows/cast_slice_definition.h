// The definition of cast_slice, included only by the generated files that instantiate it.
#pragma once

#include <cstddef>

#include "morlit/cast_slice.h"
#include "morlit/loops/direct.h"
#include "morlit/loops/float_to_float.h"
#include "morlit/loops/float_to_int.h"
#include "morlit/loops/int_to_float.h"
#include "morlit/loops/int_to_int.h"

namespace morlit {

template <Element S, Element T>
CastResult cast_slice(const void* src, std::size_t src_count, void* dst, std::size_t dst_count,
                      const CastOptions<S, T>& options) {
  const std::size_t n = src_count < dst_count ? src_count : dst_count;
  if constexpr (!has_engine_loop<S, T>()) {
    cast_slice_exact<S, T>(src, n, dst, options.scalar_map);
    return std::nullopt;
  } else if constexpr (pair_kind<S, T>() == PairKind::IntToInt) {
    return cast_slice_int_to_int<S, T>(src, n, dst, options);
  } else if constexpr (pair_kind<S, T>() == PairKind::IntToFloat) {
    return cast_slice_int_to_float<S, T>(src, n, dst, options);
  } else if constexpr (pair_kind<S, T>() == PairKind::FloatToInt) {
    return cast_slice_float_to_int<S, T>(src, n, dst, options);
  } else {
    return cast_slice_float_to_float<S, T>(src, n, dst, options);
  }
}

}  // namespace morlit
