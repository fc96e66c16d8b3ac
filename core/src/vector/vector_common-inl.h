// Vector building blocks shared by every fast path, compiled once per vector target: lane types,
// unaligned loads and stores, exact float16 conversions, rounding to integral values, the
// scalar-map key test, and the group walk every fast path runs.
#if defined(MORLIT_VECTOR_COMMON_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MORLIT_VECTOR_COMMON_INL_H_
#undef MORLIT_VECTOR_COMMON_INL_H_
#else
#define MORLIT_VECTOR_COMMON_INL_H_
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "hwy/highway.h"
#include "morlit/element_types.h"
#include "morlit/loops/fast_path.h"
#include "morlit/modes.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The lane type that holds an element: float16 travels as its bit pattern.
template <class E>
using Lane = std::conditional_t<std::is_same_v<E, Float16>, std::uint16_t, E>;

template <class D>
HWY_INLINE hn::Vec<D> load_lanes(D d, const void* base, std::size_t index) {
  return hn::LoadU(d, static_cast<const hn::TFromD<D>*>(base) + index);
}

template <class D>
HWY_INLINE void store_lanes(D d, hn::Vec<D> v, void* base, std::size_t index) {
  hn::StoreU(v, d, static_cast<hn::TFromD<D>*>(base) + index);
}

// --- float16 -------------------------------------------------------------------------------

// Whether the target converts float16 with processor instructions (F16C comes with AVX2 and
// every later x86 target; every AArch64 processor converts). Elsewhere the integer forms below
// run: they round and handle infinities, NaNs and subnormals exactly, which an emulation need
// not.
#undef MORLIT_VECTOR_F16_HARDWARE
#if HWY_ARCH_ARM_A64 || (HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2 && !defined(HWY_DISABLE_F16C))
#define MORLIT_VECTOR_F16_HARDWARE 1
#else
#define MORLIT_VECTOR_F16_HARDWARE 0
#endif

// float16 patterns (u16 lanes) to float32, exactly; a NaN becomes a quiet NaN with its sign and
// payload, as the processor's conversion makes it.
template <class DF32, class VU16>
HWY_INLINE hn::Vec<DF32> widen_f16(DF32 df32, VU16 bits) {
#if MORLIT_VECTOR_F16_HARDWARE
  const hn::Rebind<hwy::float16_t, DF32> df16;
  return hn::PromoteTo(df32, hn::BitCast(df16, bits));
#else
  // Integer lanes are signed: every value compared here is below 2^31.
  const hn::RebindToSigned<DF32> di32;
  const hn::RebindToUnsigned<DF32> du32;
  const auto wide = hn::BitCast(di32, hn::PromoteTo(du32, bits));
  const auto sign = hn::ShiftLeft<16>(hn::And(wide, hn::Set(di32, 0x8000)));
  const auto magnitude = hn::And(wide, hn::Set(di32, 0x7FFF));
  // Normal numbers, infinities and NaNs: move exponent and significand into place and rebias;
  // an all-ones exponent stays all ones.
  const auto shifted = hn::ShiftLeft<13>(magnitude);
  const auto is_special = hn::Gt(magnitude, hn::Set(di32, 0x7BFF));
  const auto rebias =
      hn::IfThenElse(is_special, hn::Set(di32, (255 - 31) << 23), hn::Set(di32, (127 - 15) << 23));
  const auto is_nan = hn::Gt(magnitude, hn::Set(di32, 0x7C00));
  const auto normal =
      hn::Or(hn::Add(shifted, rebias), hn::IfThenElseZero(is_nan, hn::Set(di32, 0x00400000)));
  // Subnormals (and zero): the significand times 2^-24, exact in float32.
  const auto subnormal = hn::Mul(hn::ConvertTo(df32, magnitude), hn::Set(df32, 0x1p-24f));
  const auto is_subnormal = hn::Lt(magnitude, hn::Set(di32, 0x0400));
  const auto result = hn::IfThenElse(is_subnormal, hn::BitCast(di32, subnormal), normal);
  return hn::BitCast(df32, hn::Or(result, sign));
#endif
}

// float32 to float16 patterns (u16 lanes), rounded once to nearest with ties to even;
// overflow gives an infinity, a NaN stays a quiet NaN with its sign and leading payload bits.
template <class DU16, class VF32>
HWY_INLINE hn::Vec<DU16> narrow_to_f16(DU16 du16, VF32 v) {
#if MORLIT_VECTOR_F16_HARDWARE
  const hn::Rebind<hwy::float16_t, DU16> df16;
  return hn::BitCast(du16, hn::DemoteTo(df16, v));
#else
  const hn::Rebind<float, DU16> df32;
  const hn::RebindToSigned<decltype(df32)> di32;
  const hn::RebindToUnsigned<decltype(df32)> du32;
  // Integer lanes are signed: every magnitude compared here is below 2^31.
  const auto bits = hn::BitCast(di32, v);
  const auto sign = hn::ShiftRight<16>(hn::And(bits, hn::Set(di32, hwy::LimitsMin<int32_t>())));
  const auto magnitude = hn::And(bits, hn::Set(di32, 0x7FFFFFFF));
  const auto is_nan = hn::Gt(magnitude, hn::Set(di32, 0x7F800000));
  // A NaN keeps its leading payload bits and is made quiet.
  const auto nan16 =
      hn::Or(hn::And(hn::ShiftRight<13>(magnitude), hn::Set(di32, 0x03FF)), hn::Set(di32, 0x7E00));
  // From 65520 on the value rounds to an infinity (infinities included).
  const auto overflows = hn::Gt(magnitude, hn::Set(di32, 0x477FEFFF));
  // Normal results: rebias and round the 13 dropped bits to nearest, ties to even; a carry out
  // of the significand correctly bumps the exponent.
  const auto rebiased = hn::Sub(magnitude, hn::Set(di32, (127 - 15) << 23));
  const auto odd = hn::And(hn::ShiftRight<13>(rebiased), hn::Set(di32, 1));
  const auto normal16 = hn::ShiftRight<13>(hn::Add(hn::Add(rebiased, hn::Set(di32, 0x0FFF)), odd));
  // Below 2^-14 the result is subnormal: adding 0.5 in float32 lines the float16 subnormal
  // grid up with float32's last place, and the addition rounds to nearest even.
  const auto is_subnormal = hn::Lt(magnitude, hn::Set(di32, 0x38800000));
  const auto aligned = hn::Add(hn::BitCast(df32, magnitude), hn::Set(df32, 0.5f));
  const auto subnormal16 = hn::Sub(hn::BitCast(di32, aligned), hn::Set(di32, 0x3F000000));
  auto result = hn::IfThenElse(is_subnormal, subnormal16, normal16);
  result = hn::IfThenElse(overflows, hn::Set(di32, 0x7C00), result);
  result = hn::IfThenElse(is_nan, nan16, result);
  return hn::TruncateTo(du16, hn::BitCast(du32, hn::Or(result, sign)));
#endif
}

// --- float64 to float32 --------------------------------------------------------------------

// float64 to float32 rounded to nearest with ties to even; from float32's rounding bound on,
// an infinity of the sign (Highway's scalar target saturates instead).
template <class DF32, class VF64>
HWY_INLINE hn::Vec<DF32> narrow_to_f32(DF32 d32, VF64 x) {
  const hn::DFromV<VF64> d64;
  const hn::RebindToUnsigned<decltype(d64)> du64;
  const hn::RebindToUnsigned<DF32> du32;
  const auto narrowed = hn::DemoteTo(d32, x);
  const auto overflows = hn::Ge(hn::Abs(x), hn::Set(d64, 0x1.ffffffp127));  // not NaNs
  const auto overflow_lanes =
      hn::TruncateTo(du32, hn::BitCast(du64, hn::VecFromMask(d64, overflows)));
  const auto infinity =
      hn::CopySign(hn::Set(d32, std::numeric_limits<float>::infinity()), narrowed);
  return hn::IfThenElse(hn::MaskFromVec(hn::BitCast(d32, overflow_lanes)), infinity, narrowed);
}

// --- source values in the type they are compared and rounded in -------------------------------

// The float type a float source is worked in: float16 widens exactly to float32.
template <class S>
using WorkFloat = std::conditional_t<std::is_same_v<S, Float16>, float, S>;

// Loads Lanes(d) source elements as WorkFloat<S> lanes (d's lane type).
template <class S, class DW>
HWY_INLINE hn::Vec<DW> load_work_float(DW dw, const void* src, std::size_t index) {
  using W = hn::TFromD<DW>;
  if constexpr (std::is_same_v<S, Float16>) {
    if constexpr (std::is_same_v<W, float>) {
      const hn::Rebind<std::uint16_t, DW> du16;
      return widen_f16(dw, load_lanes(du16, src, index));
    } else {
      const hn::Rebind<std::uint16_t, DW> du16;
      const hn::Rebind<float, DW> df32;
      return hn::PromoteTo(dw, widen_f16(df32, load_lanes(du16, src, index)));
    }
  } else if constexpr (std::is_same_v<S, W>) {
    return load_lanes(dw, src, index);
  } else {
    const hn::Rebind<S, DW> ds;
    return hn::PromoteTo(dw, load_lanes(ds, src, index));
  }
}

// --- rounding -----------------------------------------------------------------------------

// v rounded to an integral value by mode; exact, halves away from zero for NearestAway.
// Infinities and NaNs pass unchanged. The mode is a run-time value: the branch is taken the
// same way for every vector of a call, and one loop serves all five modes.
template <class V>
HWY_INLINE V round_integral(V v, RoundingMode mode) {
  switch (mode) {
    case RoundingMode::TowardsZero:
      return hn::Trunc(v);
    case RoundingMode::TowardsPositive:
      return hn::Ceil(v);
    case RoundingMode::TowardsNegative:
      return hn::Floor(v);
    case RoundingMode::NearestAway: {
      // Adding the float just below one half, with v's sign, and truncating rounds halves away
      // from zero exactly: a fraction of one half reaches the next integer (1 - 2^-54 ties to
      // 1 from 0.5), any smaller fraction stays below it, and an integral v is unchanged.
      using T = hn::TFromV<V>;
      const hn::DFromV<V> d;
      const T below_half = std::is_same_v<T, float> ? T(0x1.fffffep-2f) : T(0x1.fffffffffffffp-2);
      return hn::Trunc(hn::Add(v, hn::CopySign(hn::Set(d, below_half), v)));
    }
    case RoundingMode::NearestEven:
      break;
  }
  return hn::Round(v);
}

// --- scalar-map keys ------------------------------------------------------------------------

// Lanes that may hit a key of the filter (compared in the filter's key type, d's lane type).
// Integer lanes, signed or unsigned, are ranged with Lt and Gt, which every supported Highway
// version has for both.
template <class D>
HWY_INLINE hn::Mask<D> may_hit_key(D d, hn::Vec<D> v, const KeyFilter<hn::TFromD<D>>& keys) {
  auto hit = hn::FirstN(d, 0);
  if (keys.use_range) {
    const auto low = hn::Set(d, keys.low);
    const auto high = hn::Set(d, keys.high);
    if constexpr (hwy::IsFloat<hn::TFromD<D>>()) {
      hit = hn::And(hn::Ge(v, low), hn::Le(v, high));
    } else {
      hit = hn::Not(hn::Or(hn::Lt(v, low), hn::Gt(v, high)));
    }
  } else {
    for (std::size_t k = 0; k < keys.exact_count; ++k) {
      hit = hn::Or(hit, hn::Eq(v, hn::Set(d, keys.exact[k])));
    }
  }
  if constexpr (hwy::IsFloat<hn::TFromD<D>>()) {
    if (keys.nan) hit = hn::Or(hit, hn::IsNaN(v));
  }
  return hit;
}

// The filter with its keys converted exactly to W, the type the lanes are compared in.
template <class W, class Key>
KeyFilter<W> widen_keys(const KeyFilter<Key>& keys) {
  KeyFilter<W> widened;
  widened.exact_count = keys.exact_count;
  for (std::size_t k = 0; k < keys.exact_count; ++k)
    widened.exact[k] = static_cast<W>(keys.exact[k]);
  widened.use_range = keys.use_range;
  widened.low = static_cast<W>(keys.low);
  widened.high = static_cast<W>(keys.high);
  widened.nan = keys.nan;
  return widened;
}

// --- modes --------------------------------------------------------------------------------

// body.template operator()<out_of_range>() with the mode as a compile-time constant.
template <class Body>
HWY_INLINE FastRun with_out_of_range(OutOfRangeMode mode, Body&& body) {
  switch (mode) {
    case OutOfRangeMode::Clamp:
      return body.template operator()<OutOfRangeMode::Clamp>();
    case OutOfRangeMode::Wrap:
      return body.template operator()<OutOfRangeMode::Wrap>();
    case OutOfRangeMode::Absent:
      break;
  }
  return body.template operator()<OutOfRangeMode::Absent>();
}

// The 29 low significand bits float32 drops, as a float64 pattern mask.
template <class DU>
HWY_INLINE hn::Vec<DU> float32_dropped_bits(DU du) {
  return hn::Set(du, (std::uint64_t{1} << 29) - 1);
}

// What a float64 pattern gets added before the 29 low significand bits that float32 drops are
// cut off, under mode (not nearest-even), in unsigned lanes: nothing towards zero; all of them
// where a directed mode rounds away from zero (`negative` is all ones where the value is
// negative); half of them for nearest-away.
template <class DU>
HWY_INLINE hn::Vec<DU> float32_cut_carry(DU du, hn::Vec<DU> negative, RoundingMode mode) {
  const auto dropped = float32_dropped_bits(du);
  switch (mode) {
    case RoundingMode::TowardsPositive:
      return hn::AndNot(negative, dropped);
    case RoundingMode::TowardsNegative:
      return hn::And(negative, dropped);
    case RoundingMode::NearestAway:
      return hn::Set(du, std::uint64_t{1} << 28);
    default:  // towards zero
      return hn::Zero(du);
  }
}

// |v|'s float64 pattern rounded to float32's precision under mode (not nearest-even), as an
// unsigned magnitude. The carry is added to the magnitude alone, which is below 2^63, so it can
// neither overflow the lane nor reach a sign: the result never falls below |v|'s pattern with
// the bits cut. A carry out of the significand moves to the next binade, as it should; an
// infinity or a NaN stays at or above infinity's pattern. Where the result lies in float32's
// normal range it is a float32 magnitude, so its demotion with v's sign is exact.
template <class D>
HWY_INLINE hn::Vec<hn::RebindToUnsigned<D>> cut_to_float32_magnitude(D, hn::Vec<D> v,
                                                                     RoundingMode mode) {
  const hn::RebindToUnsigned<D> du;
  const hn::RebindToSigned<D> di;
  const auto magnitude = hn::And(hn::BitCast(du, v), hn::Set(du, ~std::uint64_t{0} >> 1));
  const auto negative = hn::BitCast(du, hn::BroadcastSignBit(hn::BitCast(di, v)));
  const auto carry = float32_cut_carry(du, negative, mode);
  return hn::AndNot(float32_dropped_bits(du), hn::Add(magnitude, carry));
}

// The same rounding for finite lanes only, keeping the sign in place: a finite pattern's
// magnitude is below infinity's, so adding a carry below 2^29 can reach neither the sign bit
// nor a NaN. One step cheaper, for values known to be finite (integers converted exactly).
template <class D>
HWY_INLINE hn::Vec<D> cut_finite_to_float32(D d, hn::Vec<D> v, RoundingMode mode) {
  const hn::RebindToUnsigned<D> du;
  const hn::RebindToSigned<D> di;
  const auto bits = hn::BitCast(du, v);
  const auto negative = hn::BitCast(du, hn::BroadcastSignBit(hn::BitCast(di, v)));
  const auto carry = float32_cut_carry(du, negative, mode);
  return hn::BitCast(d, hn::AndNot(float32_dropped_bits(du), hn::Add(bits, carry)));
}

// --- the group walk -----------------------------------------------------------------------

// Runs whole groups of `group` elements, `step` at a time. check(index) says whether the `step`
// elements from index all pass, storing nothing; try_convert(index) does the same and stores
// them when they pass. A group is stored only when every step of it passed.
template <class Check, class TryConvert>
HWY_INLINE FastRun walk_groups(std::size_t n, std::size_t step, std::size_t group, Check check,
                               TryConvert try_convert) {
  std::size_t i = 0;
  if (group == step) {
    for (; i + group <= n; i += group) {
      if (!try_convert(i)) break;
    }
    return FastRun{i, group};
  }
  for (; i + group <= n; i += group) {
    bool passes = true;
    for (std::size_t j = 0; j < group && passes; j += step) passes = check(i + j);
    if (!passes) break;
    for (std::size_t j = 0; j < group; j += step) try_convert(i + j);
  }
  return FastRun{i, group};
}

// walk_groups over steps of Lanes(dt) elements: convert(index, out) converts the step from index
// into out and says whether all of it passed; a step is stored only when its group passed.
template <class DT, class Convert>
HWY_INLINE FastRun walk_stores(DT dt, std::size_t n, std::size_t group, void* dst,
                               Convert convert) {
  return walk_groups(
      n, hn::Lanes(dt), group,
      [&](std::size_t i) {
        hn::Vec<DT> out;
        return convert(i, out);
      },
      [&](std::size_t i) {
        hn::Vec<DT> out;
        if (!convert(i, out)) return false;
        store_lanes(dt, out, dst, i);
        return true;
      });
}

// walk_stores with groups of one vector of DT.
template <class DT, class Convert>
HWY_INLINE FastRun walk_vectors(std::size_t n, void* dst, Convert convert) {
  const DT dt;
  return walk_stores(dt, n, hn::Lanes(dt), dst, convert);
}

// An identity of S (not float16): a plain copy, or with scalar-map keys the vectors none of
// whose elements may hit one.
template <class S>
HWY_INLINE FastRun copy_unless_keys(const void* src, std::size_t n, void* dst,
                                    const FastPathOptions& options) {
  const auto* keys = static_cast<const KeyFilter<S>*>(options.keys);
  if (keys == nullptr) {
    if (n != 0) std::memmove(dst, src, n * sizeof(S));  // source and destination may coincide
    return FastRun{n, 1};
  }
  const hn::ScalableTag<S> d;
  return walk_vectors<decltype(d)>(n, dst, [&](std::size_t i, hn::Vec<decltype(d)>& out) {
    out = load_lanes(d, src, i);
    return hn::AllFalse(d, may_hit_key(d, out, *keys));
  });
}

}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // MORLIT_VECTOR_COMMON_INL_H_
