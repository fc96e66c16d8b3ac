// F16C forms. Only these functions are compiled for F16C, and they run only after the
// processor has reported it, so a baseline x86-64 never meets a VEX instruction.
#include "float16_hardware.h"

#include "float16_soft.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#define MORLIT_F16C_TARGET __attribute__((target("f16c")))

namespace morlit::hw {

MORLIT_F16C_TARGET float f16_to_f32(Float16 x) {
  return _cvtsh_ss(x.bits);
}

MORLIT_F16C_TARGET double f16_to_f64(Float16 x) {
  return static_cast<double>(_cvtsh_ss(x.bits));
}

MORLIT_F16C_TARGET Float16 f32_to_f16(float x) {
  // The immediate selects round-to-nearest-even whatever MXCSR says.
  return Float16{static_cast<std::uint16_t>(_cvtss_sh(x, _MM_FROUND_TO_NEAREST_INT))};
}

MORLIT_F16C_TARGET Float16 f16_add(Float16 a, Float16 b) {
  return soft_impl::narrow_arithmetic_result(_cvtsh_ss(a.bits) + _cvtsh_ss(b.bits), a, b,
                                             f32_to_f16);
}

MORLIT_F16C_TARGET Float16 f16_sub(Float16 a, Float16 b) {
  return soft_impl::narrow_arithmetic_result(_cvtsh_ss(a.bits) - _cvtsh_ss(b.bits), a, b,
                                             f32_to_f16);
}

}  // namespace morlit::hw

#endif
