// float16, float32 and float64 to integer, compiled once per vector target: round by mode, test
// the range exactly against the target's true bounds, then clamp, wrap or check, and store
// narrowed. A NaN, an infinity under wrap, a value out of range with no mode, a wrapped value
// beyond the conversion's reach and a possible scalar-map key all leave their group to the
// element loop.
#if defined(MORLIT_VECTOR_FLOAT_TO_INT_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MORLIT_VECTOR_FLOAT_TO_INT_INL_H_
#undef MORLIT_VECTOR_FLOAT_TO_INT_INL_H_
#else
#define MORLIT_VECTOR_FLOAT_TO_INT_INL_H_
#endif

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "hwy/highway.h"
#include "vector/vector_common-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// How one (float source, integer target) pair converts. Values are worked in W, a float wide
// enough for the target's bounds, and converted through I, the signed integer of the
// conversion instruction.
template <class S, class T>
struct FloatToIntPlan {
  using W = std::conditional_t<std::is_same_v<S, double> || sizeof(T) == 8, double, float>;
  using I = std::conditional_t<sizeof(T) == 8, std::int64_t, std::int32_t>;
  static constexpr int target_bits = static_cast<int>(sizeof(T) * 8);
  static constexpr int conversion_bits = static_cast<int>(sizeof(I) * 8);
  static constexpr bool is_signed = std::numeric_limits<T>::is_signed;

  static constexpr W power_of_two(int exponent) {
    W value = 1;
    for (int i = 0; i < exponent; ++i) value *= 2;
    return value;
  }
  // In range: lowest <= r < beyond. Powers of two (or 0): exact in W.
  static constexpr W lowest = is_signed ? -power_of_two(target_bits - 1) : W(0);
  static constexpr W beyond = power_of_two(target_bits - (is_signed ? 1 : 0));
  // The conversion reaches [-2^(b-1), 2^b) for b its width: values from 2^(b-1) on are taken
  // modulo 2^b first, which keeps their low bits.
  static constexpr W reach_low = -power_of_two(conversion_bits - 1);
  static constexpr W reach_fold = power_of_two(conversion_bits - 1);
  static constexpr W reach_beyond = power_of_two(conversion_bits);
  // Whether T's maximum is a W value, so that a clamp can work in W alone.
  static constexpr bool max_exact = target_bits < std::numeric_limits<W>::digits;
};

// Integral values in the conversion's reach, to their low bits as T lanes.
template <class S, class T, bool fold, class DW>
HWY_INLINE auto integral_to_target(DW dw, hn::Vec<DW> r) {
  using Plan = FloatToIntPlan<S, T>;
  using I = typename Plan::I;
  if constexpr (fold) {
    const auto folded = hn::Sub(r, hn::Set(dw, Plan::reach_beyond));
    r = hn::IfThenElse(hn::Ge(r, hn::Set(dw, Plan::reach_fold)), folded, r);
  }
  const hn::Rebind<I, DW> di;
  hn::Vec<decltype(di)> converted;
  if constexpr (sizeof(I) == sizeof(hn::TFromD<DW>)) {
    converted = hn::ConvertTo(di, r);
  } else {
    converted = hn::DemoteTo(di, r);
  }
  const hn::Rebind<T, DW> dt;
  if constexpr (sizeof(T) == sizeof(I)) {
    return hn::BitCast(dt, converted);
  } else {
    const hn::Rebind<std::make_unsigned_t<I>, DW> dui;
    const hn::Rebind<std::make_unsigned_t<T>, DW> dut;
    return hn::BitCast(dt, hn::TruncateTo(dut, hn::BitCast(dui, converted)));
  }
}

// One pair under one pair of modes: converts Lanes(dw) elements at index i into `out`, and
// says whether every one of them passed (and so may be stored).
template <class S, class T, OutOfRangeMode out_of_range>
struct FloatToIntStep {
  using Plan = FloatToIntPlan<S, T>;
  using W = typename Plan::W;
  using DW = hn::ScalableTag<W>;
  using DT = hn::Rebind<T, DW>;

  template <class Keys>
  HWY_INLINE static bool convert(const void* src, std::size_t i, RoundingMode rounding,
                                 const Keys* keys, hn::Vec<DT>& out) {
    const DW dw;
    const auto x = load_work_float<S>(dw, src, i);
    const auto r = round_integral(x, rounding);
    bool passes;
    if constexpr (out_of_range == OutOfRangeMode::Clamp) {
      passes = hn::AllFalse(dw, hn::IsNaN(x));
      if constexpr (Plan::max_exact) {
        constexpr W max = static_cast<W>(std::numeric_limits<T>::max());
        const auto clamped = hn::Min(hn::Max(r, hn::Set(dw, Plan::lowest)), hn::Set(dw, max));
        out = integral_to_target < S, T,
        !Plan::is_signed && sizeof(T) == sizeof(typename Plan::I) > (dw, clamped);
      } else {
        // T has W's width: lanes at or above the bound take T's maximum after conversion.
        const auto above = hn::Ge(r, hn::Set(dw, Plan::beyond));
        const auto low_clamped = hn::Max(r, hn::Set(dw, Plan::lowest));
        const auto safe = hn::IfThenElse(above, hn::Zero(dw), low_clamped);
        const auto converted = integral_to_target<S, T, !Plan::is_signed>(dw, safe);
        out = hn::IfThenElse(hn::RebindMask(DT(), above),
                             hn::Set(DT(), std::numeric_limits<T>::max()), converted);
      }
    } else if constexpr (out_of_range == OutOfRangeMode::Wrap) {
      const auto reachable = hn::And(hn::Ge(r, hn::Set(dw, Plan::reach_low)),
                                     hn::Lt(r, hn::Set(dw, Plan::reach_beyond)));
      passes = hn::AllTrue(dw, reachable);
      out = integral_to_target<S, T, true>(dw, hn::IfThenElseZero(reachable, r));
    } else {
      const auto in_range =
          hn::And(hn::Ge(r, hn::Set(dw, Plan::lowest)), hn::Lt(r, hn::Set(dw, Plan::beyond)));
      passes = hn::AllTrue(dw, in_range);
      out = integral_to_target < S, T,
      !Plan::is_signed &&
          sizeof(T) == sizeof(typename Plan::I) > (dw, hn::IfThenElseZero(in_range, r));
    }
    if (keys != nullptr) passes = passes && hn::AllFalse(dw, may_hit_key(dw, x, *keys));
    return passes;
  }
};

template <class S, class T, OutOfRangeMode out_of_range>
FastRun float_to_int_run(const void* src, std::size_t n, void* dst,
                         const FastPathOptions& options) {
  using Step = FloatToIntStep<S, T, out_of_range>;
  const RoundingMode rounding = options.rounding;
  using W = typename Step::W;
  const typename Step::DT dt;
  KeyFilter<W> widened;
  const KeyFilter<W>* keys = nullptr;
  if (options.keys != nullptr) {
    widened = widen_keys<W>(*static_cast<const KeyFilter<FilterKey<S>>*>(options.keys));
    keys = &widened;
  }
  return walk_vectors<decltype(dt)>(n, dst, [&](std::size_t i, hn::Vec<decltype(dt)>& out) {
    return Step::convert(src, i, rounding, keys, out);
  });
}

// The pair's entry: its modes picked once per call.
template <class S, class T>
FastRun float_to_int_pair(const void* src, std::size_t n, void* dst,
                          const FastPathOptions& options) {
  return with_out_of_range(options.out_of_range, [&]<OutOfRangeMode out_of_range>() {
    return float_to_int_run<S, T, out_of_range>(src, n, dst, options);
  });
}

// The kind for the pair table: which pairs it serves, and a pair's fast path.
struct FloatToInt {
  template <class S, class T>
  static constexpr bool covers() {
    return FloatElement<S> && IntegerElement<T>;
  }
  template <class S, class T>
  static FastRun path(const void* src, std::size_t n, void* dst, const FastPathOptions& options) {
    return float_to_int_pair<S, T>(src, n, dst, options);
  }
};

}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // MORLIT_VECTOR_FLOAT_TO_INT_INL_H_
