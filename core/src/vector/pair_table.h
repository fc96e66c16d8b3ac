// The fast paths of one kind of pair, indexed by source * kElementTypeCount + target, and each
// kind's table on the vector target in force.
#pragma once

#include <array>
#include <cstddef>

#include "morlit/element_types.h"
#include "morlit/loops/fast_path.h"

namespace morlit::vector {

using PairTable = std::array<FastPath, kElementTypeCount * kElementTypeCount>;

const PairTable& float_to_int_table();
const PairTable& float_to_float_table();
const PairTable& int_to_float16_table();
const PairTable& int_to_int_table();
const PairTable& int_to_float_table();

// Test hook: with false, fast_path() answers nullptr for every pair, so the loops run the
// element path alone.
void enable_fast_paths(bool enabled);

}  // namespace morlit::vector
