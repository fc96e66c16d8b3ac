// The fast path of a pair: the table of its kind on the vector target in force.
#include "morlit/loops/fast_path.h"

#include <atomic>

#include "vector/pair_table.h"

namespace morlit {
namespace {

std::atomic<bool> fast_paths_enabled{true};

constexpr bool is_float_index(std::size_t index) {
  return index >= element_index<Float16>();
}

}  // namespace

FastPath fast_path(std::size_t source_index, std::size_t target_index) {
  if (!fast_paths_enabled.load(std::memory_order_relaxed)) return nullptr;
  const bool float_source = is_float_index(source_index);
  const bool float_target = is_float_index(target_index);
  const vector::PairTable& table =
      float_source ? (float_target ? vector::float_to_float_table() : vector::float_to_int_table())
      : target_index == element_index<Float16>() ? vector::int_to_float16_table()
      : float_target                             ? vector::int_to_float_table()
                                                 : vector::int_to_int_table();
  return table[source_index * kElementTypeCount + target_index];
}

void vector::enable_fast_paths(bool enabled) {
  fast_paths_enabled.store(enabled, std::memory_order_relaxed);
}

}  // namespace morlit
