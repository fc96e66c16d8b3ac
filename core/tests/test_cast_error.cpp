#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "morlit/cast_error.h"

namespace morlit {
namespace {

std::string formatted(double value) {
  std::string text;
  format_float64(value, text);
  return text;
}

double from_bits(std::uint64_t bits) {
  return std::bit_cast<double>(bits);
}

// Joins pieces by appending (the const char* + std::string overload trips a false -Wrestrict in
// GCC 12).
std::string concat(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

TEST(FormatFloat64, DisplayForms) {
  const double largest_float32 = static_cast<double>(std::numeric_limits<float>::max());
  struct Case {
    double value;
    std::string text;
  };
  const Case cases[] = {
      {127.0, "127"},
      {-5.0, "-5"},
      {0.0, "0"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {1e-7, "0.0000001"},
      {65504.00390625, "65504.00390625"},
      {2147483648.0, "2147483648"},
      {4294967296.0, "4294967296"},
      {0x1p63, "9223372036854776000"},
      {0x1p64, "18446744073709552000"},
      {-0x1p63, "-9223372036854776000"},
      {1e23, "100000000000000000000000"},
      {99999999999999991611392.0, "100000000000000000000000"},
      {largest_float32, "340282346638528860000000000000000000000"},
      {-largest_float32, "-340282346638528860000000000000000000000"},
      {0.5, "0.5"},
      {123.456, "123.456"},
      {1e16, "10000000000000000"},
      {9007199254740993.0, "9007199254740992"},  // rounds to 2^53 as a literal
      {0.3, "0.3"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {from_bits(0x7FF0000000000001), "NaN"},  // signalling payload
      {from_bits(0xFFFFFFFFFFFFFFFF), "NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatted(c.value), c.text)
        << "bits " << std::hex << std::bit_cast<std::uint64_t>(c.value);
  }
  EXPECT_EQ(formatted(largest_float32).size(), 39u);
}

TEST(FormatFloat64, ExtremesOfTheRange) {
  const double smallest_subnormal = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(formatted(smallest_subnormal), concat({"0.", std::string(323, '0'), "5"}));
  EXPECT_EQ(formatted(-smallest_subnormal), concat({"-0.", std::string(323, '0'), "5"}));
  EXPECT_EQ(formatted(std::numeric_limits<double>::max()),
            concat({"17976931348623157", std::string(292, '0')}));
  // Smallest normal, 2.2250738585072014e-308.
  EXPECT_EQ(formatted(std::numeric_limits<double>::min()),
            concat({"0.", std::string(307, '0'), "22250738585072014"}));
}

TEST(FormatFloat64, AppendsToWhatTheSinkHolds) {
  std::string sink = "x=";
  format_float64(-2.5, sink);
  EXPECT_EQ(sink, "x=-2.5");
}

// A decimal number as significand times 10^exponent, the significand without trailing zeros.
struct Decimal {
  std::uint64_t significand = 0;
  int exponent = 0;
  int digit_count = 0;
};

// Reads a positional text ("-123.45", "0.001", "1200") as significand times 10^exponent.
// digit_count is 99 when the significant digits do not fit the significand.
Decimal read_decimal(std::string_view text) {
  std::string digits;
  int exponent = 0;
  bool in_fraction = false;
  for (const char c : text) {
    if (c == '.') {
      in_fraction = true;
    } else if (c != '-') {
      digits.push_back(c);
      if (in_fraction) --exponent;
    }
  }
  const auto first = digits.find_first_not_of('0');
  const auto last = digits.find_last_not_of('0');
  if (first == std::string::npos) return {};
  exponent += static_cast<int>(digits.size() - 1 - last);
  const std::string significant = digits.substr(first, last - first + 1);
  if (significant.size() > 18) return {0, exponent, 99};
  return {std::stoull(significant), exponent, static_cast<int>(significant.size())};
}

// The correctly rounded decimal of a given number of significant digits, by the C library's
// printf (independent of the code under test), as significand times 10^exponent.
struct Rounded {
  long long significand;
  int exponent;
};

Rounded printf_rounded(double magnitude, int significant_digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", significant_digits - 1, magnitude);
  long long significand = 0;
  for (const char* c = buffer; *c != 'e'; ++c) {
    if (*c != '.') significand = significand * 10 + (*c - '0');
  }
  const int exponent = std::atoi(std::strchr(buffer, 'e') + 1) - (significant_digits - 1);
  return {significand, exponent};
}

// The float64 nearest to a decimal, and how many characters it took (0 when none could be read).
// std::from_chars must round correctly; the C library's strtod need not, and MinGW-w64's is one
// unit off for some values.
struct ReadBack {
  double value = 0;
  std::size_t used = 0;
};

ReadBack read_nearest(std::string_view text) {
  ReadBack read;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read.value);
  if (error == std::errc{}) read.used = static_cast<std::size_t>(end - text.data());
  return read;
}

bool reads_back(long long significand, int exponent, double magnitude) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%llde%d", significand, exponent);
  const ReadBack read = read_nearest(buffer);
  return read.used != 0 && read.value == magnitude;
}

Decimal normalised(long long significand, int exponent) {
  Decimal d{static_cast<std::uint64_t>(significand), exponent, 0};
  while (d.significand % 10 == 0) {
    d.significand /= 10;
    ++d.exponent;
  }
  return d;
}

// Positional layout: [-] then "0.", zeros, digits; or an integer with no leading zero and an
// optional fraction. A fraction never ends in 0.
::testing::AssertionResult is_positional(const std::string& text) {
  std::string_view rest = text;
  if (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
  if (rest.empty()) return ::testing::AssertionFailure() << "empty: " << text;
  const auto point = rest.find('.');
  const std::string_view integer = rest.substr(0, point);
  for (const char c : rest) {
    if (!(c == '.' || (c >= '0' && c <= '9'))) {
      return ::testing::AssertionFailure() << "stray character in " << text;
    }
  }
  if (integer.empty() || (integer.size() > 1 && integer.front() == '0')) {
    return ::testing::AssertionFailure() << "bad integer part in " << text;
  }
  if (point != std::string_view::npos) {
    const std::string_view fraction = rest.substr(point + 1);
    if (fraction.empty() || fraction.find('.') != std::string_view::npos ||
        fraction.back() == '0') {
      return ::testing::AssertionFailure() << "bad fraction in " << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// Counts the values whose shortest digits are not the correctly rounded digits of that length.
void check_shortest_nearest(double value, int& rounded_form_fails) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::string text = formatted(value);
  ASSERT_TRUE(is_positional(text)) << std::hex << bits;
  ASSERT_EQ(text.front() == '-', std::signbit(value)) << text;

  const ReadBack back = read_nearest(text);
  ASSERT_EQ(back.used, text.size()) << text;
  ASSERT_EQ(std::bit_cast<std::uint64_t>(back.value), bits) << text;

  const double magnitude = std::fabs(value);
  const Decimal ours = read_decimal(text);
  ASSERT_GE(ours.digit_count, 1) << text;
  ASSERT_LE(ours.digit_count, 17) << text;
  // Only the two decimals of a length that enclose the value can be the nearest of that length
  // that reads back: the correctly rounded one, or its neighbour on the other side.
  if (ours.digit_count > 1) {
    const Rounded shorter = printf_rounded(magnitude, ours.digit_count - 1);
    for (const long long step : {-1LL, 0LL, 1LL}) {
      ASSERT_FALSE(reads_back(shorter.significand + step, shorter.exponent, magnitude))
          << text << " vs shorter " << shorter.significand + step << "e" << shorter.exponent;
    }
  }
  const Rounded rounded = printf_rounded(magnitude, ours.digit_count);
  Decimal expected = normalised(rounded.significand, rounded.exponent);
  if (!reads_back(rounded.significand, rounded.exponent, magnitude)) {
    // Possible only where float64 spacing halves: the nearest decimal falls outside on the
    // narrow side, and the one to write is its neighbour on the wide side.
    ++rounded_form_fails;
    ASSERT_EQ(bits & ((std::uint64_t{1} << 52) - 1), 0u) << text;
    const long long up = rounded.significand + 1;
    const long long down = rounded.significand - 1;
    const bool up_reads = reads_back(up, rounded.exponent, magnitude);
    const bool down_reads = reads_back(down, rounded.exponent, magnitude);
    ASSERT_NE(up_reads, down_reads) << text;
    expected = normalised(up_reads ? up : down, rounded.exponent);
  }
  ASSERT_EQ(ours.significand, expected.significand) << text;
  ASSERT_EQ(ours.exponent, expected.exponent) << text;
}

TEST(FormatFloat64, RandomBitPatternsReadBackWithShortestNearestDigits) {
  std::mt19937_64 random(20240611);
  int rounded_form_fails = 0;
  int checked = 0;
  auto check = [&](std::uint64_t bits) {
    const double value = from_bits(bits);
    if (!std::isfinite(value) || value == 0.0) return;
    check_shortest_nearest(value, rounded_form_fails);
    ++checked;
  };
  constexpr std::uint64_t mantissa_mask = (std::uint64_t{1} << 52) - 1;
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    check(bits);                                   // every exponent, uniformly
    check(bits & (mantissa_mask | (1ull << 63)));  // subnormals
    const std::uint64_t power_of_two = bits & (0xFFFull << 52);
    check(power_of_two);  // where the spacing of float64 values changes
    check(power_of_two + 1);
    check(power_of_two - 1);
    check(std::bit_cast<std::uint64_t>(static_cast<double>(bits)));  // large integers
    check(std::bit_cast<std::uint64_t>(static_cast<double>(bits >> (bits & 63))));
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(checked, 1000000);
  // The power-of-two samples reach the narrow-side case.
  EXPECT_GT(rounded_form_fails, 0);
  std::printf("%d values; %d take the wide-side neighbour\n", checked, rounded_form_fails);
}

TEST(FormatFloat64, NegationOnlyAddsTheSign) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 10000; ++i) {
    const double value = from_bits(random() & ~(1ull << 63));
    if (std::isnan(value)) continue;
    EXPECT_EQ(formatted(-value), concat({"-", formatted(value)}));
  }
}

TEST(FormatFloat64, EveryNanIsWrittenTheSameWay) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t payload = (random() & ((1ull << 52) - 1)) | 1;
    const std::uint64_t sign = random() & (1ull << 63);
    EXPECT_EQ(formatted(from_bits(sign | (0x7FFull << 52) | payload)), "NaN");
  }
}

TEST(CastErrorMessage, WholeMessages) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    CastError error;
    std::string message;
  };
  const Case cases[] = {
      {CastError::out_of_range(-5.0, 0.0, 127.0),
       "Value -5 out of range [0, 127]. Set out_of_range='clamp' or out_of_range='wrap' to "
       "handle this."},
      {CastError::out_of_range(0x1p64, 0.0, 0x1p63),
       "Value 18446744073709552000 out of range [0, 9223372036854776000]. Set "
       "out_of_range='clamp' or out_of_range='wrap' to handle this."},
      {CastError::out_of_range(-inf, -65504.0, 65504.0),
       "Value -inf out of range [-65504, 65504]. Set out_of_range='clamp' or "
       "out_of_range='wrap' to handle this."},
      {CastError::out_of_range(1e39, -3.4028234663852886e38, 3.4028234663852886e38),
       "Value 1000000000000000000000000000000000000000 out of range "
       "[-340282346638528860000000000000000000000, 340282346638528860000000000000000000000]. "
       "Set out_of_range='clamp' or out_of_range='wrap' to handle this."},
      {CastError::non_finite(nan), "Cannot cast NaN to integer type without scalar_map"},
      {CastError::non_finite(-inf), "Cannot cast -inf to integer type without scalar_map"},
      {CastError::non_finite(inf), "Cannot cast inf to integer type without scalar_map"},
      // min and max of a NonFinite are never read.
      {CastError{CastError::Kind::NonFinite, nan, 1.0, 2.0},
       "Cannot cast NaN to integer type without scalar_map"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cast_error_message(c.error), c.message);
    std::string sink = "prefix ";
    format_cast_error(c.error, sink);
    EXPECT_EQ(sink, concat({"prefix ", c.message}));
  }
}

}  // namespace
}  // namespace morlit
