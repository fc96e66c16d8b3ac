// Dispatch of a vector block loop on the rounding mode, which the loops take as a template
// argument so that the per-block code does not branch on it.
#pragma once

#include <cstddef>

#include "morlit/modes.h"

namespace morlit::simd {

// body.template operator()<mode>() for the four modes the vector loops implement; any other
// byte converts no block (the scalar driver takes the run).
template <class Body>
inline std::size_t with_vector_rounding(RoundingMode mode, Body&& body) {
  switch (mode) {
    case RoundingMode::NearestEven:
      return body.template operator()<RoundingMode::NearestEven>();
    case RoundingMode::TowardsZero:
      return body.template operator()<RoundingMode::TowardsZero>();
    case RoundingMode::TowardsPositive:
      return body.template operator()<RoundingMode::TowardsPositive>();
    case RoundingMode::TowardsNegative:
      return body.template operator()<RoundingMode::TowardsNegative>();
    case RoundingMode::NearestAway:
      break;
  }
  return 0;
}

}  // namespace morlit::simd
