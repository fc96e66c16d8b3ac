// Every integer type to float16, compiled once per vector target: rounding under the caller's
// mode. An infinite result is stored under clamp; otherwise its group is left to the element
// loop, which decides what an overflow means for the pair.
#if defined(MORLIT_VECTOR_INT_TO_FLOAT16_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MORLIT_VECTOR_INT_TO_FLOAT16_INL_H_
#undef MORLIT_VECTOR_INT_TO_FLOAT16_INL_H_
#else
#define MORLIT_VECTOR_INT_TO_FLOAT16_INL_H_
#endif

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "hwy/highway.h"
#include "vector/float_narrowing-inl.h"
#include "vector/vector_common-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Integer lanes as float32 lanes, exactly, after limiting them to [-2^16, 2^16]: every value
// beyond rounds to float16 under each mode as 2^16 of its sign does (past the midpoint above
// 65504), so the limit changes no result.
template <class DF32, class V>
HWY_INLINE hn::Vec<DF32> limited_to_float32(DF32 df32, V x) {
  using S = hn::TFromV<V>;
  const hn::DFromV<V> ds;
  const hn::RebindToSigned<DF32> di32;
  constexpr int limit = 1 << 16;
  if constexpr (sizeof(S) <= 2) {
    return hn::ConvertTo(df32, hn::PromoteTo(di32, x));
  } else {
    auto limited = hn::Min(x, hn::Set(ds, static_cast<S>(limit)));
    if constexpr (std::is_signed_v<S>)
      limited = hn::Max(limited, hn::Set(ds, static_cast<S>(-limit)));
    if constexpr (sizeof(S) == 4) {
      return hn::ConvertTo(df32, hn::BitCast(di32, limited));
    } else {
      const hn::RebindToUnsigned<decltype(ds)> du64;
      const hn::Rebind<std::uint32_t, DF32> du32;
      return hn::ConvertTo(df32,
                           hn::BitCast(di32, hn::TruncateTo(du32, hn::BitCast(du64, limited))));
    }
  }
}

template <class S, bool clamp>
struct IntToFloat16Step {
  // Lanes as wide as float32 or as the source, whichever is wider.
  using D = hn::ScalableTag<std::conditional_t<sizeof(S) == 8, S, float>>;
  using DS = hn::Rebind<S, D>;
  using DF = hn::Rebind<float, D>;
  using DU = PatternTag<Float16, D>;

  HWY_INLINE static bool convert(const void* src, std::size_t i, RoundingMode rounding,
                                 const KeyFilter<S>* keys, hn::Vec<DU>& out) {
    const DS ds;
    const DF df;
    const DU du;
    const auto x = load_lanes(ds, src, i);
    const auto exact = limited_to_float32(df, x);
    out = round_pattern_by_mode<Float16>(df, exact, nearest_pattern<Float16>(du, exact), rounding);
    bool passes = clamp || !finite_became_infinite<Float16>(df, exact, out);
    if (keys != nullptr) passes = passes && hn::AllFalse(ds, may_hit_key(ds, x, *keys));
    return passes;
  }
};

template <class S, bool clamp>
FastRun int_to_float16_run(const void* src, std::size_t n, void* dst,
                           const FastPathOptions& options) {
  using Step = IntToFloat16Step<S, clamp>;
  const auto* keys = static_cast<const KeyFilter<S>*>(options.keys);
  const RoundingMode rounding = options.rounding;
  return walk_vectors<typename Step::DU>(
      n, dst, [&](std::size_t i, auto& out) { return Step::convert(src, i, rounding, keys, out); });
}

template <class S>
FastRun int_to_float16_pair(const void* src, std::size_t n, void* dst,
                            const FastPathOptions& options) {
  if (options.out_of_range == OutOfRangeMode::Clamp) {
    return int_to_float16_run<S, true>(src, n, dst, options);
  }
  return int_to_float16_run<S, false>(src, n, dst, options);
}

// The kind for the pair table: which pairs it serves, and a pair's fast path.
struct IntToFloat16 {
  template <class S, class T>
  static constexpr bool covers() {
    return IntegerElement<S> && std::is_same_v<T, Float16>;
  }
  template <class S, class T>
  static FastRun path(const void* src, std::size_t n, void* dst, const FastPathOptions& options) {
    return int_to_float16_pair<S>(src, n, dst, options);
  }
};

}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // MORLIT_VECTOR_INT_TO_FLOAT16_INL_H_
