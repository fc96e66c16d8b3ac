// The integer-only conversions, callable directly so tests can set them against the hardware.
#include "float16_soft.h"

namespace morlit::soft {

float f16_to_f32(Float16 x) {
  return soft_impl::widen_f16<float>(x);
}
double f16_to_f64(Float16 x) {
  return soft_impl::widen_f16<double>(x);
}
Float16 f32_to_f16(float x) {
  return soft_impl::narrow_to_f16(x);
}
Float16 f64_to_f16(double x) {
  return soft_impl::narrow_to_f16(x);
}

}  // namespace morlit::soft
