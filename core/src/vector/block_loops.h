// The vector block loops of the five kernels on one vector target.
#pragma once

#include "vector/block_drivers.h"

namespace morlit::vector {

// One fast loop per kernel (see run_block_kernel and run_float64_to_float32).
struct BlockLoops {
  const char* name;
  kernels::FastBlocks float32_to_uint8_clamp;
  kernels::FastBlocks float64_to_uint8_clamp;
  kernels::FastBlocks float64_to_int32_checked;
  kernels::FastBlocks float64_to_int32_clamp;
  kernels::FastNarrowing float64_to_float32;
};

// The block loops of the best vector target the processor runs (or of the targets a test
// allows).
const BlockLoops& preferred_block_loops();

}  // namespace morlit::vector
