// The AVX2 block loops: four blocks per step (two for float64 to uint8), then single blocks
// with the SSE2 steps. Every function here carries the avx2 target itself, so nothing of this
// file runs before the processor has reported AVX2.
#include <immintrin.h>

#include "simd/vector_rounding.h"
#include "simd/x86_64/block_loops_x86.h"
#include "simd/x86_64/sse2_lanes.h"

#define MORLIT_AVX2 __attribute__((target("avx2")))

namespace morlit::x86 {
namespace {

MORLIT_AVX2 inline __m256 load_8_floats(const std::byte* p) {
  return _mm256_loadu_ps(reinterpret_cast<const float*>(p));
}
MORLIT_AVX2 inline __m256d load_4_doubles(const std::byte* p) {
  return _mm256_loadu_pd(reinterpret_cast<const double*>(p));
}
MORLIT_AVX2 inline __m256 nan_lanes(__m256 v) {
  return _mm256_cmp_ps(v, v, _CMP_UNORD_Q);
}
MORLIT_AVX2 inline __m256d nan_lanes(__m256d v) {
  return _mm256_cmp_pd(v, v, _CMP_UNORD_Q);
}

// Rounds and converts lanes whose rounded values fit int32 (nearest: the processor's default
// rounding mode, ties to even).
template <RoundingMode mode>
MORLIT_AVX2 inline __m256i to_int32(__m256 v) {
  if constexpr (mode == RoundingMode::NearestEven) {
    return _mm256_cvtps_epi32(v);
  } else if constexpr (mode == RoundingMode::TowardsZero) {
    return _mm256_cvttps_epi32(v);
  } else if constexpr (mode == RoundingMode::TowardsPositive) {
    return _mm256_cvttps_epi32(_mm256_round_ps(v, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
  } else {
    return _mm256_cvttps_epi32(_mm256_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
  }
}
template <RoundingMode mode>
MORLIT_AVX2 inline __m128i to_int32(__m256d v) {
  if constexpr (mode == RoundingMode::NearestEven) {
    return _mm256_cvtpd_epi32(v);
  } else if constexpr (mode == RoundingMode::TowardsZero) {
    return _mm256_cvttpd_epi32(v);
  } else if constexpr (mode == RoundingMode::TowardsPositive) {
    return _mm256_cvttpd_epi32(_mm256_round_pd(v, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
  } else {
    return _mm256_cvttpd_epi32(_mm256_round_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
  }
}

template <RoundingMode mode>
MORLIT_AVX2 inline __m256i uint8_lanes(__m256 v) {
  return to_int32<mode>(
      _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f)));
}
template <RoundingMode mode>
MORLIT_AVX2 inline __m128i uint8_lanes(__m256d v) {
  return to_int32<mode>(
      _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0)));
}
template <RoundingMode mode>
MORLIT_AVX2 inline __m128i int32_lanes(__m256d v) {
  return to_int32<mode>(
      _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(-2147483648.0)), _mm256_set1_pd(2147483647.0)));
}
template <RoundingMode mode>
MORLIT_AVX2 inline __m256d int32_fit_lanes(__m256d v) {
  constexpr Int32SourceRange range = int32_source_range<mode>();
  return _mm256_and_pd(_mm256_cmp_pd(v, _mm256_set1_pd(range.lowest), _CMP_GE_OQ),
                       _mm256_cmp_pd(v, _mm256_set1_pd(range.beyond), _CMP_LT_OQ));
}
MORLIT_AVX2 inline __m256d float32_overflow_lanes(__m256d v) {
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
  return _mm256_and_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1.ffffffp127), _CMP_GE_OQ),
                       _mm256_cmp_pd(magnitude, _mm256_set1_pd(__builtin_inf()), _CMP_LT_OQ));
}

template <RoundingMode mode>
MORLIT_AVX2 std::size_t float32_to_uint8_loop(const std::byte* src, std::byte* dst,
                                              std::size_t blocks) {
  std::size_t b = 0;
  for (; b + 4 <= blocks; b += 4) {
    const std::byte* s = src + b * 32;
    const __m256 v0 = load_8_floats(s), v1 = load_8_floats(s + 32);
    const __m256 v2 = load_8_floats(s + 64), v3 = load_8_floats(s + 96);
    const __m256 nan = _mm256_or_ps(_mm256_or_ps(nan_lanes(v0), nan_lanes(v1)),
                                    _mm256_or_ps(nan_lanes(v2), nan_lanes(v3)));
    if (_mm256_movemask_ps(nan) != 0) break;
    // The packs work within 128-bit halves; the permutation puts the blocks back in order.
    const __m256i w01 = _mm256_packs_epi32(uint8_lanes<mode>(v0), uint8_lanes<mode>(v1));
    const __m256i w23 = _mm256_packs_epi32(uint8_lanes<mode>(v2), uint8_lanes<mode>(v3));
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(w01, w23),
                                                      _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + b * 8), bytes);
  }
  for (; b < blocks; ++b) {
    if (!sse2::float32_to_uint8_block<mode>(src + b * 32, dst + b * 8)) break;
  }
  return b;
}

template <RoundingMode mode>
MORLIT_AVX2 std::size_t float64_to_uint8_loop(const std::byte* src, std::byte* dst,
                                              std::size_t blocks) {
  std::size_t b = 0;
  for (; b + 2 <= blocks; b += 2) {
    const std::byte* s = src + b * 64;
    const __m256d v0 = load_4_doubles(s), v1 = load_4_doubles(s + 32);
    const __m256d v2 = load_4_doubles(s + 64), v3 = load_4_doubles(s + 96);
    const __m256d nan = _mm256_or_pd(_mm256_or_pd(nan_lanes(v0), nan_lanes(v1)),
                                     _mm256_or_pd(nan_lanes(v2), nan_lanes(v3)));
    if (_mm256_movemask_pd(nan) != 0) break;
    const __m128i w01 = _mm_packs_epi32(uint8_lanes<mode>(v0), uint8_lanes<mode>(v1));
    const __m128i w23 = _mm_packs_epi32(uint8_lanes<mode>(v2), uint8_lanes<mode>(v3));
    sse2::store_128(dst + b * 8, _mm_packus_epi16(w01, w23));
  }
  for (; b < blocks; ++b) {
    if (!sse2::float64_to_uint8_block<mode>(src + b * 64, dst + b * 8)) break;
  }
  return b;
}

template <RoundingMode mode>
MORLIT_AVX2 std::size_t float64_to_int32_clamp_loop(const std::byte* src, std::byte* dst,
                                                    std::size_t blocks) {
  std::size_t b = 0;
  for (; b + 4 <= blocks; b += 4) {
    const std::byte* s = src + b * 16;
    const __m256d v0 = load_4_doubles(s), v1 = load_4_doubles(s + 32);
    if (_mm256_movemask_pd(_mm256_or_pd(nan_lanes(v0), nan_lanes(v1))) != 0) break;
    sse2::store_128(dst + b * 8, int32_lanes<mode>(v0));
    sse2::store_128(dst + b * 8 + 16, int32_lanes<mode>(v1));
  }
  for (; b < blocks; ++b) {
    if (!sse2::float64_to_int32_clamp_block<mode>(src + b * 16, dst + b * 8)) break;
  }
  return b;
}

template <RoundingMode mode>
MORLIT_AVX2 std::size_t float64_to_int32_checked_loop(const std::byte* src, std::byte* dst,
                                                      std::size_t blocks) {
  std::size_t b = 0;
  for (; b + 4 <= blocks; b += 4) {
    const std::byte* s = src + b * 16;
    const __m256d v0 = load_4_doubles(s), v1 = load_4_doubles(s + 32);
    const __m256d fit = _mm256_and_pd(int32_fit_lanes<mode>(v0), int32_fit_lanes<mode>(v1));
    if (_mm256_movemask_pd(fit) != 0b1111) break;
    sse2::store_128(dst + b * 8, to_int32<mode>(v0));
    sse2::store_128(dst + b * 8 + 16, to_int32<mode>(v1));
  }
  for (; b < blocks; ++b) {
    if (!sse2::float64_to_int32_checked_block<mode>(src + b * 16, dst + b * 8)) break;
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

MORLIT_AVX2 bool float64_to_float32(const std::byte* src, std::byte* dst, std::size_t blocks) {
  __m256d overflow = _mm256_setzero_pd();
  std::size_t b = 0;
  for (; b + 4 <= blocks; b += 4) {
    const std::byte* s = src + b * 16;
    const __m256d v0 = load_4_doubles(s), v1 = load_4_doubles(s + 32);
    _mm_storeu_ps(reinterpret_cast<float*>(dst + b * 8), _mm256_cvtpd_ps(v0));
    _mm_storeu_ps(reinterpret_cast<float*>(dst + b * 8 + 16), _mm256_cvtpd_ps(v1));
    overflow = _mm256_or_pd(overflow,
                            _mm256_or_pd(float32_overflow_lanes(v0), float32_overflow_lanes(v1)));
  }
  bool overflowed = _mm256_movemask_pd(overflow) != 0;
  for (; b < blocks; ++b) {
    overflowed = sse2::float64_to_float32_block(src + b * 16, dst + b * 8) || overflowed;
  }
  return overflowed;
}

}  // namespace

constinit const simd::BlockLoops avx2_block_loops{"avx2",
                                                  float32_to_uint8,
                                                  float64_to_uint8,
                                                  float64_to_int32_checked,
                                                  float64_to_int32_clamp,
                                                  float64_to_float32};

}  // namespace morlit::x86
