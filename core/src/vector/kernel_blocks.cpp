// The block loops of the five kernels, compiled for every vector target of the architecture,
// and the kernels' entry points. The four float-to-integer kernels are the float-to-integer
// fast path run a whole number of blocks at a time: a group of elements is stored only when
// every block in it passes, so the blocks stored before a failing one are the drivers' own.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "vector/kernel_blocks.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "hwy/highway.h"
#include "morlit/kernels.h"
#include "vector/block_loops.h"
#include "vector/float_to_int-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <class S, class T, OutOfRangeMode out_of_range, std::size_t block>
std::size_t kernel_blocks(const std::byte* src, std::byte* dst, std::size_t blocks,
                          RoundingMode rounding) {
  using Step = FloatToIntStep<S, T, out_of_range>;
  const typename Step::DT dt;
  const std::size_t lanes = hn::Lanes(typename Step::DW());
  const std::size_t group = std::max(lanes, block);
  const KeyFilter<typename Step::W>* no_keys = nullptr;
  const FastRun run =
      walk_stores(dt, blocks * block, group, dst, [&](std::size_t i, hn::Vec<decltype(dt)>& out) {
        return Step::convert(src, i, rounding, no_keys, out);
      });
  return run.converted / block;
}

// float64 to float32 to nearest, ties to even; true when a finite element became an infinity.
bool float64_to_float32_blocks(const std::byte* src, std::byte* dst, std::size_t blocks) {
  const hn::ScalableTag<double> d64;
  const hn::Rebind<float, decltype(d64)> d32;
  const std::size_t n = blocks * 2;
  const std::size_t lanes = hn::Lanes(d64);
  auto overflow = hn::FirstN(d64, 0);
  std::size_t i = 0;
  for (; i + lanes <= n; i += lanes) {
    const auto x = load_lanes(d64, src, i);
    const auto narrowed = narrow_to_f32(d32, x);
    const auto widened = hn::PromoteTo(d64, narrowed);
    overflow = hn::Or(overflow, hn::AndNot(hn::IsInf(x), hn::IsInf(widened)));
    store_lanes(d32, narrowed, dst, i);
  }
  bool tail_overflow = false;
  for (; i < n; ++i) {
    const double x = load_element<double>(src, i);
    const auto narrowed = static_cast<float>(x);
    tail_overflow = tail_overflow || kernels::float32_overflows(x, narrowed);
    store_element<float>(dst, i, narrowed);
  }
  return tail_overflow || !hn::AllFalse(d64, overflow);
}

const BlockLoops* KernelBlockLoops() {
  static const BlockLoops loops{
      hwy::TargetName(HWY_TARGET),
      &kernel_blocks<float, std::uint8_t, OutOfRangeMode::Clamp,
                     kernels::ToUint8Clamp<float>::block>,
      &kernel_blocks<double, std::uint8_t, OutOfRangeMode::Clamp,
                     kernels::ToUint8Clamp<double>::block>,
      &kernel_blocks<double, std::int32_t, OutOfRangeMode::Absent,
                     kernels::Float64ToInt32Checked::block>,
      &kernel_blocks<double, std::int32_t, OutOfRangeMode::Clamp,
                     kernels::Float64ToInt32Clamp::block>,
      &float64_to_float32_blocks,
  };
  return &loops;
}

}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morlit {
namespace vector {

HWY_EXPORT(KernelBlockLoops);

const BlockLoops& preferred_block_loops() {
  return *HWY_DYNAMIC_DISPATCH(KernelBlockLoops)();
}

}  // namespace vector

CastResult simd_float32_to_uint8_clamp(const void* src, std::size_t src_count, void* dst,
                                       std::size_t dst_count, RoundingMode rounding) {
  return kernels::run_block_kernel<kernels::ToUint8Clamp<float>>(
      src, src_count, dst, dst_count, rounding,
      vector::preferred_block_loops().float32_to_uint8_clamp);
}

CastResult simd_float64_to_uint8_clamp(const void* src, std::size_t src_count, void* dst,
                                       std::size_t dst_count, RoundingMode rounding) {
  return kernels::run_block_kernel<kernels::ToUint8Clamp<double>>(
      src, src_count, dst, dst_count, rounding,
      vector::preferred_block_loops().float64_to_uint8_clamp);
}

CastResult simd_float64_to_int32_checked(const void* src, std::size_t src_count, void* dst,
                                         std::size_t dst_count, RoundingMode rounding) {
  return kernels::run_block_kernel<kernels::Float64ToInt32Checked>(
      src, src_count, dst, dst_count, rounding,
      vector::preferred_block_loops().float64_to_int32_checked);
}

CastResult simd_float64_to_int32_clamp(const void* src, std::size_t src_count, void* dst,
                                       std::size_t dst_count, RoundingMode rounding) {
  return kernels::run_block_kernel<kernels::Float64ToInt32Clamp>(
      src, src_count, dst, dst_count, rounding,
      vector::preferred_block_loops().float64_to_int32_clamp);
}

CastResult simd_float64_to_float32(const void* src, std::size_t src_count, void* dst,
                                   std::size_t dst_count, bool check_overflow) {
  return kernels::run_float64_to_float32(src, src_count, dst, dst_count, check_overflow,
                                         vector::preferred_block_loops().float64_to_float32);
}

}  // namespace morlit
#endif
