// What a per-pair pipeline lends to an element loop.
#pragma once

#include "morlit/modes.h"
#include "morlit/scalar_map.h"

namespace morlit {

// One record for every kind of pair; a loop reads only the modes its kind uses
// (integer->integer: out_of_range; integer->float: rounding, and out_of_range too for a float16
// target; float sources: both).
template <Element S, Element T>
struct CastOptions {
  ScalarMap<S, T> scalar_map;
  OutOfRangeMode out_of_range = OutOfRangeMode::Absent;
  RoundingMode rounding = RoundingMode::NearestEven;
};

}  // namespace morlit
