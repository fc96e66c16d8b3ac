// The engine's one error value and its two messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace morlit {

struct CastError {
  enum class Kind : std::uint64_t { NonFinite = 0, OutOfRange = 1 };

  Kind kind;
  double value;
  double min;  // OutOfRange only
  double max;  // OutOfRange only

  static constexpr CastError non_finite(double value) {
    return CastError{Kind::NonFinite, value, 0.0, 0.0};
  }
  static constexpr CastError out_of_range(double value, double min, double max) {
    return CastError{Kind::OutOfRange, value, min, max};
  }
};

// Empty on success.
using CastResult = std::optional<CastError>;

// Shortest round-trip digits, written positionally ("127", "-0", "0.0000001", "NaN", "-inf").
void format_float64(double value, std::string& sink);

void format_cast_error(const CastError& error, std::string& sink);
std::string cast_error_message(const CastError& error);

}  // namespace morlit
