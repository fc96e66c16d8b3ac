// Rounding values into a narrower float format (float32 or float16 patterns) under any rounding
// mode, compiled once per vector target. The conversion gives the nearest value (ties to even),
// rounded once from the exact source; every other mode then steps it at most one place in its
// bit pattern towards the neighbour the mode asks for, deciding against the exact source.
#if defined(MORLIT_VECTOR_FLOAT_NARROWING_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MORLIT_VECTOR_FLOAT_NARROWING_INL_H_
#undef MORLIT_VECTOR_FLOAT_NARROWING_INL_H_
#else
#define MORLIT_VECTOR_FLOAT_NARROWING_INL_H_
#endif

#include <cstdint>
#include <type_traits>

#include "hwy/highway.h"
#include "morlit/element_types.h"
#include "morlit/modes.h"
#include "vector/vector_common-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The unsigned lanes that hold a pattern of the float element T.
template <class T, class D>
using PatternTag =
    hn::Rebind<std::conditional_t<std::is_same_v<T, float>, std::uint32_t, std::uint16_t>, D>;

// The lanes of a DS mask as a mask of the same number of narrower unsigned lanes (du).
template <class DU, class DS>
HWY_INLINE hn::Mask<DU> narrow_mask(DU du, DS ds, hn::Mask<DS> m) {
  const hn::RebindToUnsigned<DS> dsu;
  return hn::MaskFromVec(hn::TruncateTo(du, hn::BitCast(dsu, hn::VecFromMask(ds, m))));
}

// Steps of narrower patterns (du lanes) decided on DS lanes: +1, one place away from zero, where
// `away`; -1, one place towards zero, where `towards_zero`; else 0. Never both.
template <class DU, class DS>
HWY_INLINE hn::Vec<DU> pattern_steps(DU du, DS ds, hn::Mask<DS> away, hn::Mask<DS> towards_zero) {
  // A mask lane as a vector is all ones, that is -1.
  const hn::RebindToUnsigned<DS> dsu;
  const auto steps = hn::Sub(hn::BitCast(dsu, hn::VecFromMask(ds, towards_zero)),
                             hn::BitCast(dsu, hn::VecFromMask(ds, away)));
  return hn::TruncateTo(du, steps);
}

// float64 to float32, to nearest with ties to even. A magnitude from 2^128 - 2^103 (the midpoint
// above float32's largest value) on gives the infinity of its sign, which some targets' demotion
// would clamp to the largest finite value.
template <class DF32, class VF64>
HWY_INLINE hn::Vec<DF32> demote_to_nearest(DF32 df32, VF64 x) {
  const hn::DFromV<VF64> df64;
  const hn::RebindToUnsigned<DF32> du32;
  const auto nearest = hn::DemoteTo(df32, x);
  const auto overflows = hn::Ge(hn::Abs(x), hn::Set(df64, 0x1.ffffffp127));
  if (HWY_LIKELY(hn::AllFalse(df64, overflows))) return nearest;
  const auto infinity = hn::CopySign(hn::BitCast(df32, hn::Set(du32, 0x7F800000u)), nearest);
  return hn::IfThenElse(hn::RebindMask(df32, narrow_mask(du32, df64, overflows)), infinity,
                        nearest);
}

// float64 to float32, rounded to odd: an inexact result takes the neighbour whose last pattern
// bit is 1. With its 24 bits the result stands in for x towards float16 (11 bits): it rounds to
// the same float16, lies on the same side of every float16 value, and is a float16 midpoint
// only when x is one. Beyond float32's range it is the largest finite value, an infinity only
// for an infinite x.
template <class DF32, class VF64>
HWY_INLINE hn::Vec<DF32> demote_to_odd(DF32 df32, VF64 x) {
  const hn::DFromV<VF64> df64;
  const hn::RebindToUnsigned<DF32> du32;
  const auto nearest = demote_to_nearest(df32, x);
  const auto nearest_wide = hn::PromoteTo(df64, nearest);
  const auto bits = hn::BitCast(du32, nearest);
  // Compared as magnitudes: a NaN is neither short of x nor beyond it.
  const auto steps = pattern_steps(du32, df64, hn::Gt(hn::Abs(x), hn::Abs(nearest_wide)),
                                   hn::Lt(hn::Abs(x), hn::Abs(nearest_wide)));
  const auto even = hn::Eq(hn::And(bits, hn::Set(du32, 1u)), hn::Zero(du32));
  return hn::BitCast(df32, hn::Add(bits, hn::IfThenElseZero(even, steps)));
}

// The source lanes as the values a narrowing into T rounds and decides on: x itself, or for
// float64 to float16 x rounded to odd in float32 (see demote_to_odd).
template <class T, class VS>
HWY_INLINE auto rounding_source(VS x) {
  if constexpr (std::is_same_v<T, Float16> && std::is_same_v<hn::TFromV<VS>, double>) {
    return demote_to_odd(hn::Rebind<float, hn::DFromV<VS>>(), x);
  } else {
    return x;
  }
}

// The pattern of T nearest (ties to even) to the lanes x (float64 for a float32 T, float32 for
// float16); overflow gives an infinity and a NaN stays a quiet NaN with its sign and leading
// payload bits.
template <class T, class DU, class VS>
HWY_INLINE hn::Vec<DU> nearest_pattern(DU du, VS x) {
  if constexpr (std::is_same_v<T, float>) {
    return hn::BitCast(du, demote_to_nearest(hn::Rebind<float, DU>(), x));
  } else {
    return narrow_to_f16(du, x);
  }
}

// T patterns (unsigned lanes) as the values they stand for, exactly, in DS's float type.
template <class T, class DS, class VU>
HWY_INLINE hn::Vec<DS> widen_pattern(DS ds, VU bits) {
  const hn::Rebind<float, DS> df32;
  hn::Vec<decltype(df32)> wide;
  if constexpr (std::is_same_v<T, float>) {
    wide = hn::BitCast(df32, bits);
  } else {
    wide = widen_f16(df32, bits);
  }
  if constexpr (std::is_same_v<hn::TFromD<DS>, float>) {
    return wide;
  } else {
    return hn::PromoteTo(ds, wide);
  }
}

// The nearest-even patterns `bits` of the exact values x (DS lanes: a NaN x leaves its lane as
// it is) rounded by mode instead. A step away from zero is the pattern plus one, towards zero the
// pattern minus one: from zero it reaches the least subnormal of x's sign, from the largest
// finite value the infinity, and from an infinity the largest finite value.
template <class T, class DS, class VU>
HWY_INLINE VU round_pattern_by_mode(DS ds, hn::Vec<DS> x, VU bits, RoundingMode mode) {
  if (mode == RoundingMode::NearestEven) return bits;
  const hn::DFromV<VU> du;
  const auto nearest = widen_pattern<T>(ds, bits);
  const auto one = hn::Set(du, 1);
  // Magnitude comparisons: nearest lies nearer zero than x, or farther; NaN lanes neither.
  const auto short_of = hn::Gt(hn::Abs(x), hn::Abs(nearest));
  const auto beyond = hn::Lt(hn::Abs(x), hn::Abs(nearest));
  const auto negative = hn::Lt(x, hn::Zero(ds));
  auto away = hn::FirstN(ds, 0);
  auto towards_zero = hn::FirstN(ds, 0);
  switch (mode) {
    case RoundingMode::TowardsZero:
      towards_zero = beyond;
      break;
    case RoundingMode::TowardsPositive:
      away = hn::AndNot(negative, short_of);
      towards_zero = hn::And(negative, beyond);
      break;
    case RoundingMode::TowardsNegative:
      away = hn::And(negative, short_of);
      towards_zero = hn::AndNot(negative, beyond);
      break;
    case RoundingMode::NearestAway: {
      // A tie: x is the midpoint of nearest and its neighbour away from zero (exact in DS,
      // whose format is wider than T's; an infinite neighbour makes no midpoint).
      const auto next = widen_pattern<T>(ds, hn::Add(bits, one));
      const auto tie = hn::Eq(hn::Mul(hn::Add(nearest, next), hn::Set(ds, 0.5)), x);
      away = hn::And(short_of, tie);
      break;
    }
    case RoundingMode::NearestEven:
      break;
  }
  return hn::Add(bits, pattern_steps(du, ds, away, towards_zero));
}

// float64 to float32 under a mode other than nearest-even, on the float64 patterns
// (cut_to_float32_magnitude), where every result is zero or a normal float32. Returns false,
// leaving `bits` as it was, when some lane's result would be subnormal or beyond float32's
// largest value, or is an infinity or a NaN.
template <class DU32, class VF64>
HWY_INLINE bool round_normal_to_float32(DU32 du32, VF64 x, RoundingMode mode, hn::Vec<DU32>& bits) {
  const hn::DFromV<VF64> df64;
  const hn::RebindToUnsigned<decltype(df64)> du64;
  const auto magnitude = cut_to_float32_magnitude(df64, x, mode);
  // 2^-126 <= magnitude <= the largest float32, in one unsigned comparison: below 2^-126 the
  // difference wraps around past every normal one. Infinities and NaNs lie above.
  constexpr std::uint64_t least_normal = 0x3810000000000000;
  constexpr std::uint64_t largest = 0x47EFFFFFE0000000;
  const auto above_least = hn::Sub(magnitude, hn::Set(du64, least_normal));
  const auto normal = hn::Lt(above_least, hn::Set(du64, largest - least_normal + 1));
  // A zero result is right too: it comes only from |x| < 2^-1045, far below float32's least
  // subnormal, and under a mode that rounds such an x to zero.
  const auto accepted = hn::Or(normal, hn::Eq(magnitude, hn::Zero(du64)));
  if (!hn::AllTrue(du64, accepted)) return false;
  const auto rounded = hn::CopySignToAbs(hn::BitCast(df64, magnitude), x);
  bits = hn::BitCast(du32, hn::DemoteTo(hn::Rebind<float, DU32>(), rounded));
  return true;
}

// Whether a finite lane of x gave an infinite T pattern. An infinite x gives the infinity under
// every mode, so that happened exactly when there are more infinite patterns than infinite x.
template <class T, class DS, class VU>
HWY_INLINE bool finite_became_infinite(DS ds, hn::Vec<DS> x, VU bits) {
  const hn::DFromV<VU> du;
  using U = hn::TFromD<decltype(du)>;
  constexpr auto magnitude = static_cast<U>(std::is_same_v<T, float> ? 0x7FFFFFFFu : 0x7FFFu);
  constexpr auto infinity = static_cast<U>(std::is_same_v<T, float> ? 0x7F800000u : 0x7C00u);
  const auto infinite = hn::Eq(hn::And(bits, hn::Set(du, magnitude)), hn::Set(du, infinity));
  if (hn::AllFalse(du, infinite)) return false;
  return hn::CountTrue(du, infinite) != hn::CountTrue(ds, hn::IsInf(x));
}

}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // MORLIT_VECTOR_FLOAT_NARROWING_INL_H_
