// The Advanced SIMD block loops. Loads and stores go through memcpy, which compiles to the
// plain vector load and store and allows any alignment.
#include <arm_neon.h>

#include <array>
#include <cstring>

#include "simd/block_loops.h"
#include "simd/kernel_entry_points.h"
#include "simd/vector_rounding.h"

namespace morlit::aarch64 {
namespace {

inline float32x4_t load_floats(const std::byte* p) {
  float32x4_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline float64x2_t load_doubles(const std::byte* p) {
  float64x2_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class Vector>
inline void store(std::byte* p, Vector v) {
  std::memcpy(p, &v, sizeof v);
}

// All-ones lanes for the numbers, zero for the NaNs.
inline uint32x4_t number_lanes(float32x4_t v) {
  return vceqq_f32(v, v);
}
inline uint64x2_t number_lanes(float64x2_t v) {
  return vceqq_f64(v, v);
}
inline bool all_lanes(uint32x4_t mask) {
  return vminvq_u32(mask) != 0;
}
inline bool all_lanes(uint64x2_t mask) {
  return vminvq_u32(vreinterpretq_u32_u64(mask)) != 0;
}

// Each rounding instruction has its mode built in; none reads the control register.
template <RoundingMode mode>
inline float32x4_t round_integral(float32x4_t v) {
  if constexpr (mode == RoundingMode::NearestEven) return vrndnq_f32(v);
  if constexpr (mode == RoundingMode::TowardsZero) return vrndq_f32(v);
  if constexpr (mode == RoundingMode::TowardsPositive) return vrndpq_f32(v);
  if constexpr (mode == RoundingMode::TowardsNegative) return vrndmq_f32(v);
}
template <RoundingMode mode>
inline float64x2_t round_integral(float64x2_t v) {
  if constexpr (mode == RoundingMode::NearestEven) return vrndnq_f64(v);
  if constexpr (mode == RoundingMode::TowardsZero) return vrndq_f64(v);
  if constexpr (mode == RoundingMode::TowardsPositive) return vrndpq_f64(v);
  if constexpr (mode == RoundingMode::TowardsNegative) return vrndmq_f64(v);
}

// Rounded, limited to [+0, 255] (the maximum turns -0 into +0) and converted.
template <RoundingMode mode>
inline uint32x4_t uint8_lanes(float32x4_t v) {
  const float32x4_t limited =
      vminq_f32(vmaxq_f32(round_integral<mode>(v), vdupq_n_f32(0.0f)), vdupq_n_f32(255.0f));
  return vcvtq_u32_f32(limited);
}
// Two float64 lanes through 64-bit integers, keeping their low 32 bits.
template <RoundingMode mode>
inline int32x2_t uint8_lanes(float64x2_t v) {
  const float64x2_t limited =
      vminq_f64(vmaxq_f64(round_integral<mode>(v), vdupq_n_f64(0.0)), vdupq_n_f64(255.0));
  return vmovn_s64(vcvtq_s64_f64(limited));
}
template <RoundingMode mode>
inline int32x2_t int32_lanes(float64x2_t v) {
  const float64x2_t limited = vminq_f64(
      vmaxq_f64(round_integral<mode>(v), vdupq_n_f64(-2147483648.0)), vdupq_n_f64(2147483647.0));
  return vmovn_s64(vcvtq_s64_f64(limited));
}

template <RoundingMode mode>
inline bool float32_to_uint8_block(const std::byte* src, std::byte* dst) {
  const float32x4_t a = load_floats(src), b = load_floats(src + 16);
  if (!all_lanes(vandq_u32(number_lanes(a), number_lanes(b)))) return false;
  const uint16x8_t words =
      vcombine_u16(vqmovn_u32(uint8_lanes<mode>(a)), vqmovn_u32(uint8_lanes<mode>(b)));
  store(dst, vqmovn_u16(words));
  return true;
}

template <RoundingMode mode>
std::size_t float32_to_uint8_loop(const std::byte* src, std::byte* dst, std::size_t blocks) {
  std::size_t b = 0;
  for (; b + 2 <= blocks; b += 2) {
    const std::byte* s = src + b * 32;
    const float32x4_t v0 = load_floats(s), v1 = load_floats(s + 16);
    const float32x4_t v2 = load_floats(s + 32), v3 = load_floats(s + 48);
    const uint32x4_t numbers = vandq_u32(vandq_u32(number_lanes(v0), number_lanes(v1)),
                                         vandq_u32(number_lanes(v2), number_lanes(v3)));
    if (!all_lanes(numbers)) break;
    const uint16x8_t w01 =
        vcombine_u16(vqmovn_u32(uint8_lanes<mode>(v0)), vqmovn_u32(uint8_lanes<mode>(v1)));
    const uint16x8_t w23 =
        vcombine_u16(vqmovn_u32(uint8_lanes<mode>(v2)), vqmovn_u32(uint8_lanes<mode>(v3)));
    store(dst + b * 8, vcombine_u8(vqmovn_u16(w01), vqmovn_u16(w23)));
  }
  for (; b < blocks; ++b) {
    if (!float32_to_uint8_block<mode>(src + b * 32, dst + b * 8)) break;
  }
  return b;
}

template <RoundingMode mode>
std::size_t float64_to_uint8_loop(const std::byte* src, std::byte* dst, std::size_t blocks) {
  std::size_t b = 0;
  for (; b < blocks; ++b) {
    const std::byte* s = src + b * 64;
    const float64x2_t v0 = load_doubles(s), v1 = load_doubles(s + 16);
    const float64x2_t v2 = load_doubles(s + 32), v3 = load_doubles(s + 48);
    const uint64x2_t numbers = vandq_u64(vandq_u64(number_lanes(v0), number_lanes(v1)),
                                         vandq_u64(number_lanes(v2), number_lanes(v3)));
    if (!all_lanes(numbers)) break;
    const int32x4_t i01 = vcombine_s32(uint8_lanes<mode>(v0), uint8_lanes<mode>(v1));
    const int32x4_t i23 = vcombine_s32(uint8_lanes<mode>(v2), uint8_lanes<mode>(v3));
    store(dst + b * 8, vqmovun_s16(vcombine_s16(vqmovn_s32(i01), vqmovn_s32(i23))));
  }
  return b;
}

template <RoundingMode mode>
std::size_t float64_to_int32_clamp_loop(const std::byte* src, std::byte* dst, std::size_t blocks) {
  std::size_t b = 0;
  for (; b + 2 <= blocks; b += 2) {
    const float64x2_t v0 = load_doubles(src + b * 16), v1 = load_doubles(src + b * 16 + 16);
    if (!all_lanes(vandq_u64(number_lanes(v0), number_lanes(v1)))) break;
    store(dst + b * 8, vcombine_s32(int32_lanes<mode>(v0), int32_lanes<mode>(v1)));
  }
  for (; b < blocks; ++b) {
    const float64x2_t v = load_doubles(src + b * 16);
    if (!all_lanes(number_lanes(v))) break;
    store(dst + b * 8, int32_lanes<mode>(v));
  }
  return b;
}

// All-ones lanes for numbers whose rounded value lies in int32's range.
inline uint64x2_t int32_fit_lanes(float64x2_t v, float64x2_t rounded) {
  const uint64x2_t inside = vandq_u64(vcgeq_f64(rounded, vdupq_n_f64(-2147483648.0)),
                                      vcleq_f64(rounded, vdupq_n_f64(2147483647.0)));
  return vandq_u64(inside, number_lanes(v));
}

template <RoundingMode mode>
std::size_t float64_to_int32_checked_loop(const std::byte* src, std::byte* dst,
                                          std::size_t blocks) {
  std::size_t b = 0;
  for (; b + 2 <= blocks; b += 2) {
    const float64x2_t v0 = load_doubles(src + b * 16), v1 = load_doubles(src + b * 16 + 16);
    const float64x2_t r0 = round_integral<mode>(v0), r1 = round_integral<mode>(v1);
    if (!all_lanes(vandq_u64(int32_fit_lanes(v0, r0), int32_fit_lanes(v1, r1)))) break;
    store(dst + b * 8, vcombine_s32(vmovn_s64(vcvtq_s64_f64(r0)), vmovn_s64(vcvtq_s64_f64(r1))));
  }
  for (; b < blocks; ++b) {
    const float64x2_t v = load_doubles(src + b * 16);
    const float64x2_t r = round_integral<mode>(v);
    if (!all_lanes(int32_fit_lanes(v, r))) break;
    store(dst + b * 8, vmovn_s64(vcvtq_s64_f64(r)));
  }
  return b;
}

// All-ones lanes where a finite value becomes an infinity in float32: from the midpoint between
// the largest float32 and 2^128 on (that tie goes to the even 2^128).
inline uint64x2_t float32_overflow_lanes(float64x2_t v) {
  return vandq_u64(vcageq_f64(v, vdupq_n_f64(0x1.ffffffp127)),
                   vcaltq_f64(v, vdupq_n_f64(__builtin_inf())));
}

// The narrowing conversions round by the control register, left at to nearest, ties to even.
bool float64_to_float32(const std::byte* src, std::byte* dst, std::size_t blocks) {
  uint64x2_t overflow = vdupq_n_u64(0);
  std::size_t b = 0;
  for (; b + 2 <= blocks; b += 2) {
    const float64x2_t v0 = load_doubles(src + b * 16), v1 = load_doubles(src + b * 16 + 16);
    store(dst + b * 8, vcvt_high_f32_f64(vcvt_f32_f64(v0), v1));
    overflow =
        vorrq_u64(overflow, vorrq_u64(float32_overflow_lanes(v0), float32_overflow_lanes(v1)));
  }
  if (b < blocks) {
    const float64x2_t v = load_doubles(src + b * 16);
    store(dst + b * 8, vcvt_f32_f64(v));
    overflow = vorrq_u64(overflow, float32_overflow_lanes(v));
  }
  return vmaxvq_u32(vreinterpretq_u32_u64(overflow)) != 0;
}

std::size_t float32_to_uint8(const std::byte* src, std::byte* dst, std::size_t blocks,
                             RoundingMode rounding) {
  return simd::with_vector_rounding(
      rounding, [&]<RoundingMode mode>() { return float32_to_uint8_loop<mode>(src, dst, blocks); });
}

std::size_t float64_to_uint8(const std::byte* src, std::byte* dst, std::size_t blocks,
                             RoundingMode rounding) {
  return simd::with_vector_rounding(
      rounding, [&]<RoundingMode mode>() { return float64_to_uint8_loop<mode>(src, dst, blocks); });
}

std::size_t float64_to_int32_checked(const std::byte* src, std::byte* dst, std::size_t blocks,
                                     RoundingMode rounding) {
  return simd::with_vector_rounding(rounding, [&]<RoundingMode mode>() {
    return float64_to_int32_checked_loop<mode>(src, dst, blocks);
  });
}

std::size_t float64_to_int32_clamp(const std::byte* src, std::byte* dst, std::size_t blocks,
                                   RoundingMode rounding) {
  return simd::with_vector_rounding(rounding, [&]<RoundingMode mode>() {
    return float64_to_int32_clamp_loop<mode>(src, dst, blocks);
  });
}

constexpr simd::BlockLoops neon_block_loops{"neon",
                                            float32_to_uint8,
                                            float64_to_uint8,
                                            float64_to_int32_checked,
                                            float64_to_int32_clamp,
                                            float64_to_float32};

}  // namespace
}  // namespace morlit::aarch64

namespace morlit::simd {

// Advanced SIMD is part of every AArch64 processor.
std::span<const BlockLoops> runnable_block_loops() {
  static constexpr std::array<BlockLoops, 1> sets{aarch64::neon_block_loops};
  return sets;
}

}  // namespace morlit::simd
