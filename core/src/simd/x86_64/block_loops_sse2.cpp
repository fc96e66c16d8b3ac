// The SSE2 block loops: two or four blocks per step, then single blocks.
#include "simd/vector_rounding.h"
#include "simd/x86_64/block_loops_x86.h"
#include "simd/x86_64/sse2_lanes.h"

namespace morlit::x86 {
namespace {

using namespace sse2;

template <RoundingMode mode>
std::size_t float32_to_uint8_loop(const std::byte* src, std::byte* dst, std::size_t blocks) {
  std::size_t b = 0;
  for (; b + 2 <= blocks; b += 2) {
    const std::byte* s = src + b * 32;
    const __m128 v0 = load_floats(s), v1 = load_floats(s + 16);
    const __m128 v2 = load_floats(s + 32), v3 = load_floats(s + 48);
    const __m128 nan =
        _mm_or_ps(_mm_or_ps(nan_lanes(v0), nan_lanes(v1)), _mm_or_ps(nan_lanes(v2), nan_lanes(v3)));
    if (_mm_movemask_ps(nan) != 0) break;
    const __m128i w01 = _mm_packs_epi32(uint8_lanes<mode>(v0), uint8_lanes<mode>(v1));
    const __m128i w23 = _mm_packs_epi32(uint8_lanes<mode>(v2), uint8_lanes<mode>(v3));
    store_128(dst + b * 8, _mm_packus_epi16(w01, w23));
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
    if (!float64_to_uint8_block<mode>(src + b * 64, dst + b * 8)) break;
  }
  return b;
}

template <RoundingMode mode>
std::size_t float64_to_int32_clamp_loop(const std::byte* src, std::byte* dst, std::size_t blocks) {
  std::size_t b = 0;
  for (; b + 4 <= blocks; b += 4) {
    const std::byte* s = src + b * 16;
    const __m128d v0 = load_doubles(s), v1 = load_doubles(s + 16);
    const __m128d v2 = load_doubles(s + 32), v3 = load_doubles(s + 48);
    const __m128d nan =
        _mm_or_pd(_mm_or_pd(nan_lanes(v0), nan_lanes(v1)), _mm_or_pd(nan_lanes(v2), nan_lanes(v3)));
    if (_mm_movemask_pd(nan) != 0) break;
    store_128(dst + b * 8, _mm_unpacklo_epi64(int32_lanes<mode>(v0), int32_lanes<mode>(v1)));
    store_128(dst + b * 8 + 16, _mm_unpacklo_epi64(int32_lanes<mode>(v2), int32_lanes<mode>(v3)));
  }
  for (; b < blocks; ++b) {
    if (!float64_to_int32_clamp_block<mode>(src + b * 16, dst + b * 8)) break;
  }
  return b;
}

template <RoundingMode mode>
std::size_t float64_to_int32_checked_loop(const std::byte* src, std::byte* dst,
                                          std::size_t blocks) {
  std::size_t b = 0;
  for (; b + 4 <= blocks; b += 4) {
    const std::byte* s = src + b * 16;
    const __m128d v0 = load_doubles(s), v1 = load_doubles(s + 16);
    const __m128d v2 = load_doubles(s + 32), v3 = load_doubles(s + 48);
    const __m128d fit =
        _mm_and_pd(_mm_and_pd(int32_fit_lanes<mode>(v0), int32_fit_lanes<mode>(v1)),
                   _mm_and_pd(int32_fit_lanes<mode>(v2), int32_fit_lanes<mode>(v3)));
    if (_mm_movemask_pd(fit) != 0b11) break;
    store_128(dst + b * 8, _mm_unpacklo_epi64(to_int32<mode>(v0), to_int32<mode>(v1)));
    store_128(dst + b * 8 + 16, _mm_unpacklo_epi64(to_int32<mode>(v2), to_int32<mode>(v3)));
  }
  for (; b < blocks; ++b) {
    if (!float64_to_int32_checked_block<mode>(src + b * 16, dst + b * 8)) break;
  }
  return b;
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

bool float64_to_float32(const std::byte* src, std::byte* dst, std::size_t blocks) {
  __m128d overflow = _mm_setzero_pd();
  std::size_t b = 0;
  for (; b + 4 <= blocks; b += 4) {
    const std::byte* s = src + b * 16;
    const __m128d v0 = load_doubles(s), v1 = load_doubles(s + 16);
    const __m128d v2 = load_doubles(s + 32), v3 = load_doubles(s + 48);
    _mm_storeu_ps(reinterpret_cast<float*>(dst + b * 8),
                  _mm_movelh_ps(_mm_cvtpd_ps(v0), _mm_cvtpd_ps(v1)));
    _mm_storeu_ps(reinterpret_cast<float*>(dst + b * 8 + 16),
                  _mm_movelh_ps(_mm_cvtpd_ps(v2), _mm_cvtpd_ps(v3)));
    const __m128d lanes =
        _mm_or_pd(_mm_or_pd(float32_overflow_lanes(v0), float32_overflow_lanes(v1)),
                  _mm_or_pd(float32_overflow_lanes(v2), float32_overflow_lanes(v3)));
    overflow = _mm_or_pd(overflow, lanes);
  }
  bool overflowed = _mm_movemask_pd(overflow) != 0;
  for (; b < blocks; ++b) {
    overflowed = float64_to_float32_block(src + b * 16, dst + b * 8) || overflowed;
  }
  return overflowed;
}

}  // namespace

constinit const simd::BlockLoops sse2_block_loops{"sse2",
                                                  float32_to_uint8,
                                                  float64_to_uint8,
                                                  float64_to_int32_checked,
                                                  float64_to_int32_clamp,
                                                  float64_to_float32};

}  // namespace morlit::x86
