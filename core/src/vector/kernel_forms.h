// Every way this build can run a kernel: the public entry point, the scalar drivers with each
// block-loop set the processor runs, and the scalar drivers alone. The tests compare them and
// the benchmark times them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hwy/targets.h"
#include "morlit/kernels.h"
#include "vector/block_drivers.h"
#include "vector/block_loops.h"

namespace morlit::kernels {

enum class Kernel {
  Float32ToUint8Clamp,
  Float64ToUint8Clamp,
  Float64ToInt32Checked,
  Float64ToInt32Clamp,
  Float64ToFloat32,
};

inline constexpr Kernel all_kernels[] = {Kernel::Float32ToUint8Clamp, Kernel::Float64ToUint8Clamp,
                                         Kernel::Float64ToInt32Checked, Kernel::Float64ToInt32Clamp,
                                         Kernel::Float64ToFloat32};

inline const char* kernel_name(Kernel kernel) {
  switch (kernel) {
    case Kernel::Float32ToUint8Clamp:
      return "float32->uint8 clamp";
    case Kernel::Float64ToUint8Clamp:
      return "float64->uint8 clamp";
    case Kernel::Float64ToInt32Checked:
      return "float64->int32 checked";
    case Kernel::Float64ToInt32Clamp:
      return "float64->int32 clamp";
    case Kernel::Float64ToFloat32:
      break;
  }
  return "float64->float32";
}

inline std::size_t source_width(Kernel kernel) {
  return kernel == Kernel::Float32ToUint8Clamp ? 4 : 8;
}
inline std::size_t target_width(Kernel kernel) {
  switch (kernel) {
    case Kernel::Float32ToUint8Clamp:
    case Kernel::Float64ToUint8Clamp:
      return 1;
    default:
      return 4;
  }
}

struct KernelForm {
  std::string name;
  bool entry_point;                 // the public function, whatever it dispatches to
  const vector::BlockLoops* loops;  // else the drivers with these loops, or with none
};

// The entry point, the drivers with the block loops of each vector target the processor runs
// (picked as Highway picks targets for a test), and the drivers alone.
inline std::vector<KernelForm> kernel_forms() {
  std::vector<KernelForm> forms{{"entry point", true, nullptr}};
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    const vector::BlockLoops& loops = vector::preferred_block_loops();
    forms.push_back({loops.name, false, &loops});
  }
  hwy::SetSupportedTargetsForTest(0);
  forms.push_back({"scalar", false, nullptr});
  return forms;
}

// mode: the rounding byte, or for float64->float32 the overflow check (non-zero: on).
inline CastResult run_kernel(Kernel kernel, const KernelForm& form, const void* src,
                             std::size_t src_count, void* dst, std::size_t dst_count,
                             std::uint8_t mode) {
  const auto rounding = static_cast<RoundingMode>(mode);
  const vector::BlockLoops* loops = form.loops;
  switch (kernel) {
    case Kernel::Float32ToUint8Clamp:
      if (form.entry_point)
        return simd_float32_to_uint8_clamp(src, src_count, dst, dst_count, rounding);
      return kernels::run_block_kernel<kernels::ToUint8Clamp<float>>(
          src, src_count, dst, dst_count, rounding,
          loops ? loops->float32_to_uint8_clamp : nullptr);
    case Kernel::Float64ToUint8Clamp:
      if (form.entry_point)
        return simd_float64_to_uint8_clamp(src, src_count, dst, dst_count, rounding);
      return kernels::run_block_kernel<kernels::ToUint8Clamp<double>>(
          src, src_count, dst, dst_count, rounding,
          loops ? loops->float64_to_uint8_clamp : nullptr);
    case Kernel::Float64ToInt32Checked:
      if (form.entry_point) {
        return simd_float64_to_int32_checked(src, src_count, dst, dst_count, rounding);
      }
      return kernels::run_block_kernel<kernels::Float64ToInt32Checked>(
          src, src_count, dst, dst_count, rounding,
          loops ? loops->float64_to_int32_checked : nullptr);
    case Kernel::Float64ToInt32Clamp:
      if (form.entry_point)
        return simd_float64_to_int32_clamp(src, src_count, dst, dst_count, rounding);
      return kernels::run_block_kernel<kernels::Float64ToInt32Clamp>(
          src, src_count, dst, dst_count, rounding,
          loops ? loops->float64_to_int32_clamp : nullptr);
    case Kernel::Float64ToFloat32:
      break;
  }
  if (form.entry_point) return simd_float64_to_float32(src, src_count, dst, dst_count, mode != 0);
  return kernels::run_float64_to_float32(src, src_count, dst, dst_count, mode != 0,
                                         loops ? loops->float64_to_float32 : nullptr);
}

}  // namespace morlit::kernels
