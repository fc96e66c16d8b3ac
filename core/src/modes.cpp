#include "morlit/modes.h"

#include <array>
#include <utility>

namespace morlit {
namespace {

template <class Mode>
using ModeName = std::pair<std::string_view, Mode>;

constexpr std::array<ModeName<RoundingMode>, 5> rounding_mode_names{{
    {"nearest-even", RoundingMode::NearestEven},
    {"towards-zero", RoundingMode::TowardsZero},
    {"towards-positive", RoundingMode::TowardsPositive},
    {"towards-negative", RoundingMode::TowardsNegative},
    {"nearest-away", RoundingMode::NearestAway},
}};

constexpr std::array<ModeName<OutOfRangeMode>, 2> out_of_range_mode_names{{
    {"clamp", OutOfRangeMode::Clamp},
    {"wrap", OutOfRangeMode::Wrap},
}};

// string_view equality compares lengths and then bytes, so embedded NULs and prefixes never
// match a name.
template <class Mode, std::size_t N>
ModeParseResult<Mode> parse_mode(std::string_view text, const std::array<ModeName<Mode>, N>& names,
                                 std::string_view error_prefix) {
  for (const auto& [name, mode] : names) {
    if (text == name) {
      return {mode, {}};
    }
  }
  std::string error;
  error.reserve(error_prefix.size() + text.size());
  error.append(error_prefix);
  error.append(text);
  return {std::nullopt, std::move(error)};
}

template <class Mode, std::size_t N>
std::string_view mode_name(Mode mode, const std::array<ModeName<Mode>, N>& names) {
  for (const auto& [name, named_mode] : names) {
    if (named_mode == mode) return name;
  }
  return {};
}

}  // namespace

ModeParseResult<RoundingMode> parse_rounding_mode(std::string_view text) {
  return parse_mode(text, rounding_mode_names, "Unknown rounding mode: ");
}

ModeParseResult<OutOfRangeMode> parse_out_of_range_mode(std::string_view text) {
  return parse_mode(text, out_of_range_mode_names, "Unknown out_of_range mode: ");
}

std::string_view rounding_mode_name(RoundingMode mode) {
  return mode_name(mode, rounding_mode_names);
}

std::string_view out_of_range_mode_name(OutOfRangeMode mode) {
  return mode_name(mode, out_of_range_mode_names);
}

}  // namespace morlit
