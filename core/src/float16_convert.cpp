// The float16 conversions: the hardware form where the processor has it, else the software one.
#include "float16_form.h"
#include "float16_hardware.h"
#include "float16_soft.h"
#include "morlit/float16.h"

namespace morlit {

float f16_to_f32(Float16 x) {
#if MORLIT_FP16_HARDWARE_FORMS
  if (detail::fp16_hardware_form()) {
    return hw::f16_to_f32(x);
  }
#endif
  return soft_impl::widen_f16<float>(x);
}

double f16_to_f64(Float16 x) {
#if MORLIT_FP16_HARDWARE_FORMS
  if (detail::fp16_hardware_form()) {
    return hw::f16_to_f64(x);
  }
#endif
  return soft_impl::widen_f16<double>(x);
}

Float16 f32_to_f16(float x) {
#if MORLIT_FP16_HARDWARE_FORMS
  if (detail::fp16_hardware_form()) {
    return hw::f32_to_f16(x);
  }
#endif
  return soft_impl::narrow_to_f16(x);
}

// Rounded once from the float64; x86 has no float64-to-float16 instruction.
Float16 f64_to_f16(double x) {
#if MORLIT_FP16_HARDWARE_NARROWS_F64
  if (detail::fp16_hardware_form()) {
    return hw::f64_to_f16(x);
  }
#endif
  return soft_impl::narrow_to_f16(x);
}

}  // namespace morlit
