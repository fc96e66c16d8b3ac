// Caller-chosen substitutions: an ordered list of (source value, target value) entries.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "morlit/element_types.h"
#include "morlit/float16.h"

namespace morlit {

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

namespace detail {

template <Element S>
constexpr bool is_nan_key(S x) {
  if constexpr (std::is_same_v<S, Float16>) {
    return f16_is_nan(x);
  } else if constexpr (FloatElement<S>) {
    return x != x;
  } else {
    return false;
  }
}

// The bits the index hashes for a value that is not a NaN: equal for any two values that
// scalar_map_key_matches calls equal (both zeros give 0).
template <Element S>
constexpr std::uint64_t hashed_bits(S x) {
  if constexpr (std::is_same_v<S, Float16>) {
    return f16_is_zero(x) ? 0 : x.bits;
  } else if constexpr (std::is_same_v<S, float>) {
    return x == 0 ? 0 : std::bit_cast<std::uint32_t>(x);
  } else if constexpr (std::is_same_v<S, double>) {
    return x == 0 ? 0 : std::bit_cast<std::uint64_t>(x);
  } else {
    return static_cast<std::uint64_t>(x);
  }
}

// A random odd multiplier, drawn once per process, so that no fixed set of keys can be made to
// collide in every process.
std::uint64_t scalar_map_hash_multiplier() noexcept;

}  // namespace detail

template <Element S, Element T>
struct ScalarMapEntry {
  S source;
  T target;
};

// Entries stay in the order given, duplicates kept; the first matching entry wins.
// Movable, not copyable: one map belongs to one call.
//
// A map of more than a few entries also keeps an index, built as the entries are added: an
// open-addressing hash table of the position of the first entry of each distinct key (the
// equality of scalar_map_key_matches), and the position of the first NaN key. A lookup then
// costs about the same whatever the map's size.
template <Element S, Element T>
class ScalarMap {
 public:
  using Entry = ScalarMapEntry<S, T>;

  // Up to this many entries a lookup scans them; beyond, it uses the index.
  static constexpr std::size_t kScanLimit = 8;

  ScalarMap() = default;
  ScalarMap(ScalarMap&&) noexcept = default;
  ScalarMap& operator=(ScalarMap&&) noexcept = default;
  ScalarMap(const ScalarMap&) = delete;
  ScalarMap& operator=(const ScalarMap&) = delete;

  // Throws std::bad_alloc when the heap is exhausted.
  void reserve(std::size_t entries) { entries_.reserve(entries); }
  void push_back(S source, T target) {
    entries_.push_back(Entry{source, target});
    if (entries_.size() <= kScanLimit) return;
    // At most half full, so that a probe ends soon at an empty slot.
    if (2 * entries_.size() > slots_.size()) {
      rebuild_index(std::bit_ceil(4 * entries_.size()));
    } else {
      index_entry(entries_.size() - 1);
    }
  }

  std::size_t count() const { return entries_.size(); }
  std::size_t capacity() const { return entries_.capacity(); }
  bool empty() const { return entries_.empty(); }
  const Entry* begin() const { return entries_.data(); }
  const Entry* end() const { return entries_.data() + entries_.size(); }

  bool indexed() const { return !slots_.empty(); }

  // The first entry whose key matches, through the index (indexed() must hold), or nullptr.
  const Entry* find_indexed(S element) const {
    if (detail::is_nan_key(element)) return first_nan_ == 0 ? nullptr : &entries_[first_nan_ - 1];
    for (std::size_t slot = home_slot(element);; slot = (slot + 1) & (slots_.size() - 1)) {
      const std::size_t position = slots_[slot];
      if (position == 0) return nullptr;
      const Entry& entry = entries_[position - 1];
      if (scalar_map_key_matches(entry.source, element)) return &entry;
    }
  }

 private:
  std::size_t home_slot(S x) const {
    return static_cast<std::size_t>((detail::hashed_bits(x) * multiplier_) >> shift_);
  }

  void rebuild_index(std::size_t slot_count) {
    slots_.assign(slot_count, 0);
    shift_ = 64 - std::countr_zero(slot_count);
    multiplier_ = detail::scalar_map_hash_multiplier();
    first_nan_ = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) index_entry(i);
  }

  // Records the entry unless an earlier one has the same key.
  void index_entry(std::size_t i) {
    const S key = entries_[i].source;
    if (detail::is_nan_key(key)) {
      if (first_nan_ == 0) first_nan_ = i + 1;
      return;
    }
    std::size_t slot = home_slot(key);
    while (slots_[slot] != 0) {
      if (scalar_map_key_matches(entries_[slots_[slot] - 1].source, key)) return;
      slot = (slot + 1) & (slots_.size() - 1);
    }
    slots_[slot] = i + 1;
  }

  std::vector<Entry> entries_;
  std::vector<std::size_t> slots_;  // entry position + 1; 0 is an empty slot
  std::size_t first_nan_ = 0;       // position + 1 of the first NaN key; 0 when none
  std::uint64_t multiplier_ = 1;
  int shift_ = 64;
};

// The target value of the first entry whose key matches, or nullptr.
template <Element S, Element T>
inline const T* scalar_map_lookup(const ScalarMap<S, T>& map, S element) {
  if (map.indexed()) {
    const ScalarMapEntry<S, T>* entry = map.find_indexed(element);
    return entry ? &entry->target : nullptr;
  }
  for (const auto& entry : map) {
    if (scalar_map_key_matches(entry.source, element)) return &entry.target;
  }
  return nullptr;
}

}  // namespace morlit
