// Hand-picked cases for every kind of loop, each checked through cast_slice on the element
// loop (a scalar map that never matches forces it) and without a map (the vectorized loops and
// block kernels; for a kernel only the error's kind is compared, since a kernel may report
// another number for the same failure).
#include <gtest/gtest.h>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "morlit/loops/rounding.h"
#include "oracle_engine_calls.h"
#include "vector_targets.h"

namespace {

MORLIT_VECTOR_TARGET_SUITE(LoopCases);

using namespace exact_oracle;
using morlit::Float16;

constexpr RoundingMode NE = RoundingMode::NearestEven;
constexpr RoundingMode TZ = RoundingMode::TowardsZero;
constexpr RoundingMode TP = RoundingMode::TowardsPositive;
constexpr RoundingMode TN = RoundingMode::TowardsNegative;
constexpr RoundingMode NA = RoundingMode::NearestAway;
constexpr OutOfRangeMode CL = OutOfRangeMode::Clamp;
constexpr OutOfRangeMode WR = OutOfRangeMode::Wrap;
constexpr OutOfRangeMode AB = OutOfRangeMode::Absent;

const std::vector<RoundingMode> any_rounding = {NE, TZ, TP, TN, NA};
const std::vector<OutOfRangeMode> any_range = {CL, WR, AB};

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double float32_max = 3.4028234663852886e38;

// A source or expected value, integer or float.
struct Number {
  bool is_float = false;
  i128 integer = 0;
  double real = 0;

  Number(double v) : is_float(true), real(v) {}
  template <std::integral I>
  Number(I v) : integer(v) {}
};

struct Want {
  enum class Kind { Stored, OutOfRange, NonFinite };
  Kind kind;
  Number stored = 0;
  double value = 0, min = 0, max = 0;
};

Want stores(Number v) {
  return Want{Want::Kind::Stored, v};
}
Want range_error(double value, double min, double max) {
  return Want{Want::Kind::OutOfRange, 0, value, min, max};
}
Want non_finite(double value) {
  return Want{Want::Kind::NonFinite, 0, value};
}

struct Row {
  std::string_view source;
  Number x;
  std::string_view target;
  std::vector<RoundingMode> roundings;
  std::vector<OutOfRangeMode> ranges;
  Want want;
};

// The pattern of v in T; a value that T does not hold exactly is a fault of the table.
template <class T>
std::uint64_t exact_pattern(const Number& v) {
  if constexpr (morlit::IntegerElement<T>) {
    constexpr IntegerType type = integer_type_of<T>();
    EXPECT_FALSE(v.is_float) << "integer value expected";
    EXPECT_TRUE(v.integer >= type.min() && v.integer <= type.max()) << "value outside the type";
    return static_cast<std::uint64_t>(v.integer) & type.mask();
  } else {
    constexpr Format f = format_of<T>();
    if (!v.is_float) {
      const std::uint64_t down = encode_integer(v.integer, f, TZ);
      EXPECT_EQ(down, encode_integer(v.integer, f, TP)) << "not exact in the float type";
      return down;
    }
    const Decoded d = decode(bits_of(v.real), binary64);
    if (d.kind != Decoded::Class::Finite) return convert_exactly(bits_of(v.real), binary64, f);
    const std::uint64_t down = encode(d.negative, d.significand, d.exponent, f, TZ);
    EXPECT_EQ(down, encode(d.negative, d.significand, d.exponent, f, TP))
        << v.real << " is not exact in the float type";
    return down;
  }
}

bool same_number(double expected, double actual) {
  if (std::isnan(expected)) return std::isnan(actual);
  return bits_of(expected) == bits_of(actual);
}

template <class S, class T>
void check_call(const Row& row, RoundingMode rounding, OutOfRangeMode range, bool with_map) {
  const std::uint64_t x = exact_pattern<S>(row.x);
  const S src = from_bits<S>(x);
  const T sentinel = from_bits<T>(0x5A5A5A5A5A5A5A5Au);
  T dst = sentinel;
  const auto options =
      make_options<S, T>(with_map ? map_missing<S, T>(x) : MapEntries{}, rounding, range);
  const morlit::CastResult result = morlit::cast_slice<S, T>(&src, 1, &dst, 1, options);
  const bool kernel = takes_block_kernel<S, T>(!with_map, rounding, range);
  SCOPED_TRACE(std::string(row.source) + " " + hex(x) + " -> " + std::string(row.target) + ", " +
               name_of(rounding) + ", " + name_of(range) +
               (with_map ? ", element loop" : ", no map"));
  if (row.want.kind == Want::Kind::Stored) {
    ASSERT_FALSE(result) << describe(result);
    const std::uint64_t expected = exact_pattern<T>(row.want.stored);
    if constexpr (morlit::FloatElement<T>) {
      if (is_nan(expected, format_of<T>())) {
        EXPECT_TRUE(is_nan(bits_of(dst), format_of<T>())) << hex(bits_of(dst));
        return;
      }
    }
    EXPECT_EQ(hex(bits_of(dst)), hex(expected));
    return;
  }
  ASSERT_TRUE(result) << "stored " << hex(bits_of(dst));
  const bool range_kind = row.want.kind == Want::Kind::OutOfRange;
  EXPECT_EQ(result->kind == morlit::CastError::Kind::OutOfRange, range_kind) << describe(result);
  if (kernel) return;  // the float64->float32 kernel stores every element, the failing one too
  EXPECT_EQ(bits_of(dst), bits_of(sentinel)) << "the failing element was written";
  EXPECT_TRUE(same_number(row.want.value, result->value)) << describe(result);
  if (range_kind) {
    EXPECT_TRUE(same_number(row.want.min, result->min)) << describe(result);
    EXPECT_TRUE(same_number(row.want.max, result->max)) << describe(result);
  }
}

void check_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    bool found = false;
    for_each_pair([&]<class S, class T>() {
      if (morlit::ElementTraits<S>::name != row.source ||
          morlit::ElementTraits<T>::name != row.target) {
        return;
      }
      found = true;
      for (RoundingMode rounding : row.roundings) {
        for (OutOfRangeMode range : row.ranges) {
          check_call<S, T>(row, rounding, range, true);
          check_call<S, T>(row, rounding, range, false);
        }
      }
    });
    EXPECT_TRUE(found) << row.source << " -> " << row.target;
  }
}

constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t i64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t i64_max = std::numeric_limits<std::int64_t>::max();

TEST_P(LoopCases, IntegerToInteger) {
  check_rows({
      {"int8", -1, "uint8", {NE}, {AB}, range_error(-1, 0, 127)},
      {"uint8", 255, "int8", {NE}, {CL}, stores(127)},
      {"uint8", 255, "int8", {NE}, {WR}, stores(-1)},
      {"uint8", 127, "int8", {NE}, any_range, stores(127)},
      {"int32", -1, "uint32", {NE}, {AB}, range_error(-1, 0, 2147483647)},
      {"int64", std::int64_t{1} << 40, "int32", {NE}, {CL}, stores(2147483647)},
      {"int64", (std::int64_t{1} << 32) + 5, "int32", {NE}, {WR}, stores(5)},
      {"int64", -(std::int64_t{1} << 40), "int32", {NE}, {CL}, stores(-2147483648)},
      {"int64", -1, "uint64", {NE}, {AB}, range_error(-1, 0, 0x1p63)},
      {"uint64", u64_max, "int64", {NE}, {AB}, range_error(0x1p64, 0, 0x1p63)},
      {"uint64", std::uint64_t{1} << 63, "int64", {NE}, {AB}, range_error(0x1p63, 0, 0x1p63)},
      {"uint64", std::uint64_t{1} << 63, "int64", {NE}, {WR}, stores(i64_min)},
      {"uint64", u64_max, "int64", {NE}, {WR}, stores(-1)},
      {"uint64", u64_max, "int64", {NE}, {CL}, stores(i64_max)},
      {"int16", -2, "uint64", {NE}, {WR}, stores(u64_max - 1)},
      {"int8", -1, "uint64", {NE}, {WR}, stores(u64_max)},
      {"int16", -1, "uint16", {NE}, {WR}, stores(65535)},
      {"int64", i64_min, "int8", {NE}, {CL}, stores(-128)},
      {"int64", -129, "int8", {NE}, {WR}, stores(127)},
      {"int64", i64_min, "uint8", {NE}, {AB}, range_error(-0x1p63, 0, 255)},
      {"uint32", 2147483648u, "int32", {NE}, {AB}, range_error(2147483648.0, 0, 2147483647)},
      {"uint64", (std::uint64_t{1} << 63) + 1, "int8", {NE}, {AB}, range_error(0x1p63, 0, 127)},
  });
}

TEST_P(LoopCases, FloatToIntegerAnyMode) {
  check_rows({
      {"float64", nan, "int8", any_rounding, any_range, non_finite(nan)},
      {"float64", nan, "uint8", any_rounding, any_range, non_finite(nan)},
      {"float64", nan, "int32", any_rounding, any_range, non_finite(nan)},
      {"float32", nan, "uint64", any_rounding, any_range, non_finite(nan)},
      {"float16", nan, "int64", any_rounding, any_range, non_finite(nan)},
      {"float64", inf, "int8", any_rounding, {CL}, stores(127)},
      {"float64", -inf, "int8", any_rounding, {CL}, stores(-128)},
      {"float64", inf, "uint64", any_rounding, {CL}, stores(u64_max)},
      {"float32", -inf, "int64", any_rounding, {CL}, stores(i64_min)},
      {"float64", inf, "int32", any_rounding, {CL}, stores(2147483647)},
      {"float64", -inf, "uint8", any_rounding, {CL}, stores(0)},
      {"float64", inf, "int64", any_rounding, {WR}, non_finite(inf)},
      {"float32", -inf, "uint8", any_rounding, {WR}, non_finite(-inf)},
      {"float64", -0.0, "uint32", any_rounding, any_range, stores(0)},
  });
}

TEST_P(LoopCases, FloatToIntegerRounding) {
  check_rows({
      {"float64", 127.5, "int8", {NE, NA, TP}, {AB}, range_error(128, -128, 127)},
      {"float64", 127.5, "int8", {TZ, TN}, {AB}, stores(127)},
      {"float64", -0.5, "uint8", {NE, TZ, TP}, {AB}, stores(0)},
      {"float64", -0.5, "uint8", {TN, NA}, {AB}, range_error(-1, 0, 255)},
      {"float64", 2147483647.4, "int32", {NE, TZ, TN, NA}, {AB}, stores(2147483647)},
      {"float64",
       2147483647.4,
       "int32",
       {TP},
       {AB},
       range_error(2147483648.0, -2147483648.0, 2147483647.0)},
      {"float64", -2147483648.5, "int32", {NE, TZ}, {AB}, stores(-2147483648)},
      {"float64",
       -2147483648.5,
       "int32",
       {NA, TN},
       {AB},
       range_error(-2147483649.0, -2147483648.0, 2147483647.0)},
      {"float64", 2.5, "int8", {NE}, any_range, stores(2)},
      {"float64", 3.5, "int8", {NE}, any_range, stores(4)},
      {"float64", -0.3, "int8", {TZ, TP}, any_range, stores(0)},
      {"float64", -0.3, "int8", {TN}, any_range, stores(-1)},
      {"float32", 1.5, "uint16", {TP}, {AB}, stores(2)},
      {"float32", -1.5, "int16", {TP}, {AB}, stores(-1)},
      {"float32", -1.5, "int16", {TN}, {AB}, stores(-2)},
  });
}

// Nearest-away rounds half away from zero exactly, with no addition that could round.
TEST_P(LoopCases, NearestAwayIsExact) {
  check_rows({
      {"float64", 0.49999999999999994, "int64", {NA}, {AB}, stores(0)},
      {"float64", -0.49999999999999994, "int8", {NA}, {AB}, stores(0)},
      {"float64", 4503599627370497.0, "int64", {NA}, {AB}, stores(4503599627370497)},
      {"float64", -4503599627370497.0, "int64", {NA}, {AB}, stores(-4503599627370497)},
      {"float32", 8388609.0, "int32", {NA}, {AB}, stores(8388609)},
      {"float32", 0.49999997f, "uint8", {NA}, {AB}, stores(0)},
      {"float64", 9007199254740992.0, "int64", {NA}, {AB}, stores(9007199254740992)},
      {"float64", 2.5, "int8", {NA}, {AB}, stores(3)},
      {"float64", -2.5, "int8", {NA}, {AB}, stores(-3)},
      {"float64", -128.5, "int8", {NA}, {AB}, range_error(-129, -128, 127)},
      {"float64", -128.5, "int8", {NA}, {CL}, stores(-128)},
      {"float16", 2.5, "int8", {NA}, {AB}, stores(3)},
      {"float16", -2.5, "int8", {NA}, {AB}, stores(-3)},
      {"float16", 0.499755859375, "int8", {NA}, {AB}, stores(0)},
  });
}

// The range test compares the rounded value with the target's true bounds; the error shows
// the bounds rounded to float64.
TEST_P(LoopCases, RangeTestIsExact) {
  check_rows({
      {"float32",
       2147483648.0,
       "int32",
       any_rounding,
       {AB},
       range_error(2147483648.0, -2147483648.0, 2147483647.0)},
      {"float32", 2147483648.0, "int32", any_rounding, {CL}, stores(2147483647)},
      {"float32", 2147483648.0, "int32", any_rounding, {WR}, stores(-2147483648)},
      {"float32",
       4294967296.0,
       "uint32",
       any_rounding,
       {AB},
       range_error(4294967296.0, 0, 4294967295.0)},
      {"float32", 4294967296.0, "uint32", any_rounding, {CL}, stores(4294967295u)},
      {"float32", 4294967296.0, "uint32", any_rounding, {WR}, stores(0)},
      {"float32",
       -2147483904.0,
       "int32",
       any_rounding,
       {AB},
       range_error(-2147483904.0, -2147483648.0, 2147483647.0)},
      {"float64", 0x1p63, "int64", any_rounding, {AB}, range_error(0x1p63, -0x1p63, 0x1p63)},
      {"float64", 0x1p63, "int64", any_rounding, {CL}, stores(i64_max)},
      {"float64", -0x1p63, "int64", any_rounding, {AB}, stores(i64_min)},
      {"float64", 0x1p64, "uint64", any_rounding, {AB}, range_error(0x1p64, 0, 0x1p64)},
      {"float64", 0x1p64, "uint64", any_rounding, {CL}, stores(u64_max)},
      {"float64", 1e19, "int64", any_rounding, {AB}, range_error(1e19, -0x1p63, 0x1p63)},
      {"float64", 1e19, "uint64", any_rounding, {AB}, stores(10000000000000000000u)},
      {"float32", 0x1p63, "int64", any_rounding, {AB}, range_error(0x1p63, -0x1p63, 0x1p63)},
      {"float16", inf, "uint16", any_rounding, {AB}, range_error(inf, 0, 65535)},
      {"float16", -inf, "uint16", any_rounding, {AB}, range_error(-inf, 0, 65535)},
      {"float16", inf, "int32", any_rounding, {AB}, range_error(inf, -2147483648.0, 2147483647.0)},
      {"float16", -inf, "int64", any_rounding, {AB}, range_error(-inf, -0x1p63, 0x1p63)},
      {"float16", inf, "uint64", any_rounding, {AB}, range_error(inf, 0, 0x1p64)},
      {"float16", inf, "uint32", any_rounding, {AB}, range_error(inf, 0, 4294967295.0)},
      {"float16", inf, "int8", any_rounding, {AB}, range_error(inf, -128, 127)},
      {"float16", -inf, "uint8", any_rounding, {AB}, range_error(-inf, 0, 255)},
      {"float16", inf, "int16", any_rounding, {AB}, range_error(inf, -32768, 32767)},
      {"float16", -inf, "uint32", any_rounding, {AB}, range_error(-inf, 0, 4294967295.0)},
      {"float16", 32768.0, "int16", any_rounding, {AB}, range_error(32768, -32768, 32767)},
      {"float16", 32768.0, "int16", any_rounding, {CL}, stores(32767)},
      {"float16", 32800.0, "int16", {NE}, {AB}, range_error(32800, -32768, 32767)},
      {"float16", -1.0, "uint16", {NE}, {AB}, range_error(-1, 0, 65535)},
      {"float16", -1.0, "uint32", {NE}, {AB}, range_error(-1, 0, 4294967295.0)},
      {"float16", 65504.0, "uint16", any_rounding, any_range, stores(65504)},
      {"float16", -65504.0, "int32", any_rounding, any_range, stores(-65504)},
      {"float16", inf, "uint16", any_rounding, {CL}, stores(65535)},
      {"float16", inf, "int32", any_rounding, {CL}, stores(2147483647)},
      {"float16", -inf, "int64", any_rounding, {CL}, stores(i64_min)},
      {"float16", -40000.0, "int16", any_rounding, {CL}, stores(-32768)},
      {"float16", -1.0, "uint16", any_rounding, {CL}, stores(0)},
      {"float16", 128.0, "int8", {NE}, {AB}, range_error(128, -128, 127)},
      {"float16", 127.5, "int8", {NE}, {AB}, range_error(128, -128, 127)},
      {"float16", -0.5, "uint8", {NE}, {AB}, stores(0)},
      {"float16", -0.5, "uint8", {TN}, {AB}, range_error(-1, 0, 255)},
      {"float16", 255.5, "uint8", {TP}, {AB}, range_error(256, 0, 255)},
      {"float16", -0.39990234375, "uint8", {NE}, {AB}, stores(0)},
      {"float16", -0.0, "uint32", any_rounding, {AB}, stores(0)},
  });
}

// Wrap is the exact two's-complement wrap of the rounded value, for every float source.
TEST_P(LoopCases, WrapIsExact) {
  check_rows({
      {"float64", 300.0, "int8", {NE}, {WR}, stores(44)},
      {"float64", -129.0, "int8", {NE}, {WR}, stores(127)},
      {"float64", 65536.0, "uint16", {NE}, {WR}, stores(0)},
      {"float64", -1.0, "uint16", {NE}, {WR}, stores(65535)},
      {"float64", 32768.0, "int16", {NE}, {WR}, stores(-32768)},
      {"float64", -32769.0, "int16", {NE}, {WR}, stores(32767)},
      {"float64", 0x1p64, "int64", {NE}, {WR}, stores(0)},
      {"float64", -0x1p63 - 2048, "int64", {NE}, {WR}, stores(9223372036854773760)},
      {"float64", 0x1p65 + 0x1p13, "uint64", {NE}, {WR}, stores(8192)},
      {"float64", -1.0, "uint64", {NE}, {WR}, stores(u64_max)},
      {"float64", -2.0, "uint64", {NE}, {WR}, stores(18446744073709551614u)},
      {"float64", -3000.0, "uint64", {NE}, {WR}, stores(18446744073709548616u)},
      {"float32", -2.0, "uint32", {NE}, {WR}, stores(4294967294u)},
      {"float32", -1000.0, "uint32", {NE}, {WR}, stores(4294966296u)},
      {"float64", 0x1p60, "int8", {NE}, {WR}, stores(0)},
      {"float64", -0x1p60, "int8", {NE}, {WR}, stores(0)},
      {"float64", 0x1p59, "int8", {NE}, {WR}, stores(0)},
      {"float64", 0x1p63 + 2048, "int64", {NE}, {WR}, stores(-9223372036854773760)},
      {"float64", 0x1p63, "int64", {NE}, {WR}, stores(i64_min)},
      {"float64", 0x1p64, "uint64", {NE}, {WR}, stores(0)},
      {"float64", 0x1p70 + 0x1p20, "uint32", {NE}, {WR}, stores(1048576)},
      {"float64", 1e300, "int32", {NE}, {WR}, stores(0)},
      {"float32", 2147483904.0, "int32", {NE}, {WR}, stores(-2147483392)},
      {"float32", 0x1p40, "int16", {NE}, {WR}, stores(0)},
      {"float32", 300.5, "uint8", {TP}, {WR}, stores(45)},
      {"float32", -1.5, "uint64", {TN}, {WR}, stores(u64_max - 1)},
      {"float16", 65408.0, "int8", {NE}, {WR}, stores(-128)},
      {"float16", 65376.0, "int8", {NE}, {WR}, stores(96)},
      {"float16", 65504.0, "int8", {NE}, {WR}, stores(-32)},
      {"float16", -65504.0, "int8", {NE}, {WR}, stores(32)},
      {"float16", 300.0, "int8", {NE}, {WR}, stores(44)},
      {"float16", -129.0, "int8", {NE}, {WR}, stores(127)},
      {"float16", -1.0, "uint8", {NE}, {WR}, stores(255)},
      {"float16", -2.0, "uint8", {NE}, {WR}, stores(254)},
      {"float16", -257.0, "uint8", {NE}, {WR}, stores(255)},
      {"float16", 256.0, "uint8", {NE}, {WR}, stores(0)},
      {"float16", 65504.0, "uint8", {NE}, {WR}, stores(224)},
      {"float16", 32768.0, "int16", {NE}, {WR}, stores(-32768)},
      {"float16", 32800.0, "int16", {NE}, {WR}, stores(-32736)},
      {"float16", 40000.0, "int16", {NE}, {WR}, stores(-25536)},
      {"float16", -32800.0, "int16", {NE}, {WR}, stores(32736)},
      {"float16", -65504.0, "int16", {NE}, {WR}, stores(32)},
      {"float16", -1.0, "uint16", {NE}, {WR}, stores(65535)},
      {"float16", -2.0, "uint16", {NE}, {WR}, stores(65534)},
      {"float16", -1.0, "uint32", {NE}, {WR}, stores(4294967295u)},
      {"float16", -5.0, "uint64", {NE}, {WR}, stores(18446744073709551611u)},
      {"float16", inf, "uint16", any_rounding, {WR}, non_finite(inf)},
      {"float16", inf, "int32", any_rounding, {WR}, non_finite(inf)},
      {"float16", -inf, "int8", any_rounding, {WR}, non_finite(-inf)},
  });
}

TEST_P(LoopCases, IntegerToFloat) {
  check_rows({
      {"int8", -128, "float16", any_rounding, {AB}, stores(-128.0)},
      {"uint8", 255, "float16", any_rounding, {AB}, stores(255.0)},
      {"int16", 2049, "float16", {NE, TZ, TN}, {AB}, stores(2048.0)},
      {"int16", 2049, "float16", {TP, NA}, {AB}, stores(2050.0)},
      {"int16", -2049, "float16", {NE, TZ, TP}, {AB}, stores(-2048.0)},
      {"int16", -2049, "float16", {TN, NA}, {AB}, stores(-2050.0)},
      {"int16", 2051, "float16", {NE, TP, NA}, {AB}, stores(2052.0)},
      {"int16", 2051, "float16", {TZ, TN}, {AB}, stores(2050.0)},
      {"uint16", 65535, "float16", {NE, TP, NA}, {CL}, stores(inf)},
      {"uint16", 65535, "float16", {TZ, TN}, any_range, stores(65504.0)},
      {"uint16", 65519, "float16", {NE, TZ, TN, NA}, any_range, stores(65504.0)},
      {"uint16", 65519, "float16", {TP}, {CL}, stores(inf)},
      {"uint16", 65520, "float16", {NE, TP, NA}, {CL}, stores(inf)},
      {"int32", -70000, "float16", {NE, TN, NA}, {CL}, stores(-inf)},
      {"int32", -70000, "float16", {TZ, TP}, any_range, stores(-65504.0)},
      {"int64", i64_max, "float16", {NE, TP, NA}, {CL}, stores(inf)},
      {"int64", i64_max, "float16", {TZ, TN}, any_range, stores(65504.0)},
      {"int64", i64_min, "float16", {NE, TN, NA}, {CL}, stores(-inf)},
      {"int64", i64_min, "float16", {TZ, TP}, any_range, stores(-65504.0)},
      {"uint64", u64_max, "float16", {TZ}, any_range, stores(65504.0)},
      {"int32", 2147483647, "float32", {NE, TP, NA}, {AB}, stores(2147483648.0)},
      {"int32", 2147483647, "float32", {TZ, TN}, {AB}, stores(2147483520.0)},
      {"uint32", 4294967295u, "float32", {NE, TP, NA}, {AB}, stores(4294967296.0)},
      {"uint32", 4294967295u, "float32", {TZ, TN}, {AB}, stores(4294967040.0)},
      {"int32", 16777217, "float32", {NE, TZ, TN}, {AB}, stores(16777216.0)},
      {"int32", 16777217, "float32", {TP, NA}, {AB}, stores(16777218.0)},
      {"int32", -16777217, "float32", {NE, TZ, TP}, {AB}, stores(-16777216.0)},
      {"int32", -16777217, "float32", {TN, NA}, {AB}, stores(-16777218.0)},
      {"int32", 0, "float16", any_rounding, {AB}, stores(0.0)},
      {"int64", 0, "float32", any_rounding, {AB}, stores(0.0)},
      // A pair without a loop: exact.
      {"int16", -32768, "float32", {NE}, {AB}, stores(-32768.0)},
  });
}

// An integer whose rounding overflows float16 is out of range, as a float source is: reported
// with no mode and under wrap, stored as the rounded infinity under clamp.
TEST(LoopCases, IntToFloat16Overflow) {
  check_rows({
      {"int32", 100000, "float16", {NE, TP, NA}, {AB, WR}, range_error(100000, -65504, 65504)},
      {"int32", 100000, "float16", {NE, TP, NA}, {CL}, stores(inf)},
      {"int32", 100000, "float16", {TZ, TN}, any_range, stores(65504.0)},
      {"int32", -100000, "float16", {TZ, TP}, any_range, stores(-65504.0)},
      {"int32", -100000, "float16", {TN}, {AB, WR}, range_error(-100000, -65504, 65504)},
      {"uint16", 65535, "float16", {NE}, {AB, WR}, range_error(65535, -65504, 65504)},
      {"uint16", 65535, "float16", {NE}, {CL}, stores(inf)},
      {"uint16", 65519, "float16", {NE}, any_range, stores(65504.0)},
      {"uint16", 65519, "float16", {TP}, {AB}, range_error(65519, -65504, 65504)},
      {"uint16", 65520, "float16", {NE}, {WR}, range_error(65520, -65504, 65504)},
      {"int64", i64_min, "float16", {NE}, {AB}, range_error(-0x1p63, -65504, 65504)},
      {"uint64", u64_max, "float16", {NA}, {AB}, range_error(0x1p64, -65504, 65504)},
  });
}

// 64-bit integers to float64 round the exact integer under every mode.
TEST(LoopCases, SixtyFourBitToFloat64UnderEveryMode) {
  check_rows({
      {"int64", 9007199254740995, "float64", {TZ, TN}, {AB}, stores(9007199254740994.0)},
      {"int64", 9007199254740995, "float64", {NE, TP, NA}, {AB}, stores(9007199254740996.0)},
      {"int64", -9007199254740993, "float64", {TN, NA}, {AB}, stores(-9007199254740994.0)},
      {"int64", -9007199254740993, "float64", {NE, TZ, TP}, {AB}, stores(-9007199254740992.0)},
      {"int64", 9007199254740993, "float64", {NE, TZ, TN}, {AB}, stores(9007199254740992.0)},
      {"int64", 9007199254740993, "float64", {TP, NA}, {AB}, stores(9007199254740994.0)},
      {"int64", i64_max, "float64", {TZ, TN}, {AB}, stores(9223372036854774784.0)},
      {"int64", i64_max, "float64", {NE, TP, NA}, {AB}, stores(0x1p63)},
      {"int64", i64_min, "float64", any_rounding, any_range, stores(-0x1p63)},
      {"uint64", u64_max, "float64", {TZ, TN}, {AB}, stores(18446744073709549568.0)},
      {"uint64", u64_max, "float64", {NE, TP, NA}, {AB}, stores(0x1p64)},
      {"int64", 9007199254740992, "float64", any_rounding, {AB}, stores(9007199254740992.0)},
      {"int64", -1, "float64", any_rounding, {AB}, stores(-1.0)},
  });
}

// 64-bit sources are decided against the exact integer, not its float64 rounding.
TEST_P(LoopCases, SixtyFourBitToFloat32DecidesOnTheInteger) {
  check_rows({
      {"int64", i64_max, "float32", {TZ, TN}, {AB}, stores(9223371487098961920.0)},
      {"int64", i64_max, "float32", {NE, TP, NA}, {AB}, stores(0x1p63)},
      {"uint64", u64_max, "float32", {TZ, TN}, {AB}, stores(18446742974197923840.0)},
      {"uint64", u64_max, "float32", {NE, TP, NA}, {AB}, stores(0x1p64)},
      {"int64", 9007199254740993, "float32", {TP}, {AB}, stores(9007200328482816.0)},
      {"int64", 9007199254740993, "float32", {NE, TZ, TN, NA}, {AB}, stores(9007199254740992.0)},
      {"int64", -9007199254740993, "float32", {TN}, {AB}, stores(-9007200328482816.0)},
      {"int64", -9007199254740993, "float32", {NE, TZ, TP, NA}, {AB}, stores(-9007199254740992.0)},
      {"int64", 18014399583223807, "float32", {NA, NE, TZ, TN}, {AB}, stores(18014398509481984.0)},
      {"int64", 18014399583223807, "float32", {TP}, {AB}, stores(18014400656965632.0)},
      {"int64", 18014399583223808, "float32", {NA, TP}, {AB}, stores(18014400656965632.0)},
      {"int64", 18014399583223808, "float32", {NE, TZ, TN}, {AB}, stores(18014398509481984.0)},
      // Just above a tie, where the float64 rounding of the integer is the tie itself.
      {"uint64",
       9223372586610589697u,
       "float32",
       {NE, NA, TP},
       {AB},
       stores(9223373136366403584.0)},
      {"uint64", 9223372586610589697u, "float32", {TZ, TN}, {AB}, stores(0x1p63)},
  });
}

TEST_P(LoopCases, FloatToFloat) {
  check_rows({
      {"float32", 65519.0, "float16", {NE, TZ, TN, NA}, any_range, stores(65504.0)},
      {"float32", 65519.0, "float16", {TP}, {AB}, range_error(65519, -65504, 65504)},
      {"float32", 65519.0, "float16", {TP}, {WR}, range_error(65519, -65504, 65504)},
      {"float32", 65519.0, "float16", {TP}, {CL}, stores(inf)},
      {"float32", 65520.0, "float16", {NE, NA, TP}, {AB}, range_error(65520, -65504, 65504)},
      {"float32", 65520.0, "float16", {NE, NA, TP}, {CL}, stores(inf)},
      {"float32", 65520.0, "float16", {TZ, TN}, any_range, stores(65504.0)},
      {"float32", 65519.99609375, "float16", {NE, TZ, TN, NA}, any_range, stores(65504.0)},
      {"float32", 65519.99609375, "float16", {TP}, {CL}, stores(inf)},
      {"float32", 100000.0, "float16", {NE}, {AB}, range_error(100000, -65504, 65504)},
      {"float64", -1000000.0, "float16", {TZ, TP}, any_range, stores(-65504.0)},
      {"float64", -1000000.0, "float16", {NE, TN, NA}, {AB}, range_error(-1000000, -65504, 65504)},
      {"float64", -1000000.0, "float16", {NE, TN, NA}, {CL}, stores(-inf)},
      {"float64", 1e300, "float32", {TZ, TN}, any_range, stores(float32_max)},
      {"float64",
       1e300,
       "float32",
       {NE, TP, NA},
       {AB},
       range_error(1e300, -float32_max, float32_max)},
      {"float64", 1e300, "float32", {NE, TP, NA}, {CL}, stores(inf)},
      {"float64", -1e300, "float32", {TZ, TP}, any_range, stores(-float32_max)},
      {"float64", 0x1p128 - 0x1p103, "float32", {NE, NA}, {CL}, stores(inf)},
      {"float64",
       0x1p128 - 0x1p103,
       "float32",
       {NE, NA},
       {AB},
       range_error(0x1p128 - 0x1p103, -float32_max, float32_max)},
      {"float64",
       0x1p128 - 0x1p103 - 0x1p75,
       "float32",
       {NE, NA, TZ, TN},
       {AB},
       stores(float32_max)},
      {"float64", inf, "float32", any_rounding, any_range, stores(inf)},
      {"float64", -inf, "float16", any_rounding, any_range, stores(-inf)},
      {"float32", inf, "float16", any_rounding, any_range, stores(inf)},
      {"float64", nan, "float16", any_rounding, any_range, stores(nan)},
      {"float64", nan, "float32", any_rounding, any_range, stores(nan)},
      {"float32", nan, "float16", any_rounding, any_range, stores(nan)},
      {"float64", 1e-10, "float16", {NE, NA, TZ, TN}, {AB}, stores(0.0)},
      {"float64", 1e-10, "float16", {TP}, {AB}, stores(0x1p-24)},
      {"float64", -1e-10, "float16", {NE, NA, TZ, TP}, {AB}, stores(-0.0)},
      {"float64", -1e-10, "float16", {TN}, {AB}, stores(-0x1p-24)},
      {"float64", 0x1p-25, "float16", {NE, TZ, TN}, {AB}, stores(0.0)},
      {"float64", 0x1p-25, "float16", {NA, TP}, {AB}, stores(0x1p-24)},
      {"float64", 0x1p-150, "float32", {NE, TZ, TN}, {AB}, stores(0.0)},
      {"float64", 0x1p-150, "float32", {NA, TP}, {AB}, stores(0x1p-149)},
      {"float64", 1.00048828125, "float16", {NE, TZ, TN}, {AB}, stores(1.0)},
      {"float64", 1.00048828125, "float16", {NA, TP}, {AB}, stores(1.0009765625)},
      {"float16", 65504.0, "float32", any_rounding, any_range, stores(65504.0)},
      {"float16", -0x1p-24, "float64", any_rounding, any_range, stores(-0x1p-24)},
      {"float32", 0.1f, "float64", any_rounding, any_range, stores(static_cast<double>(0.1f))},
      {"float16", -0.0, "float16", any_rounding, any_range, stores(-0.0)},
      {"float16", 0x1p-24, "float16", any_rounding, any_range, stores(0x1p-24)},
  });
}

// float64 to float16 rounds once, from the float64 value itself, under every mode.
TEST_P(LoopCases, Float64ToFloat16RoundsOnce) {
  check_rows({
      {"float64", 1.0004882821813226, "float16", {NE, NA, TP}, {AB}, stores(1.0009765625)},
      {"float64", 1.0004882821813226, "float16", {TZ, TN}, {AB}, stores(1.0)},
      {"float64", 65519.998046875, "float16", {NE, NA, TZ, TN}, any_range, stores(65504.0)},
      {"float64",
       65519.998046875,
       "float16",
       {TP},
       {AB},
       range_error(65519.998046875, -65504, 65504)},
      {"float64", 65519.998046875, "float16", {TP}, {CL}, stores(inf)},
      {"float64", -65519.998046875, "float16", {NE, NA, TZ, TP}, any_range, stores(-65504.0)},
      {"float64", 65520.0, "float16", {NE, NA}, {CL}, stores(inf)},
      // Just below a tie between subnormals: a float32 step would make it the tie itself,
      // which goes to the even neighbour above.
      {"float64", 0x1p-24 + 0x1p-25 - 0x1p-60, "float16", {NE, NA}, {AB}, stores(0x1p-24)},
  });
}

// The bit steps of the rounding step, at the ends of each range.
TEST_P(LoopCases, NextUpAndNextDown) {
  struct Step {
    std::uint32_t v, up, down;
  };
  const Step half_steps[] = {
      {0x0000, 0x0001, 0x8001}, {0x8000, 0x0001, 0x8001}, {0x0001, 0x0002, 0x0000},
      {0x8001, 0x8000, 0x8002}, {0x7BFF, 0x7C00, 0x7BFE}, {0xFBFF, 0xFBFE, 0xFC00},
      {0x7C00, 0x7C00, 0x7BFF}, {0xFC00, 0xFBFF, 0xFC00}, {0x3C00, 0x3C01, 0x3BFF},
      {0x03FF, 0x0400, 0x03FE}, {0x7E01, 0x7E01, 0x7E01}, {0xFC01, 0xFC01, 0xFC01},
  };
  for (const Step& s : half_steps) {
    EXPECT_EQ(morlit::next_up(Float16{static_cast<std::uint16_t>(s.v)}).bits, s.up) << hex(s.v);
    EXPECT_EQ(morlit::next_down(Float16{static_cast<std::uint16_t>(s.v)}).bits, s.down) << hex(s.v);
  }
  const Step single_steps[] = {
      {0x00000000, 0x00000001, 0x80000001}, {0x80000000, 0x00000001, 0x80000001},
      {0x7F7FFFFF, 0x7F800000, 0x7F7FFFFE}, {0xFF800000, 0xFF7FFFFF, 0xFF800000},
      {0x7F800000, 0x7F800000, 0x7F7FFFFF}, {0x7FC00001, 0x7FC00001, 0x7FC00001},
      {0x807FFFFF, 0x807FFFFE, 0x80800000},
  };
  for (const Step& s : single_steps) {
    EXPECT_EQ(bits_of(morlit::next_up(from_bits<float>(s.v))), s.up) << hex(s.v);
    EXPECT_EQ(bits_of(morlit::next_down(from_bits<float>(s.v))), s.down) << hex(s.v);
  }
}

// The numbers a loop puts into its error, as the caller's message shows them.
TEST_P(LoopCases, ErrorMessagesOfLoopErrors) {
  const auto message = [](auto source, auto target, OutOfRangeMode range) {
    using S = decltype(source);
    using T = decltype(target);
    T dst{};
    const morlit::CastResult result =
        morlit::cast_slice<S, T>(&source, 1, &dst, 1, make_options<S, T>({}, NE, range));
    return result ? morlit::cast_error_message(*result) : std::string("success");
  };
  const std::string remedy = ". Set out_of_range='clamp' or out_of_range='wrap' to handle this.";
  EXPECT_EQ(message(std::int8_t{-1}, std::uint8_t{}, AB),
            "Value -1 out of range [0, 127]" + remedy);
  EXPECT_EQ(message(std::uint64_t{u64_max}, std::int64_t{}, AB),
            "Value 18446744073709552000 out of range [0, 9223372036854776000]" + remedy);
  EXPECT_EQ(message(0x1p63, std::int64_t{}, AB),
            "Value 9223372036854776000 out of range [-9223372036854776000, 9223372036854776000]" +
                remedy);
  EXPECT_EQ(message(100000.0f, Float16{}, AB),
            "Value 100000 out of range [-65504, 65504]" + remedy);
  EXPECT_EQ(message(1e300, float{}, AB),
            "Value 1" + std::string(300, '0') +
                " out of range [-340282346638528860000000000000000000000, "
                "340282346638528860000000000000000000000]" +
                remedy);
  EXPECT_EQ(message(-inf, std::int8_t{}, WR),
            "Cannot cast -inf to integer type without scalar_map");
  EXPECT_EQ(message(nan, std::uint16_t{}, CL),
            "Cannot cast NaN to integer type without scalar_map");
}

}  // namespace
