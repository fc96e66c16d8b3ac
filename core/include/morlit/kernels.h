// Block kernels for the hottest conversions. Each converts min(src_count, dst_count)
// elements; blocks of a kernel are stored only once every element of the block has passed
// (float64->float32 stores every element and checks afterwards). The same block behaviour,
// and so the same destination state after an error, holds on every processor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "morlit/cast_error.h"
#include "morlit/modes.h"

namespace morlit {

// The loops never pass NearestAway; given it (or any other byte) a kernel still keeps its
// block behaviour and rounds halves away from zero.

// Blocks of 8; float32 -> uint8 under Clamp.
CastResult simd_float32_to_uint8_clamp(const void* src, std::size_t src_count, void* dst,
                                       std::size_t dst_count, RoundingMode rounding);
// Blocks of 8; float64 -> uint8 under Clamp.
CastResult simd_float64_to_uint8_clamp(const void* src, std::size_t src_count, void* dst,
                                       std::size_t dst_count, RoundingMode rounding);
// Blocks of 2; float64 -> int32 with no out-of-range mode. Within a block a NaN is reported
// before an out-of-range element, and OutOfRange carries the value before rounding.
CastResult simd_float64_to_int32_checked(const void* src, std::size_t src_count, void* dst,
                                         std::size_t dst_count, RoundingMode rounding);
// Blocks of 2; float64 -> int32 under Clamp.
CastResult simd_float64_to_int32_clamp(const void* src, std::size_t src_count, void* dst,
                                       std::size_t dst_count, RoundingMode rounding);
// Blocks of 2; float64 -> float32 to nearest even. With check_overflow, reports the first
// finite element that became an infinity, after every element has been stored.
CastResult simd_float64_to_float32(const void* src, std::size_t src_count, void* dst,
                                   std::size_t dst_count, bool check_overflow);

}  // namespace morlit
