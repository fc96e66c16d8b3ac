// Rounding and out-of-range modes, their caller-facing names, and the parsers for those names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morlit {

enum class RoundingMode : std::uint8_t {
  NearestEven = 0,
  TowardsZero = 1,
  TowardsPositive = 2,
  TowardsNegative = 3,
  NearestAway = 4,
};

// Absent is the "no out-of-range mode given" value: an out-of-range element is an error.
enum class OutOfRangeMode : std::uint8_t {
  Clamp = 0,
  Wrap = 1,
  Absent = 2,
};

// Either a mode or the message that rejects the text.
template <class Mode>
struct ModeParseResult {
  std::optional<Mode> mode;
  std::string error;
};

// Exact, case-sensitive, byte-for-byte matches; the error text carries the input unchanged
// (it may hold any bytes, NUL included).
ModeParseResult<RoundingMode> parse_rounding_mode(std::string_view text);
ModeParseResult<OutOfRangeMode> parse_out_of_range_mode(std::string_view text);

// The caller-facing name of a mode, the text its parser accepts. Absent has no name (the caller
// gives None), so its name is empty.
std::string_view rounding_mode_name(RoundingMode mode);
std::string_view out_of_range_mode_name(OutOfRangeMode mode);

}  // namespace morlit
