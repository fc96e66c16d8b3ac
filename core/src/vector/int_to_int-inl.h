// Integer to integer for the pairs whose target cannot hold every source value, compiled once per
// vector target: the range test, the clamp and the check work in the source type against the
// part of the target's range the source can reach; the store truncates, extends or
// reinterprets, which is the conversion modulo 2^bits. An element out of range with no mode
// and a possible scalar-map key leave their group to the element loop.
#if defined(MORLIT_VECTOR_INT_TO_INT_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MORLIT_VECTOR_INT_TO_INT_INL_H_
#undef MORLIT_VECTOR_INT_TO_INT_INL_H_
#else
#define MORLIT_VECTOR_INT_TO_INT_INL_H_
#endif

#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>

#include "hwy/highway.h"
#include "vector/vector_common-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Integer lanes to T lanes modulo 2^bits of T: a narrowing keeps the low bits, a widening
// extends by the source's signedness, equal widths reinterpret.
template <class DT, class V>
HWY_INLINE hn::Vec<DT> wrap_to(DT dt, V v) {
  using T = hn::TFromD<DT>;
  using S = hn::TFromV<V>;
  if constexpr (sizeof(T) == sizeof(S)) {
    return hn::BitCast(dt, v);
  } else if constexpr (sizeof(T) < sizeof(S)) {
    const hn::RebindToUnsigned<DT> dut;
    const hn::RebindToUnsigned<hn::DFromV<V>> dus;
    return hn::BitCast(dt, hn::TruncateTo(dut, hn::BitCast(dus, v)));
  } else {
    // One doubling at a time: not every Highway version widens by four or eight at once.
    using Doubled = hwy::MakeWide<S>;
    const hn::Rebind<Doubled, DT> dd;
    return wrap_to(dt, hn::PromoteTo(dd, v));
  }
}

// One pair under one out-of-range mode. Lanes(ds) elements a step, in vectors of the wider of
// the two types.
template <class S, class T, OutOfRangeMode out_of_range>
struct IntToIntStep {
  using Wide = std::conditional_t<(sizeof(S) >= sizeof(T)), S, T>;
  using DS = hn::Rebind<S, hn::ScalableTag<Wide>>;
  using DT = hn::Rebind<T, hn::ScalableTag<Wide>>;
  // The source values that convert: T's range cut down to what S holds.
  static constexpr S low =
      std::cmp_greater(std::numeric_limits<S>::min(), std::numeric_limits<T>::min())
          ? std::numeric_limits<S>::min()
          : static_cast<S>(std::numeric_limits<T>::min());
  static constexpr S high =
      std::cmp_less(std::numeric_limits<S>::max(), std::numeric_limits<T>::max())
          ? std::numeric_limits<S>::max()
          : static_cast<S>(std::numeric_limits<T>::max());
  static constexpr bool bounded_below = low != std::numeric_limits<S>::min();
  static constexpr bool bounded_above = high != std::numeric_limits<S>::max();

  HWY_INLINE static bool convert(const void* src, std::size_t i, const KeyFilter<S>* keys,
                                 hn::Vec<DT>& out) {
    const DS ds;
    const auto x = load_lanes(ds, src, i);
    bool passes = true;
    auto converted = x;
    if constexpr (out_of_range == OutOfRangeMode::Clamp) {
      if constexpr (bounded_below) converted = hn::Max(converted, hn::Set(ds, low));
      if constexpr (bounded_above) converted = hn::Min(converted, hn::Set(ds, high));
    } else if constexpr (out_of_range == OutOfRangeMode::Absent) {
      auto outside = hn::FirstN(ds, 0);
      if constexpr (bounded_below) outside = hn::Or(outside, hn::Lt(x, hn::Set(ds, low)));
      if constexpr (bounded_above) outside = hn::Or(outside, hn::Gt(x, hn::Set(ds, high)));
      passes = hn::AllFalse(ds, outside);
    }
    out = wrap_to(DT(), converted);
    if (keys != nullptr) passes = passes && hn::AllFalse(ds, may_hit_key(ds, x, *keys));
    return passes;
  }
};

template <class S, class T, OutOfRangeMode out_of_range>
FastRun int_to_int_run(const void* src, std::size_t n, void* dst, const FastPathOptions& options) {
  using Step = IntToIntStep<S, T, out_of_range>;
  const typename Step::DT dt;
  const auto* keys = static_cast<const KeyFilter<S>*>(options.keys);
  return walk_vectors<decltype(dt)>(n, dst, [&](std::size_t i, hn::Vec<decltype(dt)>& out) {
    return Step::convert(src, i, keys, out);
  });
}

// The pair's entry: its out-of-range mode picked once per call.
template <class S, class T>
FastRun int_to_int_pair(const void* src, std::size_t n, void* dst, const FastPathOptions& options) {
  // Identities and lossless widenings run here only for their scalar-map tests: every value
  // converts, so no mode matters.
  if constexpr (!has_engine_loop<S, T>()) {
    return int_to_int_run<S, T, OutOfRangeMode::Absent>(src, n, dst, options);
  }
  return with_out_of_range(options.out_of_range, [&]<OutOfRangeMode out_of_range>() {
    return int_to_int_run<S, T, out_of_range>(src, n, dst, options);
  });
}

// The kind for the pair table: which pairs it serves, and a pair's fast path.
struct IntToInt {
  template <class S, class T>
  static constexpr bool covers() {
    return IntegerElement<S> && IntegerElement<T>;
  }
  template <class S, class T>
  static FastRun path(const void* src, std::size_t n, void* dst, const FastPathOptions& options) {
    return int_to_int_pair<S, T>(src, n, dst, options);
  }
};

}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // MORLIT_VECTOR_INT_TO_INT_INL_H_
