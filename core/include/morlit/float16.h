// IEEE 754 binary16, held as its bit pattern. A distinct type so that float16 and uint16
// element code never collide.
#pragma once

#include <cstdint>

#include "morlit/modes.h"

namespace morlit {

struct Float16 {
  std::uint16_t bits;

  friend constexpr bool operator==(Float16, Float16) = default;
};

static_assert(sizeof(Float16) == 2 && alignof(Float16) == 2);

constexpr bool f16_is_nan(Float16 x) {
  return (x.bits & 0x7FFFu) > 0x7C00u;
}
constexpr bool f16_is_inf(Float16 x) {
  return (x.bits & 0x7FFFu) == 0x7C00u;
}
constexpr bool f16_is_zero(Float16 x) {
  return (x.bits & 0x7FFFu) == 0;
}

// Conversions. Every narrowing rounds once, to nearest with ties to even, overflowing to an
// infinity and keeping NaNs quiet with their sign and leading payload bits.
float f16_to_f32(Float16 x);
double f16_to_f64(Float16 x);
Float16 f32_to_f16(float x);
Float16 f64_to_f16(double x);

// Arithmetic; each result is the correctly rounded float16 of the exact result.
Float16 f16_add(Float16 a, Float16 b);
Float16 f16_sub(Float16 a, Float16 b);
Float16 f16_abs(Float16 a);
Float16 f16_rem_euclid(Float16 t, Float16 r);
Float16 f16_round(Float16 a, RoundingMode mode);
bool f16_lt(Float16 a, Float16 b);

// The integer-only forms, exposed so tests can compare them with the hardware forms.
namespace soft {
float f16_to_f32(Float16 x);
double f16_to_f64(Float16 x);
Float16 f32_to_f16(float x);
Float16 f64_to_f16(double x);
}  // namespace soft

}  // namespace morlit
