// The x86-64 block loop sets: SSE2 (every x86-64 processor) and AVX2 (only after the processor
// has reported it).
#pragma once

#include "simd/block_loops.h"

namespace morlit::x86 {

extern const simd::BlockLoops sse2_block_loops;
extern const simd::BlockLoops avx2_block_loops;

}  // namespace morlit::x86
