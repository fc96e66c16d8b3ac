// Between float types, compiled once per vector target. The narrowings round under the caller's
// mode; a finite value whose result is an infinity is stored under clamp and otherwise leaves its
// group to the element loop, which reports it. The widenings and float16 to float16 are exact.
#if defined(MORLIT_VECTOR_FLOAT_TO_FLOAT_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MORLIT_VECTOR_FLOAT_TO_FLOAT_INL_H_
#undef MORLIT_VECTOR_FLOAT_TO_FLOAT_INL_H_
#else
#define MORLIT_VECTOR_FLOAT_TO_FLOAT_INL_H_
#endif

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "hwy/highway.h"
#include "vector/float_narrowing-inl.h"
#include "vector/vector_common-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// float64 to float32 or float16, float32 to float16: converts Lanes(DS) elements at index i into
// `out` (T patterns) and says whether every one of them passed.
template <class S, class T, bool clamp>
struct FloatNarrowStep {
  using DS = hn::ScalableTag<S>;
  using DU = PatternTag<T, DS>;

  HWY_INLINE static bool convert(const void* src, std::size_t i, RoundingMode rounding,
                                 const KeyFilter<S>* keys, hn::Vec<DU>& out) {
    const DS ds;
    const DU du;
    const auto x = load_lanes(ds, src, i);
    if constexpr (std::is_same_v<S, double> && std::is_same_v<T, float>) {
      if (rounding != RoundingMode::NearestEven && round_normal_to_float32(du, x, rounding, out)) {
        return keys == nullptr || hn::AllFalse(ds, may_hit_key(ds, x, *keys));
      }
    }
    const auto v = rounding_source<T>(x);
    const hn::DFromV<decltype(v)> dv;
    out = round_pattern_by_mode<T>(dv, v, nearest_pattern<T>(du, v), rounding);
    bool passes = clamp || !finite_became_infinite<T>(dv, v, out);
    if (keys != nullptr) passes = passes && hn::AllFalse(ds, may_hit_key(ds, x, *keys));
    return passes;
  }
};

// float16 to float32, float64 or float16, float32 to float64: exact. The source is tested for
// scalar-map keys as float32, the form its keys take.
template <class S, class T>
struct FloatWidenStep {
  using D = hn::ScalableTag<std::conditional_t<std::is_same_v<T, double>, double, float>>;
  using DK = hn::Rebind<float, D>;
  using DT = hn::Rebind<Lane<T>, D>;

  HWY_INLINE static bool convert(const void* src, std::size_t i, const KeyFilter<float>* keys,
                                 hn::Vec<DT>& out) {
    const DK dk;
    const auto x = load_work_float<S>(dk, src, i);
    if constexpr (std::is_same_v<T, Float16>) {
      out = load_lanes(DT(), src, i);  // the pattern itself, signalling NaNs included
    } else if constexpr (std::is_same_v<T, float>) {
      out = x;
    } else {
      out = hn::PromoteTo(D(), x);
    }
    return keys == nullptr || hn::AllFalse(dk, may_hit_key(dk, x, *keys));
  }
};

template <class S, class T, bool clamp>
FastRun float_narrow_run(const void* src, std::size_t n, void* dst,
                         const FastPathOptions& options) {
  using Step = FloatNarrowStep<S, T, clamp>;
  const auto* keys = static_cast<const KeyFilter<S>*>(options.keys);
  const RoundingMode rounding = options.rounding;
  return walk_vectors<typename Step::DU>(
      n, dst, [&](std::size_t i, auto& out) { return Step::convert(src, i, rounding, keys, out); });
}

template <class S, class T>
FastRun float_to_float_pair(const void* src, std::size_t n, void* dst,
                            const FastPathOptions& options) {
  if constexpr (sizeof(T) < sizeof(S)) {
    // Wrap has no meaning between float types: like an absent mode, it leaves overflow to the
    // element loop, which reports it.
    if (options.out_of_range == OutOfRangeMode::Clamp) {
      return float_narrow_run<S, T, true>(src, n, dst, options);
    }
    return float_narrow_run<S, T, false>(src, n, dst, options);
  } else if constexpr (std::is_same_v<S, T> && !std::is_same_v<S, Float16>) {
    return copy_unless_keys<S>(src, n, dst, options);
  } else {
    using Step = FloatWidenStep<S, T>;
    const auto* keys = static_cast<const KeyFilter<float>*>(options.keys);
    if constexpr (std::is_same_v<S, T>) {
      if (keys == nullptr) {
        std::memmove(dst, src, n * sizeof(T));
        return FastRun{n, 1};
      }
    }
    return walk_vectors<typename Step::DT>(
        n, dst, [&](std::size_t i, auto& out) { return Step::convert(src, i, keys, out); });
  }
}

// The kind for the pair table: which pairs it serves, and a pair's fast path.
struct FloatToFloat {
  template <class S, class T>
  static constexpr bool covers() {
    return FloatElement<S> && FloatElement<T>;
  }
  template <class S, class T>
  static FastRun path(const void* src, std::size_t n, void* dst, const FastPathOptions& options) {
    return float_to_float_pair<S, T>(src, n, dst, options);
  }
};

}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // MORLIT_VECTOR_FLOAT_TO_FLOAT_INL_H_
