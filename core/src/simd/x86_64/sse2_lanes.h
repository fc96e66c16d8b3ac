// SSE2 building blocks of the x86-64 block loops, and the one-block steps that both the SSE2
// and the AVX2 loops use for the blocks left after their wider groups. SSE2 is part of every
// x86-64 processor, so nothing here needs a feature check.
#pragma once

#include <emmintrin.h>

#include <cstddef>

#include "morlit/modes.h"
#include "simd/x86_64/int32_source_range.h"

namespace morlit::x86::sse2 {

inline __m128 load_floats(const std::byte* p) {
  return _mm_loadu_ps(reinterpret_cast<const float*>(p));
}
inline __m128d load_doubles(const std::byte* p) {
  return _mm_loadu_pd(reinterpret_cast<const double*>(p));
}
inline void store_128(std::byte* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline void store_64(std::byte* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

inline __m128 nan_lanes(__m128 v) {
  return _mm_cmpunord_ps(v, v);
}
inline __m128d nan_lanes(__m128d v) {
  return _mm_cmpunord_pd(v, v);
}

// Rounds and converts lanes whose rounded values fit int32. The nearest mode uses the
// processor's rounding mode, left at its default (ties to even); floor and ceiling correct
// the truncated value by the sign of the rounding error.
template <RoundingMode mode>
inline __m128i to_int32(__m128 v) {
  if constexpr (mode == RoundingMode::NearestEven) {
    return _mm_cvtps_epi32(v);
  } else {
    const __m128i truncated = _mm_cvttps_epi32(v);
    if constexpr (mode == RoundingMode::TowardsZero) return truncated;
    const __m128 back = _mm_cvtepi32_ps(truncated);
    if constexpr (mode == RoundingMode::TowardsPositive) {
      return _mm_sub_epi32(truncated, _mm_castps_si128(_mm_cmplt_ps(back, v)));
    } else {
      return _mm_add_epi32(truncated, _mm_castps_si128(_mm_cmpgt_ps(back, v)));
    }
  }
}

// The same for two float64 lanes; the results are the two low int32 lanes.
template <RoundingMode mode>
inline __m128i to_int32(__m128d v) {
  if constexpr (mode == RoundingMode::NearestEven) {
    return _mm_cvtpd_epi32(v);
  } else {
    const __m128i truncated = _mm_cvttpd_epi32(v);
    if constexpr (mode == RoundingMode::TowardsZero) return truncated;
    const __m128d back = _mm_cvtepi32_pd(truncated);
    // 64-bit compare lanes 0 and 2 hold the masks of the two results.
    constexpr int low_dwords = _MM_SHUFFLE(3, 3, 2, 0);
    if constexpr (mode == RoundingMode::TowardsPositive) {
      const __m128i below = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(back, v)), low_dwords);
      return _mm_sub_epi32(truncated, below);
    } else {
      const __m128i above = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpgt_pd(back, v)), low_dwords);
      return _mm_add_epi32(truncated, above);
    }
  }
}

// Limiting to an integral range first and rounding afterwards gives the same value as the
// other way round, and keeps the conversion inside int32.
template <RoundingMode mode>
inline __m128i uint8_lanes(__m128 v) {
  return to_int32<mode>(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}
template <RoundingMode mode>
inline __m128i uint8_lanes(__m128d v) {
  return to_int32<mode>(_mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), _mm_set1_pd(255.0)));
}
template <RoundingMode mode>
inline __m128i int32_lanes(__m128d v) {
  return to_int32<mode>(
      _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(-2147483648.0)), _mm_set1_pd(2147483647.0)));
}

// All-ones lanes where the rounded value fits int32 (never for a NaN).
template <RoundingMode mode>
inline __m128d int32_fit_lanes(__m128d v) {
  constexpr Int32SourceRange range = int32_source_range<mode>();
  return _mm_and_pd(_mm_cmpge_pd(v, _mm_set1_pd(range.lowest)),
                    _mm_cmplt_pd(v, _mm_set1_pd(range.beyond)));
}

// All-ones lanes where a finite value becomes an infinity in float32: from the midpoint between
// the largest float32 and 2^128 on (that tie goes to the even 2^128).
inline __m128d float32_overflow_lanes(__m128d v) {
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
  return _mm_and_pd(_mm_cmpge_pd(magnitude, _mm_set1_pd(0x1.ffffffp127)),
                    _mm_cmplt_pd(magnitude, _mm_set1_pd(__builtin_inf())));
}

// One block each; false (nothing stored) when the block holds a NaN or, for the checked
// kernel, a value whose rounding does not fit int32.
template <RoundingMode mode>
inline bool float32_to_uint8_block(const std::byte* src, std::byte* dst) {
  const __m128 a = load_floats(src), b = load_floats(src + 16);
  if (_mm_movemask_ps(_mm_or_ps(nan_lanes(a), nan_lanes(b))) != 0) return false;
  const __m128i words = _mm_packs_epi32(uint8_lanes<mode>(a), uint8_lanes<mode>(b));
  store_64(dst, _mm_packus_epi16(words, words));
  return true;
}

template <RoundingMode mode>
inline bool float64_to_uint8_block(const std::byte* src, std::byte* dst) {
  const __m128d a = load_doubles(src), b = load_doubles(src + 16);
  const __m128d c = load_doubles(src + 32), d = load_doubles(src + 48);
  const __m128d nan =
      _mm_or_pd(_mm_or_pd(nan_lanes(a), nan_lanes(b)), _mm_or_pd(nan_lanes(c), nan_lanes(d)));
  if (_mm_movemask_pd(nan) != 0) return false;
  const __m128i ab = _mm_unpacklo_epi64(uint8_lanes<mode>(a), uint8_lanes<mode>(b));
  const __m128i cd = _mm_unpacklo_epi64(uint8_lanes<mode>(c), uint8_lanes<mode>(d));
  const __m128i words = _mm_packs_epi32(ab, cd);
  store_64(dst, _mm_packus_epi16(words, words));
  return true;
}

template <RoundingMode mode>
inline bool float64_to_int32_clamp_block(const std::byte* src, std::byte* dst) {
  const __m128d v = load_doubles(src);
  if (_mm_movemask_pd(nan_lanes(v)) != 0) return false;
  store_64(dst, int32_lanes<mode>(v));
  return true;
}

template <RoundingMode mode>
inline bool float64_to_int32_checked_block(const std::byte* src, std::byte* dst) {
  const __m128d v = load_doubles(src);
  if (_mm_movemask_pd(int32_fit_lanes<mode>(v)) != 0b11) return false;
  store_64(dst, to_int32<mode>(v));
  return true;
}

// Returns whether a finite element overflowed.
inline bool float64_to_float32_block(const std::byte* src, std::byte* dst) {
  const __m128d v = load_doubles(src);
  store_64(dst, _mm_castps_si128(_mm_cvtpd_ps(v)));
  return _mm_movemask_pd(float32_overflow_lanes(v)) != 0;
}

}  // namespace morlit::x86::sse2
