// The scalar-map key test on integer source lanes, signed or unsigned. Compared with Lt/Gt only,
// which every supported Highway version has for both kinds of integer lanes.
#if defined(MORLIT_VECTOR_INTEGER_KEYS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MORLIT_VECTOR_INTEGER_KEYS_INL_H_
#undef MORLIT_VECTOR_INTEGER_KEYS_INL_H_
#else
#define MORLIT_VECTOR_INTEGER_KEYS_INL_H_
#endif

#include <cstddef>

#include "hwy/highway.h"
#include "morlit/loops/fast_path.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Lanes that may hit a key of the filter.
template <class D>
HWY_INLINE hn::Mask<D> may_hit_integer_key(D d, hn::Vec<D> v,
                                           const KeyFilter<hn::TFromD<D>>& keys) {
  if (keys.use_range) {
    return hn::Not(hn::Or(hn::Lt(v, hn::Set(d, keys.low)), hn::Gt(v, hn::Set(d, keys.high))));
  }
  auto hit = hn::FirstN(d, 0);
  for (std::size_t k = 0; k < keys.exact_count; ++k) {
    hit = hn::Or(hit, hn::Eq(v, hn::Set(d, keys.exact[k])));
  }
  return hit;
}

// The filter of a call, as the integer source type S it was made for; null without a map.
template <class S>
HWY_INLINE const KeyFilter<S>* integer_keys_of(const FastPathOptions& options) {
  return static_cast<const KeyFilter<S>*>(options.keys);
}

}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // MORLIT_VECTOR_INTEGER_KEYS_INL_H_
