// The block kernels on random runs against a reference written here from the rules: rounding
// with integer arithmetic, limits, the block rules for errors, and a float32 narrowing built
// from the bit patterns. Every form of the build (entry point, each block-loop set, scalar
// drivers) must give the reference's destination bytes and result, on misaligned buffers and
// destinations shorter or longer than the source, without a byte written past the destination.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "vector/kernel_forms.h"

namespace morlit {
namespace {

using kernels::Kernel;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// x rounded to an integral value by the mode byte (4 and above: halves away from zero).
double reference_round(double x, std::uint8_t mode) {
  if (!(std::fabs(x) < 0x1p52)) return x;  // already integral, or infinite
  const auto truncated = static_cast<std::int64_t>(x);
  const double fraction = x - static_cast<double>(truncated);  // exact
  const std::int64_t away = x < 0 ? truncated - 1 : truncated + 1;
  const double half_distance = std::fabs(fraction);
  std::int64_t r = truncated;
  switch (mode) {
    case 0:
      if (half_distance > 0.5 || (half_distance == 0.5 && truncated % 2 != 0)) r = away;
      break;
    case 1:
      break;
    case 2:
      if (fraction > 0) r = truncated + 1;
      break;
    case 3:
      if (fraction < 0) r = truncated - 1;
      break;
    default:
      if (half_distance >= 0.5) r = away;
      break;
  }
  return static_cast<double>(r);
}

// float64 to float32 to nearest, ties to even, from the bit patterns.
std::uint32_t reference_float32_bits(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const std::uint32_t sign = static_cast<std::uint32_t>(bits >> 63) << 31;
  const int exponent_field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent_field == 0x7FF) {
    if (fraction == 0) return sign | 0x7F800000u;
    return sign | 0x7FC00000u | static_cast<std::uint32_t>(fraction >> 29);  // quiet, top bits
  }
  if (exponent_field == 0) return sign;        // float64 subnormals are far below half of 2^-149
  const int exponent = exponent_field - 1023;  // x = significand * 2^(exponent - 52)
  const std::uint64_t significand = fraction | (std::uint64_t{1} << 52);
  // Keep the bits down to the float32 unit in the last place: 2^(exponent - 23) for normal
  // results, 2^-149 for subnormal ones.
  const int dropped = exponent >= -126 ? 29 : 29 + (-126 - exponent);
  if (dropped >= 54) return sign;  // below half of 2^-149
  std::uint64_t kept = significand >> dropped;
  const std::uint64_t rest = significand & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  if (exponent < -126) return sign | static_cast<std::uint32_t>(kept);  // 2^23 is 2^-126 itself
  int result_exponent = exponent;
  if (kept == (std::uint64_t{1} << 24)) {
    kept >>= 1;
    ++result_exponent;
  }
  if (result_exponent > 127) return sign | 0x7F800000u;
  return sign | static_cast<std::uint32_t>(result_exponent + 127) << 23 |
         static_cast<std::uint32_t>(kept - (std::uint64_t{1} << 23));
}

// What a kernel must leave: the whole destination buffer and the result.
struct Outcome {
  std::vector<std::uint8_t> buffer;
  CastResult result;
};

std::size_t block_size(Kernel kernel) {
  return kernel == Kernel::Float32ToUint8Clamp || kernel == Kernel::Float64ToUint8Clamp ? 8 : 2;
}

// The error of one element by itself (checked kernel: NaN or out of range).
CastResult reference_element_error(Kernel kernel, double x, std::uint8_t mode) {
  if (kernel == Kernel::Float64ToFloat32) return std::nullopt;
  if (std::isnan(x)) return CastError::non_finite(x);
  if (kernel == Kernel::Float64ToInt32Checked) {
    const double r = reference_round(x, mode);
    if (r < -2147483648.0 || r > 2147483647.0) {
      return CastError::out_of_range(x, -2147483648.0, 2147483647.0);
    }
  }
  return std::nullopt;
}

void reference_store(Kernel kernel, double x, std::uint8_t mode, std::uint8_t* at) {
  if (kernel == Kernel::Float64ToFloat32) {
    const std::uint32_t bits = reference_float32_bits(x);
    std::memcpy(at, &bits, 4);
    return;
  }
  const double r = reference_round(x, mode);
  if (kernels::target_width(kernel) == 1) {
    *at = r <= 0 ? 0 : r >= 255 ? 255 : static_cast<std::uint8_t>(static_cast<int>(r));
    return;
  }
  const std::int32_t value = r <= -2147483648.0  ? std::numeric_limits<std::int32_t>::min()
                             : r >= 2147483647.0 ? std::numeric_limits<std::int32_t>::max()
                                                 : static_cast<std::int32_t>(r);
  std::memcpy(at, &value, 4);
}

Outcome reference_run(Kernel kernel, const std::vector<double>& source, std::size_t dst_count,
                      std::vector<std::uint8_t> buffer, std::size_t dst_offset, std::uint8_t mode) {
  const std::size_t n = std::min(source.size(), dst_count);
  const std::size_t width = kernels::target_width(kernel);
  auto store_at = [&](std::size_t i) {
    reference_store(kernel, source[i], mode, buffer.data() + dst_offset + i * width);
  };
  if (kernel == Kernel::Float64ToFloat32) {
    for (std::size_t i = 0; i < n; ++i) store_at(i);
    if (mode != 0) {
      for (std::size_t i = 0; i < n; ++i) {
        const bool infinite = (reference_float32_bits(source[i]) & 0x7FFFFFFFu) == 0x7F800000u;
        if (infinite && std::isfinite(source[i])) {
          return {buffer, CastError::out_of_range(source[i], -3.4028234663852886e38,
                                                  3.4028234663852886e38)};
        }
      }
    }
    return {buffer, std::nullopt};
  }
  const std::size_t block = block_size(kernel);
  const std::size_t blocks = n / block;
  for (std::size_t b = 0; b < blocks; ++b) {
    // A NaN anywhere in the block comes before any range error.
    for (std::size_t i = b * block; i < (b + 1) * block; ++i) {
      if (std::isnan(source[i])) return {buffer, CastError::non_finite(source[i])};
    }
    for (std::size_t i = b * block; i < (b + 1) * block; ++i) {
      if (CastResult error = reference_element_error(kernel, source[i], mode)) {
        return {buffer, error};
      }
    }
    for (std::size_t i = b * block; i < (b + 1) * block; ++i) store_at(i);
  }
  for (std::size_t i = blocks * block; i < n; ++i) {
    if (CastResult error = reference_element_error(kernel, source[i], mode)) {
      return {buffer, error};
    }
    store_at(i);
  }
  return {buffer, std::nullopt};
}

std::string text(double v) {
  std::ostringstream out;
  out.precision(17);
  out << v;
  return out.str();
}

std::string describe(const CastResult& result) {
  if (!result) return "success";
  return (result->kind == CastError::Kind::NonFinite ? "NonFinite " : "OutOfRange ") +
         text(result->value) + " [" + text(result->min) + ", " + text(result->max) + "]";
}

// Same kind and numbers; NaNs by sign only, since the reference does not fix a payload.
bool matches_reference(const CastResult& actual, const CastResult& expected) {
  if (actual.has_value() != expected.has_value()) return false;
  if (!expected) return true;
  if (actual->kind != expected->kind) return false;
  const bool value_matches =
      std::signbit(actual->value) == std::signbit(expected->value) &&
      (std::isnan(expected->value) ? std::isnan(actual->value) : actual->value == expected->value);
  if (expected->kind == CastError::Kind::NonFinite) return value_matches;
  return value_matches && actual->min == expected->min && actual->max == expected->max;
}

// Bit for bit, NaN payloads included.
bool identical(const CastResult& a, const CastResult& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->kind == b->kind &&
         std::bit_cast<std::uint64_t>(a->value) == std::bit_cast<std::uint64_t>(b->value) &&
         (a->kind == CastError::Kind::NonFinite || (a->min == b->min && a->max == b->max));
}

class ValueSource {
 public:
  explicit ValueSource(std::uint32_t seed) : random_(seed) {}

  // A run where roughly one element in `special_every` is drawn from the edge values
  // (NaNs included) and the rest from the kernel's working range.
  std::vector<double> run(Kernel kernel, std::size_t length, std::size_t special_every) {
    std::vector<double> values(length);
    for (double& v : values) {
      const bool special = special_every != 0 && pick(special_every) == 0;
      v = special ? edge_value(kernel) : ordinary_value(kernel);
      if (kernel == Kernel::Float32ToUint8Clamp) v = static_cast<float>(v);
    }
    return values;
  }

  std::size_t pick(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
  }

 private:
  double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  double random_bits() { return std::bit_cast<double>(std::uint64_t{random_()}); }
  double near(double v) {
    switch (pick(5)) {
      case 0:
        return std::nextafter(v, -inf);
      case 1:
        return std::nextafter(v, inf);
      case 2:
        return std::nextafter(static_cast<float>(v), -inf);
      case 3:
        return std::nextafter(static_cast<float>(v), static_cast<float>(inf));
      default:
        return v;
    }
  }

  double ordinary_value(Kernel kernel) {
    switch (kernel) {
      case Kernel::Float32ToUint8Clamp:
      case Kernel::Float64ToUint8Clamp:
        if (pick(3) == 0) return std::ldexp(static_cast<double>(pick(1200)) - 100.0, -2);
        return uniform(-40.0, 300.0);
      case Kernel::Float64ToInt32Checked:
        if (pick(3) == 0) return static_cast<double>(pick(2000)) / 2.0 - 500.0;
        return uniform(-2147483648.0, 2147483647.0);
      case Kernel::Float64ToInt32Clamp:
        if (pick(3) == 0) return static_cast<double>(pick(2000)) / 2.0 - 500.0;
        return uniform(-5e9, 5e9);
      case Kernel::Float64ToFloat32:
        break;
    }
    switch (pick(3)) {
      case 0:
        return uniform(-1e6, 1e6);
      case 1:
        return std::ldexp(uniform(-1.0, 1.0), static_cast<int>(pick(300)) - 160);
      default:
        return std::ldexp(uniform(-1.0, 1.0), static_cast<int>(pick(2100)) - 1075);
    }
  }

  double edge_value(Kernel kernel) {
    static const double shared[] = {
        nan,
        -nan,
        std::bit_cast<double>(std::uint64_t{0x7FF0000000000001}),  // signalling
        std::bit_cast<double>(std::uint64_t{0xFFF4000000ABCDEF}),
        inf,
        -inf,
        0.0,
        -0.0,
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        static_cast<double>(std::numeric_limits<float>::denorm_min()),
        1e300,
        -1e300,
        0x1p52 + 1,
        -0x1p63,
        0.49999999999999994,
        -0.49999999999999994,
    };
    static const double uint8_edges[] = {0.5,   -0.5,  1.5,  2.5,  254.5, 255.0,
                                         255.5, 256.0, -1.0, -1.5, 127.5, 0.49999997f};
    static const double int32_edges[] = {
        2147483647.0,  2147483647.4,  2147483647.5,  2147483647.6,  2147483648.0,  2147483648.5,
        -2147483648.0, -2147483648.4, -2147483648.5, -2147483648.6, -2147483649.0, -2147483649.5,
        2147483646.5,  4294967296.0,  -4294967296.5, 2.5,           -2.5,          3.5};
    static const double float32_edges[] = {3.4028234663852886e38,
                                           -3.4028234663852886e38,
                                           0x1.ffffffp127,
                                           -0x1.ffffffp127,
                                           0x1p128,
                                           1e39,
                                           -1e40,
                                           0x1p-149,
                                           0x1p-150,
                                           -0x1p-150,
                                           0x3p-150,
                                           0x1.8p-149,
                                           0x1p-126,
                                           0x1.fffffep-127,
                                           1.0 + 0x1p-24,
                                           1.0 + 0x3p-24,
                                           16777217.0};
    if (pick(4) == 0) return near(shared[pick(std::size(shared))]);
    if (pick(8) == 0) return random_bits();
    switch (kernel) {
      case Kernel::Float32ToUint8Clamp:
      case Kernel::Float64ToUint8Clamp:
        return near(uint8_edges[pick(std::size(uint8_edges))]);
      case Kernel::Float64ToInt32Checked:
      case Kernel::Float64ToInt32Clamp:
        return near(int32_edges[pick(std::size(int32_edges))]);
      case Kernel::Float64ToFloat32:
        break;
    }
    return near(float32_edges[pick(std::size(float32_edges))]);
  }

  std::mt19937 random_;
};

std::vector<std::uint8_t> mode_bytes(Kernel kernel) {
  if (kernel == Kernel::Float64ToFloat32) return {0, 1};
  return {0, 1, 2, 3, 4, 9};
}

constexpr std::uint8_t sentinel_byte = 0x5C;
constexpr std::size_t guard_bytes = 40;

// Runs every form on one source and compares with the reference and with the scalar form.
void check_run(Kernel kernel, const std::vector<double>& values, std::size_t dst_count,
               std::uint8_t mode, std::size_t src_offset, std::size_t dst_offset) {
  const std::size_t source_width = kernels::source_width(kernel);
  std::vector<std::uint8_t> src(src_offset + values.size() * source_width + guard_bytes);
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::uint8_t* at = src.data() + src_offset + i * source_width;
    if (source_width == 4) {
      const auto value = static_cast<float>(values[i]);
      std::memcpy(at, &value, 4);
    } else {
      std::memcpy(at, &values[i], 8);
    }
  }
  const std::vector<std::uint8_t> fresh(
      dst_offset + dst_count * kernels::target_width(kernel) + guard_bytes, sentinel_byte);
  const Outcome expected = reference_run(kernel, values, dst_count, fresh, dst_offset, mode);

  std::vector<Outcome> outcomes;
  const std::vector<kernels::KernelForm> forms = kernels::kernel_forms();
  for (const kernels::KernelForm& form : forms) {
    std::vector<std::uint8_t> buffer = fresh;
    const CastResult result =
        kernels::run_kernel(kernel, form, src.data() + src_offset, values.size(),
                            buffer.data() + dst_offset, dst_count, mode);
    outcomes.push_back({buffer, result});
  }
  for (std::size_t f = 0; f < forms.size(); ++f) {
    const Outcome& actual = outcomes[f];
    const bool same_bytes = actual.buffer == expected.buffer;
    const bool same_result = matches_reference(actual.result, expected.result);
    const bool same_as_scalar = identical(actual.result, outcomes.back().result);
    if (same_bytes && same_result && same_as_scalar) continue;
    std::string first_difference = "none";
    for (std::size_t k = 0; k < expected.buffer.size(); ++k) {
      if (actual.buffer[k] != expected.buffer[k]) {
        first_difference = "byte " + std::to_string(k) + " of the buffer (destination from " +
                           std::to_string(dst_offset) + ")";
        break;
      }
    }
    std::string source_text;
    for (const double v : values) source_text += text(v) + " ";
    ADD_FAILURE() << kernels::kernel_name(kernel) << ", form " << forms[f].name << ", mode "
                  << int{mode} << ", " << values.size() << " elements into " << dst_count
                  << ", offsets " << src_offset << "/" << dst_offset << "\n  result "
                  << describe(actual.result) << ", expected " << describe(expected.result)
                  << (same_as_scalar ? "" : " (differs from scalar)")
                  << "\n  first differing byte: " << first_difference
                  << "\n  source: " << source_text.substr(0, 2000);
    return;
  }
}

class KernelRandom : public ::testing::TestWithParam<Kernel> {};

TEST_P(KernelRandom, ShortRunsMatchTheReference) {
  const Kernel kernel = GetParam();
  ValueSource values(1234u + static_cast<std::uint32_t>(kernel));
  for (const std::uint8_t mode : mode_bytes(kernel)) {
    for (std::size_t length = 0; length <= 40; ++length) {
      for (int trial = 0; trial < 24; ++trial) {
        static constexpr std::size_t special_every[] = {0, 0, 40, 8, 2};
        const std::vector<double> run =
            values.run(kernel, length, special_every[values.pick(std::size(special_every))]);
        std::size_t dst_count = length;
        if (values.pick(4) == 0) dst_count = values.pick(length + 12);
        check_run(kernel, run, dst_count, mode, values.pick(2) * (1 + values.pick(7)),
                  values.pick(2) * (1 + values.pick(7)));
        if (HasFailure()) return;
      }
    }
  }
}

// Long runs exercise the wide loops: mostly clean, with a failing element somewhere in some.
TEST_P(KernelRandom, LongRunsMatchTheReference) {
  const Kernel kernel = GetParam();
  ValueSource values(777u + static_cast<std::uint32_t>(kernel));
  for (const std::uint8_t mode : mode_bytes(kernel)) {
    for (const std::size_t length : {257u, 1000u, 4099u, 65543u}) {
      for (int trial = 0; trial < 4; ++trial) {
        std::vector<double> run = values.run(kernel, length, 0);
        if (trial >= 2) {
          // One failing element; the float64->float32 kernel has overflows to report.
          const double bad = trial == 2 ? nan : kernel == Kernel::Float64ToFloat32 ? 1e39 : 1e10;
          run[values.pick(length)] = bad;
          if (kernel == Kernel::Float64ToFloat32) run[values.pick(length)] = -1e300;
        }
        check_run(kernel, run, length - values.pick(3), mode, values.pick(2), values.pick(2));
        if (HasFailure()) return;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelRandom, ::testing::ValuesIn(kernels::all_kernels),
                         [](const ::testing::TestParamInfo<Kernel>& param) {
                           std::string name = kernels::kernel_name(param.param);
                           std::string out;
                           for (const char c : name) {
                             if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                           }
                           return out;
                         });

// The reference narrowing itself, on values whose float32 results are known exactly.
TEST(KernelReference, Float32NarrowingAgreesWithKnownValues) {
  const struct {
    double x;
    std::uint32_t bits;
  } cases[] = {
      {1.0, 0x3F800000u},
      {-2.0, 0xC0000000u},
      {1.0 + 0x1p-24, 0x3F800000u},   // tie to even, down
      {1.0 + 0x3p-24, 0x3F800002u},   // tie to even, up
      {0x1.ffffffp127, 0x7F800000u},  // the midpoint goes to 2^128
      {0x1.fffffefffffffp127, 0x7F7FFFFFu},
      {0x1p-149, 0x00000001u},
      {0x1p-150, 0x00000000u},         // tie to the even zero
      {0x3p-150, 0x00000002u},         // tie to the even 2^-148
      {0x1.fffffep-127, 0x00800000u},  // rounds up into the normal range
      {-0.0, 0x80000000u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reference_float32_bits(c.x), c.bits) << c.x;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(c.x)), c.bits) << c.x;
  }
}

}  // namespace
}  // namespace morlit
