// The fast paths of one kind of pair, indexed by source * kElementTypeCount + target, and the
// accessor of each kind on the vector target in force.
#pragma once

#include <array>
#include <cstddef>

#include "morlit/element_types.h"
#include "morlit/loops/fast_path.h"

namespace morlit::vector {

using PairTable = std::array<FastPath, kElementTypeCount * kElementTypeCount>;

FastPath float_to_int_fast_path(std::size_t source_index, std::size_t target_index);
FastPath float_to_float_fast_path(std::size_t source_index, std::size_t target_index);
FastPath integer_to_float16_fast_path(std::size_t source_index, std::size_t target_index);
FastPath int_to_int_fast_path(std::size_t source_index, std::size_t target_index);
FastPath int_to_float_fast_path(std::size_t source_index, std::size_t target_index);

// Test hook: with false, fast_path() answers nullptr for every pair, so the loops run the
// element path alone.
void enable_fast_paths(bool enabled);

}  // namespace morlit::vector
