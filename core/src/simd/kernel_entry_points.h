// The five kernel entry points over the processor's preferred block loops. Included by the
// one source file of each processor that defines runnable_block_loops().
#pragma once

#include "morlit/kernels.h"
#include "simd/block_loops.h"
#include "simd/portable/block_kernels.h"

namespace morlit {
namespace simd {

inline const BlockLoops& preferred_block_loops() {
  static constexpr BlockLoops scalar_only{"scalar", nullptr, nullptr, nullptr, nullptr, nullptr};
  static const BlockLoops& preferred =
      runnable_block_loops().empty() ? scalar_only : runnable_block_loops().front();
  return preferred;
}

}  // namespace simd

CastResult simd_float32_to_uint8_clamp(const void* src, std::size_t src_count, void* dst,
                                       std::size_t dst_count, RoundingMode rounding) {
  return portable::run_block_kernel<portable::ToUint8Clamp<float>>(
      src, src_count, dst, dst_count, rounding,
      simd::preferred_block_loops().float32_to_uint8_clamp);
}

CastResult simd_float64_to_uint8_clamp(const void* src, std::size_t src_count, void* dst,
                                       std::size_t dst_count, RoundingMode rounding) {
  return portable::run_block_kernel<portable::ToUint8Clamp<double>>(
      src, src_count, dst, dst_count, rounding,
      simd::preferred_block_loops().float64_to_uint8_clamp);
}

CastResult simd_float64_to_int32_checked(const void* src, std::size_t src_count, void* dst,
                                         std::size_t dst_count, RoundingMode rounding) {
  return portable::run_block_kernel<portable::Float64ToInt32Checked>(
      src, src_count, dst, dst_count, rounding,
      simd::preferred_block_loops().float64_to_int32_checked);
}

CastResult simd_float64_to_int32_clamp(const void* src, std::size_t src_count, void* dst,
                                       std::size_t dst_count, RoundingMode rounding) {
  return portable::run_block_kernel<portable::Float64ToInt32Clamp>(
      src, src_count, dst, dst_count, rounding,
      simd::preferred_block_loops().float64_to_int32_clamp);
}

CastResult simd_float64_to_float32(const void* src, std::size_t src_count, void* dst,
                                   std::size_t dst_count, bool check_overflow) {
  return portable::run_float64_to_float32(src, src_count, dst, dst_count, check_overflow,
                                          simd::preferred_block_loops().float64_to_float32);
}

}  // namespace morlit
