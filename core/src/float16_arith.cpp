// float16 arithmetic. Apart from add and subtract on AArch64, the work is done in float32,
// where every step is exact or rounds once to the float16 result.
#include <cmath>

#include "float16_form.h"
#include "float16_hardware.h"
#include "float16_soft.h"
#include "morlit/float16.h"

namespace morlit {

namespace {

Float16 narrow_soft(float x) {
  return soft_impl::narrow_to_f16(x);
}

}  // namespace

Float16 f16_add(Float16 a, Float16 b) {
#if MORLIT_FP16_HARDWARE_FORMS
  if (detail::fp16_hardware_form()) {
    return hw::f16_add(a, b);
  }
#endif
  const float sum = soft_impl::widen_f16<float>(a) + soft_impl::widen_f16<float>(b);
  return soft_impl::narrow_arithmetic_result(sum, a, b, narrow_soft);
}

Float16 f16_sub(Float16 a, Float16 b) {
#if MORLIT_FP16_HARDWARE_FORMS
  if (detail::fp16_hardware_form()) {
    return hw::f16_sub(a, b);
  }
#endif
  const float difference = soft_impl::widen_f16<float>(a) - soft_impl::widen_f16<float>(b);
  return soft_impl::narrow_arithmetic_result(difference, a, b, narrow_soft);
}

// The float32 absolute value between two exact conversions only clears the sign and quiets a
// NaN, so that is done on the pattern.
Float16 f16_abs(Float16 a) {
  auto bits = static_cast<std::uint16_t>(a.bits & 0x7FFFu);
  if (f16_is_nan(a)) {
    bits |= soft_impl::kF16QuietBit;
  }
  return Float16{bits};
}

Float16 f16_rem_euclid(Float16 t, Float16 r) {
  const float x = f16_to_f32(t);
  const float y = f16_to_f32(r);
  float m = std::fmod(x, y);  // exact, sign of x
  if (m < 0.0f) {
    m += std::fabs(y);
  }
  return soft_impl::narrow_arithmetic_result(m, t, r, f32_to_f16);
}

Float16 f16_round(Float16 a, RoundingMode mode) {
  const float x = f16_to_f32(a);
  float rounded = x;
  switch (mode) {
    case RoundingMode::NearestEven:
      rounded = std::nearbyint(x);
      break;
    case RoundingMode::TowardsZero:
      rounded = std::trunc(x);
      break;
    case RoundingMode::TowardsPositive:
      rounded = std::ceil(x);
      break;
    case RoundingMode::TowardsNegative:
      rounded = std::floor(x);
      break;
    case RoundingMode::NearestAway:
      // |x| + 0.5 is exact for every float16 value, so ties go away from zero.
      rounded = std::copysign(std::floor(std::fabs(x) + 0.5f), x);
      break;
  }
  return f32_to_f16(rounded);
}

bool f16_lt(Float16 a, Float16 b) {
  if (f16_is_nan(a) || f16_is_nan(b)) {
    return false;
  }
  const bool a_negative = (a.bits & 0x8000u) != 0;
  const bool b_negative = (b.bits & 0x8000u) != 0;
  if (!a_negative && !b_negative) {
    return a.bits < b.bits;
  }
  if (a_negative && !b_negative) {
    return !(f16_is_zero(a) && f16_is_zero(b));
  }
  if (!a_negative) {
    return false;
  }
  return a.bits > b.bits;
}

}  // namespace morlit
