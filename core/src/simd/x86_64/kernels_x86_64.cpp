// x86-64: the AVX2 loops where the processor reports AVX2, else the SSE2 loops.
#include <array>

#include "simd/kernel_entry_points.h"
#include "simd/x86_64/block_loops_x86.h"

namespace morlit::simd {

std::span<const BlockLoops> runnable_block_loops() {
  static const std::array<BlockLoops, 2> sets{x86::avx2_block_loops, x86::sse2_block_loops};
  static const std::size_t first = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? 0 : 1;
  }();
  return std::span<const BlockLoops>(sets).subspan(first);
}

}  // namespace morlit::simd
