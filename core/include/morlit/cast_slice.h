// The engine's entry point for every (source, target) pair.
//
// Converts n = min(src_count, dst_count) elements in index order, searching the scalar map
// before converting each, and stops at the first element that fails. After an error every
// element before the failing one is written and nothing from it on (the block kernels: see
// kernels.h).
//
// The pairs without an engine loop (identities, lossless integer widenings, exact integer to
// float conversions, float widenings without a mode; has_engine_loop is false) read only the
// scalar map from the options and cannot fail.
//
// Buffers may be misaligned. Source and destination may be the same buffer only when S and T
// have the same width (each element is read before it is written).
//
// Only declared here: the library instantiates it for all 121 pairs, once, so that a caller
// neither compiles the loops again nor sees them.
#pragma once

#include <cstddef>

#include "morlit/cast_error.h"
#include "morlit/cast_options.h"
#include "morlit/element_types.h"

namespace morlit {

template <Element S, Element T>
CastResult cast_slice(const void* src, std::size_t src_count, void* dst, std::size_t dst_count,
                      const CastOptions<S, T>& options);

}  // namespace morlit
