// Processors without a vector form run the scalar drivers over the same blocks.
#include "simd/block_loops.h"
#include "simd/kernel_entry_points.h"

namespace morlit::simd {

std::span<const BlockLoops> runnable_block_loops() {
  return {};
}

}  // namespace morlit::simd
