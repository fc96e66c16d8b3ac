// 32- and 64-bit integers to float32, and 64-bit integers to float64, under every rounding mode,
// compiled once per vector target. Each integer is held exactly as an unevaluated float64 sum
// s + e (s the integer rounded to nearest, e the exact remainder), and every mode rounds that
// sum once, exactly. Only a possible scalar-map key leaves its group to the element loop. Also
// the integers those floats hold whole, which take no mode.
#if defined(MORLIT_VECTOR_INT_TO_FLOAT_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MORLIT_VECTOR_INT_TO_FLOAT_INL_H_
#undef MORLIT_VECTOR_INT_TO_FLOAT_INL_H_
#else
#define MORLIT_VECTOR_INT_TO_FLOAT_INL_H_
#endif

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "hwy/highway.h"
#include "vector/vector_common-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Integer lanes (32 or 64 bits, as many as d has) as an exact sum s + e in float64: s the
// nearest float64 (ties to even), e = x - s exactly. (Out parameters: SVE vectors cannot be
// members of a struct.)
template <class D, class V>
HWY_INLINE void exact_sum(D d, V x, hn::Vec<D>& s, hn::Vec<D>& e) {
  using S = hn::TFromV<V>;
  const hn::RebindToUnsigned<D> du;
  e = hn::Zero(d);
  if constexpr (std::is_same_v<S, std::int32_t>) {
    s = hn::PromoteTo(d, x);
  } else if constexpr (std::is_same_v<S, std::uint32_t>) {
    // 2^52 + x has x in its low significand bits.
    const auto biased = hn::Or(hn::PromoteTo(du, x), hn::Set(du, 0x4330000000000000ull));
    s = hn::Sub(hn::BitCast(d, biased), hn::Set(d, 0x1p52));
  } else {
    // u = x, or x + 2^63 for a signed x, split into 32-bit halves each placed in a significand:
    // high = 2^84 + (u >> 32) * 2^32 and low = 2^52 + (u mod 2^32). Removing the offsets is
    // exact and leaves a = x - lo and b = lo; |a| >= |b| unless a is 0, so the two-term sum
    // (Fast2Sum) gives s and e exactly.
    auto u = hn::BitCast(du, x);
    double offset = 0x1p84;
    if constexpr (std::is_signed_v<S>) {
      u = hn::Xor(u, hn::Set(du, 0x8000000000000000ull));
      offset = 0x1p84 + 0x1p63;
    }
    const auto high = hn::Or(hn::ShiftRight<32>(u), hn::Set(du, 0x4530000000000000ull));
    const auto low =
        hn::Or(hn::And(u, hn::Set(du, 0xFFFFFFFFull)), hn::Set(du, 0x4330000000000000ull));
    const auto a = hn::Sub(hn::BitCast(d, high), hn::Set(d, offset));
    const auto b = hn::Sub(hn::BitCast(d, low), hn::Set(d, 0x1p52));
    s = hn::Add(a, b);
    e = hn::Sub(b, hn::Sub(s, a));
  }
}

// s + e rounded to odd in float64: s itself when exact, else the neighbour of the two around
// s + e whose last bit is 1. Rounding that to a format at least two bits narrower to nearest
// gives the correct rounding of s + e itself.
template <class D>
HWY_INLINE hn::Vec<D> round_to_odd(D d, hn::Vec<D> s, hn::Vec<D> e) {
  const hn::RebindToSigned<D> di;
  const auto bits = hn::BitCast(di, s);
  const auto even = hn::Eq(hn::And(bits, hn::Set(di, 1)), hn::Zero(di));
  const auto inexact = hn::RebindMask(di, hn::Ne(e, hn::Zero(d)));
  // Away from zero when e has s's sign, else towards it; s is not zero when e is not.
  const auto signs_differ = hn::Lt(hn::Xor(bits, hn::BitCast(di, e)), hn::Zero(di));
  const auto step = hn::IfThenElse(signs_differ, hn::Set(di, -1), hn::Set(di, 1));
  return hn::BitCast(d, hn::Add(bits, hn::IfThenElseZero(hn::And(inexact, even), step)));
}

// s + e rounded to float32 by mode, through v, the float64 that holds s + e rounded to odd
// (s itself when exact). v's low 29 significand bits are the bits float32 drops, their last one
// sticky: cutting them off rounds towards zero, and adding half of them first rounds to nearest
// with ties away (exact midpoints only: a sticky bit makes a near-midpoint lie beyond). Every
// integer is far inside float32's normal range, so only the significand is rounded.
template <class D>
HWY_INLINE hn::Vec<hn::Rebind<float, D>> to_float32(D d, hn::Vec<D> v, RoundingMode mode) {
  const hn::Rebind<float, D> df32;
  if (mode == RoundingMode::NearestEven) return hn::DemoteTo(df32, v);
  return hn::DemoteTo(df32, cut_finite_to_float32(d, v, mode));  // exact
}

// s + e rounded to float64 by mode: s, or its neighbour one unit in the last place away from
// zero or towards it, decided by e's sign and, for ties, by |e| against half the gap.
template <class D>
HWY_INLINE hn::Vec<D> to_float64(D d, hn::Vec<D> s, hn::Vec<D> e, RoundingMode mode) {
  if (mode == RoundingMode::NearestEven) return s;
  const hn::RebindToSigned<D> di;
  const auto bits = hn::BitCast(di, s);
  const auto below = hn::RebindMask(di, hn::Gt(e, hn::Zero(d)));  // s < x
  const auto above = hn::RebindMask(di, hn::Lt(e, hn::Zero(d)));  // s > x
  const auto negative = hn::Lt(bits, hn::Zero(di));
  const auto one = hn::Set(di, 1);
  const auto minus_one = hn::Set(di, -1);
  hn::Vec<decltype(di)> step;
  switch (mode) {
    case RoundingMode::TowardsZero:  // where |s| > |x|
      step = hn::IfThenElseZero(hn::Or(hn::And(negative, below), hn::AndNot(negative, above)),
                                minus_one);
      break;
    case RoundingMode::TowardsPositive:
      step = hn::IfThenElseZero(below, hn::IfThenElse(negative, minus_one, one));
      break;
    case RoundingMode::TowardsNegative:
      step = hn::IfThenElseZero(above, hn::IfThenElse(negative, one, minus_one));
      break;
    default: {  // nearest, ties away
      // Away from zero where x lies exactly midway between s and the next value out: e is
      // then half that gap, sign included (both exact). Not at 0, whose half gap underflows.
      const auto out = hn::BitCast(d, hn::Add(bits, one));
      const auto midway = hn::Mul(hn::Sub(out, s), hn::Set(d, 0.5));
      const auto tie = hn::And(hn::RebindMask(di, hn::Eq(midway, e)), hn::Or(below, above));
      step = hn::IfThenElseZero(tie, one);
      break;
    }
  }
  return hn::BitCast(d, hn::Add(bits, step));
}

// One (integer source S, float target T) pair. Lanes(D) elements a step, worked in float64.
template <class S, class T>
struct IntToFloatStep {
  using D = hn::ScalableTag<double>;
  using DS = hn::Rebind<S, D>;
  using DT = hn::Rebind<T, D>;

  HWY_INLINE static bool convert(const void* src, std::size_t i, RoundingMode mode,
                                 const KeyFilter<S>* keys, hn::Vec<DT>& out) {
    const D d;
    const DS ds;
    const auto x = load_lanes(ds, src, i);
    hn::Vec<D> s, e;
    exact_sum(d, x, s, e);
    if constexpr (std::is_same_v<T, double>) {
      out = to_float64(d, s, e, mode);
    } else if constexpr (sizeof(S) == 8) {
      out = to_float32(d, round_to_odd(d, s, e), mode);
    } else {
      out = to_float32(d, s, mode);  // s is exact
    }
    return keys == nullptr || hn::AllFalse(ds, may_hit_key(ds, x, *keys));
  }
};

// An integer type the float target holds whole: 8- and 16-bit integers to float32, integers of
// up to 32 bits to float64 (the pairs without an engine loop). No mode applies; they run here so
// that a scalar map keeps them at vector speed. Full vectors of the target a step.
template <class S, class T>
struct ExactIntToFloatStep {
  using DT = hn::ScalableTag<T>;
  using DS = hn::Rebind<S, DT>;

  HWY_INLINE static bool convert(const void* src, std::size_t i, const KeyFilter<S>* keys,
                                 hn::Vec<DT>& out) {
    const DT dt;
    const DS ds;
    const auto x = load_lanes(ds, src, i);
    if constexpr (std::is_same_v<S, std::uint32_t>) {
      hn::Vec<DT> remainder;
      exact_sum(dt, x, out, remainder);  // the remainder is 0: float64 holds every uint32
    } else {
      const hn::Rebind<std::int32_t, DT> di32;
      const auto wide = [&] {
        if constexpr (std::is_same_v<S, std::int32_t>) {
          return x;
        } else {
          return hn::PromoteTo(di32, x);
        }
      }();
      if constexpr (std::is_same_v<T, float>) {
        out = hn::ConvertTo(dt, wide);
      } else {
        out = hn::PromoteTo(dt, wide);
      }
    }
    return keys == nullptr || hn::AllFalse(ds, may_hit_key(ds, x, *keys));
  }
};

template <class S, class T>
FastRun int_to_float_pair(const void* src, std::size_t n, void* dst,
                          const FastPathOptions& options) {
  const auto* keys = static_cast<const KeyFilter<S>*>(options.keys);
  if constexpr (!has_engine_loop<S, T>()) {
    using Step = ExactIntToFloatStep<S, T>;
    const typename Step::DT dt;
    return walk_vectors<decltype(dt)>(n, dst, [&](std::size_t i, hn::Vec<decltype(dt)>& out) {
      return Step::convert(src, i, keys, out);
    });
  } else {
    using Step = IntToFloatStep<S, T>;
    const typename Step::DT dt;
    const RoundingMode mode = options.rounding;
    return walk_vectors<decltype(dt)>(n, dst, [&](std::size_t i, hn::Vec<decltype(dt)>& out) {
      return Step::convert(src, i, mode, keys, out);
    });
  }
}

// The kind for the pair table: which pairs it serves, and a pair's fast path.
struct IntToFloat {
  template <class S, class T>
  static constexpr bool covers() {
    return IntegerElement<S> && (std::is_same_v<T, float> || std::is_same_v<T, double>);
  }
  template <class S, class T>
  static FastRun path(const void* src, std::size_t n, void* dst, const FastPathOptions& options) {
    return int_to_float_pair<S, T>(src, n, dst, options);
  }
};

}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // MORLIT_VECTOR_INT_TO_FLOAT_INL_H_
