// The hardware float16 forms. MORLIT_FP16_HARDWARE_FORMS is 1 where they exist; they may be
// called only when the processor reports the feature (see float16_form.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "morlit/float16.h"

// F16C forms for GCC and Clang in their GNU mode (MinGW included). clang-cl declares the F16C
// intrinsics only in files built for F16C, and MSVC keeps the software forms.
#if defined(__x86_64__) && defined(__GNUC__)
#define MORLIT_FP16_HARDWARE_FORMS 1
#define MORLIT_FP16_HARDWARE_NARROWS_F64 0

namespace morlit::hw {
// F16C converts only; float32 does the arithmetic, which for float16 operands still gives the
// correctly rounded sum.
float f16_to_f32(Float16 x);
double f16_to_f64(Float16 x);
Float16 f32_to_f16(float x);
Float16 f16_add(Float16 a, Float16 b);
Float16 f16_sub(Float16 a, Float16 b);
}  // namespace morlit::hw

#elif defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
#define MORLIT_FP16_HARDWARE_FORMS 1
#define MORLIT_FP16_HARDWARE_NARROWS_F64 1

#include <arm_fp16.h>

// Half-precision arithmetic needs FEAT_FP16; the conversions are in every AArch64 processor.
// Clang names the feature "fullfp16" and declares the scalar FP16 intrinsics only in files built
// for it, so with Clang (clang-cl included) the arithmetic is on _Float16 values, which it adds
// in one half-precision instruction where the feature is enabled.
#if defined(__ARM_FEATURE_FP16_SCALAR_ARITHMETIC)
#define MORLIT_FP16_ARITHMETIC_TARGET
#elif defined(__clang__)
#define MORLIT_FP16_ARITHMETIC_TARGET __attribute__((target("fullfp16")))
#else
#define MORLIT_FP16_ARITHMETIC_TARGET __attribute__((target("arch=armv8.2-a+fp16")))
#endif

namespace morlit::hw {

// A float16 pattern as the compiler's half-precision type H (__fp16, or Clang's _Float16), and
// back.
template <class H = __fp16>
inline H to_half(Float16 x) {
  H h;
  std::memcpy(&h, &x.bits, sizeof h);
  return h;
}

template <class H>
inline Float16 from_half(H h) {
  static_assert(sizeof h == sizeof(Float16::bits));
  Float16 x;
  std::memcpy(&x.bits, &h, sizeof h);
  return x;
}

inline float f16_to_f32(Float16 x) {
  return static_cast<float>(to_half(x));
}
inline double f16_to_f64(Float16 x) {
  return static_cast<double>(to_half(x));
}
inline Float16 f32_to_f16(float x) {
  return from_half(static_cast<__fp16>(x));
}
// FCVT from double rounds once, unlike a trip through float.
inline Float16 f64_to_f16(double x) {
  return from_half(static_cast<__fp16>(x));
}

#if defined(__clang__)
MORLIT_FP16_ARITHMETIC_TARGET inline Float16 f16_add(Float16 a, Float16 b) {
  return from_half(to_half<_Float16>(a) + to_half<_Float16>(b));
}

MORLIT_FP16_ARITHMETIC_TARGET inline Float16 f16_sub(Float16 a, Float16 b) {
  return from_half(to_half<_Float16>(a) - to_half<_Float16>(b));
}
#else
MORLIT_FP16_ARITHMETIC_TARGET inline Float16 f16_add(Float16 a, Float16 b) {
  return from_half(vaddh_f16(to_half(a), to_half(b)));
}

MORLIT_FP16_ARITHMETIC_TARGET inline Float16 f16_sub(Float16 a, Float16 b) {
  return from_half(vsubh_f16(to_half(a), to_half(b)));
}
#endif

}  // namespace morlit::hw

#else
#define MORLIT_FP16_HARDWARE_FORMS 0
#define MORLIT_FP16_HARDWARE_NARROWS_F64 0
#endif
