// The vector block loops of one instruction set, and which sets this processor runs.
#pragma once

#include <span>

#include "simd/portable/block_kernels.h"

namespace morlit::simd {

// One fast loop per kernel (see run_block_kernel and run_float64_to_float32).
struct BlockLoops {
  const char* name;
  portable::FastBlocks float32_to_uint8_clamp;
  portable::FastBlocks float64_to_uint8_clamp;
  portable::FastBlocks float64_to_int32_checked;
  portable::FastBlocks float64_to_int32_clamp;
  portable::FastNarrowing float64_to_float32;
};

// Every set this processor can run, the one the kernels use first; empty where the kernels
// run the scalar drivers alone. Asked once per process.
std::span<const BlockLoops> runnable_block_loops();

}  // namespace morlit::simd
