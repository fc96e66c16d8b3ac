// Caller-chosen substitutions: an ordered list of (source value, target value) entries.
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "morlit/element_types.h"
#include "morlit/float16.h"

namespace morlit {

template <Element S, Element T>
struct ScalarMapEntry {
  S source;
  T target;
};

// Entries stay in the order given, duplicates kept; the first matching entry wins.
// Movable, not copyable: one map belongs to one call.
template <Element S, Element T>
class ScalarMap {
 public:
  using Entry = ScalarMapEntry<S, T>;

  ScalarMap() = default;
  ScalarMap(ScalarMap&&) noexcept = default;
  ScalarMap& operator=(ScalarMap&&) noexcept = default;
  ScalarMap(const ScalarMap&) = delete;
  ScalarMap& operator=(const ScalarMap&) = delete;

  // Throws std::bad_alloc when the heap is exhausted.
  void reserve(std::size_t entries) { entries_.reserve(entries); }
  void push_back(S source, T target) { entries_.push_back(Entry{source, target}); }

  std::size_t count() const { return entries_.size(); }
  std::size_t capacity() const { return entries_.capacity(); }
  bool empty() const { return entries_.empty(); }
  const Entry* begin() const { return entries_.data(); }
  const Entry* end() const { return entries_.data() + entries_.size(); }

 private:
  std::vector<Entry> entries_;
};

// Key equality of the search: integers by value; floats by IEEE equality (+0 == -0, a NaN key
// never equals a number), except that a NaN element matches any NaN key.
template <Element S>
constexpr bool scalar_map_key_matches(S key, S element) {
  if constexpr (std::is_same_v<S, Float16>) {
    if (f16_is_nan(element)) return f16_is_nan(key);
    if (f16_is_nan(key)) return false;
    return key == element || (f16_is_zero(key) && f16_is_zero(element));
  } else if constexpr (FloatElement<S>) {
    if (element != element) return key != key;
    return key == element;
  } else {
    return key == element;
  }
}

// The target value of the first entry whose key matches, or nullptr.
template <Element S, Element T>
inline const T* scalar_map_lookup(const ScalarMap<S, T>& map, S element) {
  for (const auto& entry : map) {
    if (scalar_map_key_matches(entry.source, element)) return &entry.target;
  }
  return nullptr;
}

}  // namespace morlit
