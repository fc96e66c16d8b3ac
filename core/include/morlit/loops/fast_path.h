// The vector fast paths of the element loops. A fast path converts whole groups of elements
// with the widest vectors the processor runs and stops before a group it cannot settle on its
// own; the element loop settles that group and hands the rest back. So every result, error and
// destination state is the element loop's.
#pragma once

#include <cstddef>

#include "morlit/element_types.h"
#include "morlit/modes.h"
#include "morlit/scalar_map.h"

namespace morlit {

// A fast path converted and stored the first `converted` elements, every one of which passed,
// and stopped before a group of `group` elements holding an element it does not settle itself
// (one that fails, a scalar-map key, a value beyond its reach) or before a tail shorter than a
// group.
struct FastRun {
  std::size_t converted;
  std::size_t group;
};

// The source values that may hit a scalar-map key, in the form vector code tests them: up to
// kExactKeys keys compared one by one, else the range [low, high] of the keys; any NaN element
// when some key is a NaN. float16 keys are held as float32. An element that may hit goes to the
// element loop, which searches the map itself.
template <class Key>
struct KeyFilter {
  static constexpr std::size_t kExactKeys = 4;
  std::size_t exact_count = 0;
  Key exact[kExactKeys] = {};
  bool use_range = false;
  Key low{};
  Key high{};
  bool nan = false;
};

// The type a source element is compared in.
template <Element S>
using FilterKey = std::conditional_t<std::is_same_v<S, Float16>, float, S>;

struct FastPathOptions {
  RoundingMode rounding = RoundingMode::NearestEven;
  OutOfRangeMode out_of_range = OutOfRangeMode::Absent;
  const void* keys = nullptr;  // the KeyFilter<FilterKey<S>> of a non-empty map, else null
};

using FastPath = FastRun (*)(const void* src, std::size_t n, void* dst,
                             const FastPathOptions& options);

// The fast path of the pair (indices into ElementTypes) on the best vector target the processor
// runs, or on the targets a test allows; nullptr where the pair has none.
FastPath fast_path(std::size_t source_index, std::size_t target_index);

template <Element S, Element T>
inline FastPath fast_path_of() {
  return fast_path(element_index<S>(), element_index<T>());
}

template <Element S, Element T>
KeyFilter<FilterKey<S>> key_filter_of(const ScalarMap<S, T>& map) {
  using Key = FilterKey<S>;
  KeyFilter<Key> filter;
  for (const auto& entry : map) {
    Key key;
    if constexpr (std::is_same_v<S, Float16>) {
      key = f16_to_f32(entry.source);
    } else {
      key = entry.source;
    }
    if (key != key) {
      filter.nan = true;
      continue;
    }
    if (filter.exact_count == 0 && !filter.use_range) {
      filter.low = filter.high = key;
    } else {
      filter.low = key < filter.low ? key : filter.low;
      filter.high = key > filter.high ? key : filter.high;
    }
    if (!filter.use_range && filter.exact_count < KeyFilter<Key>::kExactKeys) {
      filter.exact[filter.exact_count++] = key;
    } else {
      filter.use_range = true;
    }
  }
  return filter;
}

}  // namespace morlit
