#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "morlit/modes.h"

namespace morlit {
namespace {

using namespace std::string_view_literals;

TEST(ParseRoundingMode, AcceptsEachNameWithItsNumber) {
  struct Case {
    std::string_view text;
    RoundingMode mode;
    int number;
  };
  const Case cases[] = {
      {"nearest-even", RoundingMode::NearestEven, 0},
      {"towards-zero", RoundingMode::TowardsZero, 1},
      {"towards-positive", RoundingMode::TowardsPositive, 2},
      {"towards-negative", RoundingMode::TowardsNegative, 3},
      {"nearest-away", RoundingMode::NearestAway, 4},
  };
  for (const Case& c : cases) {
    const auto result = parse_rounding_mode(c.text);
    ASSERT_TRUE(result.mode.has_value()) << c.text;
    EXPECT_EQ(*result.mode, c.mode) << c.text;
    EXPECT_EQ(static_cast<int>(*result.mode), c.number) << c.text;
    EXPECT_TRUE(result.error.empty()) << c.text;
  }
}

TEST(ParseOutOfRangeMode, AcceptsEachNameWithItsNumber) {
  const auto clamp = parse_out_of_range_mode("clamp");
  ASSERT_TRUE(clamp.mode.has_value());
  EXPECT_EQ(*clamp.mode, OutOfRangeMode::Clamp);
  EXPECT_EQ(static_cast<int>(*clamp.mode), 0);

  const auto wrap = parse_out_of_range_mode("wrap");
  ASSERT_TRUE(wrap.mode.has_value());
  EXPECT_EQ(*wrap.mode, OutOfRangeMode::Wrap);
  EXPECT_EQ(static_cast<int>(*wrap.mode), 1);
}

// The name of each mode is the text its parser maps back to it; Absent has none.
TEST(ModeName, IsTheTextThatParsesToTheMode) {
  for (int number = 0; number <= 4; ++number) {
    const auto mode = static_cast<RoundingMode>(number);
    const auto parsed = parse_rounding_mode(rounding_mode_name(mode));
    ASSERT_TRUE(parsed.mode.has_value()) << number;
    EXPECT_EQ(*parsed.mode, mode) << number;
  }
  EXPECT_EQ(rounding_mode_name(RoundingMode::NearestAway), "nearest-away"sv);
  EXPECT_EQ(out_of_range_mode_name(OutOfRangeMode::Clamp), "clamp"sv);
  EXPECT_EQ(out_of_range_mode_name(OutOfRangeMode::Wrap), "wrap"sv);
  EXPECT_EQ(out_of_range_mode_name(OutOfRangeMode::Absent), ""sv);
}

// Each rejected text must come back, byte for byte, after the message prefix.
const std::string_view rejected_rounding_texts[] = {
    "Nearest-Even"sv,
    "NEAREST-EVEN"sv,
    "nearest_even"sv,
    "towards_positive"sv,
    ""sv,
    "nearest-even "sv,
    " nearest-even"sv,
    "nearest"sv,
    "towards-"sv,
    "nearest-evem"sv,
    "towards-zerp"sv,
    "towards-positivf"sv,
    "towards-negativE"sv,
    "nearest-awaz"sv,
    "nearest-even\0"sv,
    "nearest\0even"sv,
    "\0"sv,
    "nearest-evennearest-even"sv,
    "0"sv,
    "clamp"sv,
    "\xff\xfe"sv,
};

TEST(ParseRoundingMode, RejectsEverythingElseWithTheTextUnchanged) {
  for (const std::string_view text : rejected_rounding_texts) {
    const auto result = parse_rounding_mode(text);
    EXPECT_FALSE(result.mode.has_value()) << text;
    EXPECT_EQ(result.error, std::string("Unknown rounding mode: ") + std::string(text)) << text;
  }
  EXPECT_EQ(parse_rounding_mode("").error, "Unknown rounding mode: ");
}

const std::string_view rejected_out_of_range_texts[] = {
    "Clamp"sv, "CLAMP"sv,    "clamp "sv,    " clamp"sv,       "none"sv, "None"sv,
    ""sv,      "cla"sv,      "wra"sv,       "clamq"sv,        "wrao"sv, "clamp\0"sv,
    "wr\0p"sv, "saturate"sv, "clampwrap"sv, "nearest-even"sv, "w"sv,
};

TEST(ParseOutOfRangeMode, RejectsEverythingElseWithTheTextUnchanged) {
  for (const std::string_view text : rejected_out_of_range_texts) {
    const auto result = parse_out_of_range_mode(text);
    EXPECT_FALSE(result.mode.has_value()) << text;
    EXPECT_EQ(result.error, std::string("Unknown out_of_range mode: ") + std::string(text)) << text;
  }
  EXPECT_EQ(parse_out_of_range_mode("clamp ").error, "Unknown out_of_range mode: clamp ");
}

TEST(ParseModes, EmbeddedNulIsKeptInTheMessage) {
  const std::string_view text = "wrap\0x"sv;
  const auto result = parse_out_of_range_mode(text);
  EXPECT_FALSE(result.mode.has_value());
  ASSERT_EQ(result.error.size(), std::string_view("Unknown out_of_range mode: ").size() + 6);
  EXPECT_EQ(result.error.substr(result.error.size() - 6), text);
}

}  // namespace
}  // namespace morlit
