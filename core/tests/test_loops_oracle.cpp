// Every pair against the exact oracle, over large mixed samples, under every mode: the stored
// patterns and the errors element by element, on the element loop (a scalar map, which forces
// it) and on the map-free paths (vectorized loops, block copies, block kernels).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "cpu_features.h"
#include "oracle_engine_calls.h"
#include "vector_targets.h"

namespace {

MORLIT_VECTOR_TARGET_SUITE(LoopOracle);

using namespace exact_oracle;
using morlit::Float16;

// Emulated AArch64 runs are slow: smaller samples there.
#if defined(__aarch64__)
constexpr std::size_t random_count = 2500;
constexpr std::size_t exhaustive_stride = 7;  // every 7th pattern of 16-bit sources
#else
constexpr std::size_t random_count = 12000;
constexpr std::size_t exhaustive_stride = 1;
#endif

std::vector<double> float_anchors() {
  std::vector<double> anchors = {0.0,
                                 0.5,
                                 1.5,
                                 2.5,
                                 127.5,
                                 128.5,
                                 255.5,
                                 0.49999999999999994,
                                 2048,
                                 2049,
                                 2051,
                                 65504,
                                 65519,
                                 65519.99609375,
                                 65519.998046875,
                                 65520,
                                 1.00048828125,
                                 1.0004882821813226,
                                 2147483647.4,
                                 2147483647.6,
                                 2147483648.5,
                                 2147483904,
                                 1e-10,
                                 1e19,
                                 1e300,
                                 std::numeric_limits<float>::max(),
                                 0x1p128 - 0x1p103,
                                 std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::denorm_min()};
  for (int b = -1074; b <= 1023; b += (b < -160 || b > 140) ? 37 : 1) {
    anchors.push_back(std::ldexp(1.0, b));
  }
  for (int b = 0; b <= 66; ++b) {
    const double p = std::ldexp(1.0, b);
    for (double delta : {-2048.0, -1.0, -0.5, 0.5, 1.0, 2048.0}) anchors.push_back(p + delta);
  }
  return anchors;
}

std::vector<std::uint64_t> float_sample(Format f, std::mt19937_64& rng) {
  std::vector<std::uint64_t> out;
  const std::uint64_t mask = f.width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << f.width) - 1;
  if (f.width == 16) {
    for (std::uint64_t bits = 0; bits <= 0xFFFF; bits += exhaustive_stride) out.push_back(bits);
    return out;
  }
  const auto add_with_neighbours = [&](std::uint64_t bits) {
    const std::uint64_t magnitude = bits & ~f.sign_bit();
    for (int k = -3; k <= 3; ++k) {
      if (k < 0 && magnitude < static_cast<std::uint64_t>(-k)) continue;
      const std::uint64_t m = magnitude + static_cast<std::uint64_t>(k);
      if (m > f.all_ones_exponent()) continue;
      out.push_back(m);
      out.push_back(m | f.sign_bit());
    }
  };
  for (double anchor : float_anchors()) add_with_neighbours(nearest_pattern(bits_of(anchor), f));
  for (std::size_t i = 0; i < random_count; ++i) {
    switch (rng() % 6) {
      case 0:  // any pattern
        out.push_back(rng() & mask);
        break;
      case 1: {  // any exponent, any fraction
        const std::uint64_t exponents = (f.all_ones_exponent() >> f.fraction_bits()) + 1;
        const std::uint64_t biased = rng() % exponents;
        out.push_back((rng() & (f.sign_bit() | f.fraction_mask())) | (biased << f.fraction_bits()));
        break;
      }
      case 2:
      case 3: {  // integers of every size, and values at and near halves
        const double integer = static_cast<double>(rng() >> (rng() % 64));
        const double fractions[] = {0.0, 0.5, 0.25, 0.75,
                                    static_cast<double>(rng() % 1024) / 1024.0};
        const double v = (integer + fractions[rng() % 5]) * (rng() % 2 ? -1.0 : 1.0);
        const std::uint64_t bits = nearest_pattern(bits_of(v), f);
        const int step = static_cast<int>(rng() % 3) - 1;
        const std::uint64_t stepped = bits + static_cast<std::uint64_t>(step);
        out.push_back(((stepped & ~f.sign_bit()) <= f.all_ones_exponent() ? stepped : bits) & mask);
        break;
      }
      case 4: {  // NaNs with payloads, quiet and signalling, of both signs
        std::uint64_t fraction = rng() & f.fraction_mask();
        if (fraction == 0) fraction = 1;
        out.push_back((rng() & f.sign_bit()) | f.all_ones_exponent() | fraction);
        break;
      }
      default:  // subnormals and zeros
        out.push_back((rng() & f.sign_bit()) | (rng() % 4 == 0 ? 0 : rng() & f.fraction_mask()));
        break;
    }
  }
  for (std::uint64_t special : {std::uint64_t{0}, f.all_ones_exponent()}) {
    out.push_back(special);
    out.push_back(special | f.sign_bit());
  }
  return out;
}

template <class S>
std::vector<std::uint64_t> integer_sample(std::mt19937_64& rng) {
  constexpr IntegerType type = integer_type_of<S>();
  std::vector<std::uint64_t> out;
  if constexpr (type.width <= 16) {
    const std::size_t stride = type.width == 8 ? 1 : exhaustive_stride;
    for (std::uint64_t bits = 0; bits <= type.mask(); bits += stride) out.push_back(bits);
    return out;
  }
  const auto add = [&](i128 v) {
    if (v >= type.min() && v <= type.max())
      out.push_back(static_cast<std::uint64_t>(v) & type.mask());
  };
  std::vector<i128> anchors;
  for (int width : {8, 16, 32, 64}) {
    anchors.push_back(IntegerType{width, true}.min());
    anchors.push_back(IntegerType{width, true}.max());
    anchors.push_back(IntegerType{width, false}.max());
  }
  for (int b = 0; b <= 64; ++b) {
    anchors.push_back(i128{1} << b);
    anchors.push_back(-(i128{1} << b));
  }
  for (i128 a : {65504, 65519, 65520, 2048, 2049}) {
    anchors.push_back(a);
    anchors.push_back(-a);
  }
  for (i128 a : anchors) {
    for (int k = -3; k <= 3; ++k) add(a + k);
  }
  for (std::size_t i = 0; i < random_count; ++i) {
    switch (rng() % 4) {
      case 0:
        out.push_back(rng() & type.mask());
        break;
      case 1: {  // every magnitude
        const i128 magnitude = static_cast<i128>(rng() >> (rng() % 64));
        add(rng() % 2 ? -magnitude : magnitude);
        break;
      }
      default: {  // ties and near-ties for 11-, 24- and 53-bit significands
        const int precisions[] = {11, 24, 53};
        const int p = precisions[rng() % 3];
        const i128 m = static_cast<i128>((rng() >> (63 - p)) | (std::uint64_t{1} << p));
        const int shift = static_cast<int>(rng() % static_cast<std::uint64_t>(65 - p));
        const i128 v = (m << shift) + static_cast<i128>(rng() % 3) - 1;
        add(rng() % 2 ? -v : v);
        break;
      }
    }
  }
  return out;
}

template <class S>
const std::vector<std::uint64_t>& sample_of() {
  static const std::vector<std::uint64_t> sample = [] {
    std::mt19937_64 rng(0x5eed0000u + sizeof(S) * 2 + (morlit::FloatElement<S> ? 1 : 0));
    std::vector<std::uint64_t> s;
    if constexpr (morlit::FloatElement<S>) {
      s = float_sample(format_of<S>(), rng);
    } else {
      s = integer_sample<S>(rng);
    }
    std::shuffle(s.begin(), s.end(), rng);
    return s;
  }();
  return sample;
}

// A pattern of any kind for a target value of a map entry.
template <class T>
std::uint64_t random_pattern(std::mt19937_64& rng) {
  return rng() & pattern_mask<T>();
}

// A map of one to four entries for a run: keys met by the run's elements, special keys (NaNs,
// zeros of both signs), keys equal to earlier ones (only the first may win).
template <class S, class T>
MapEntries random_map(const std::uint64_t* run, std::size_t length, std::mt19937_64& rng) {
  MapEntries map;
  const std::size_t count = 1 + rng() % 3;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t key;
    const auto choice = rng() % 8;
    if (choice < 4 && length > 0) {
      key = run[rng() % length];
    } else if (choice < 6) {
      if constexpr (morlit::FloatElement<S>) {
        constexpr Format f = format_of<S>();
        key = choice == 4
                  ? (rng() & f.sign_bit()) | f.all_ones_exponent() | 1 | (rng() & f.fraction_mask())
                  : (rng() & f.sign_bit());
      } else {
        key = choice == 4 ? 0 : pattern_mask<S>();
      }
    } else {
      key = random_pattern<S>(rng);
    }
    map.entries.emplace_back(key, random_pattern<T>(rng));
  }
  if (rng() % 3 == 0) {
    std::uint64_t twin = map.entries[rng() % map.entries.size()].first;
    if constexpr (morlit::FloatElement<S>) {
      constexpr Format f = format_of<S>();
      if (is_nan(twin, f)) twin ^= f.sign_bit() | 1;          // another NaN
      if ((twin & ~f.sign_bit()) == 0) twin ^= f.sign_bit();  // the other zero
    }
    map.entries.emplace_back(twin & pattern_mask<S>(), random_pattern<T>(rng));
  }
  return map;
}

template <class T>
std::string type_name() {
  return std::string(morlit::ElementTraits<T>::name);
}

// Compares one pair under one choice of modes with the oracle.
template <class S, class T>
class PairCheck {
 public:
  PairCheck(RoundingMode rounding, OutOfRangeMode out_of_range, std::mt19937_64& rng)
      : rounding_(rounding), out_of_range_(out_of_range), rng_(rng) {}

  // Converts the run, resuming after each error, and compares every stored element, every
  // error, and that nothing from a failing element on was written.
  // unmapped[i] is the oracle's outcome for run[i] without a map.
  void check_run(const std::uint64_t* run, const Outcome* unmapped, std::size_t n,
                 const MapEntries& map) {
    std::vector<S> src(n);
    std::vector<Outcome> expected(unmapped, unmapped + n);
    for (std::size_t i = 0; i < n; ++i) {
      src[i] = from_bits<S>(run[i]);
      for (const auto& [key, target] : map.entries) {
        if (key_matches<S>(key, run[i])) {
          expected[i] = Outcome::store(target & pattern_mask<T>());
          break;
        }
      }
    }
    const unsigned char sentinel = static_cast<unsigned char>(rng_());
    std::vector<unsigned char> dst(n * sizeof(T) + 1, sentinel);
    const auto options = make_options<S, T>(map, rounding_, out_of_range_);
    std::size_t pos = 0;
    while (pos < n && !full()) {
      std::size_t fail = pos;
      while (fail < n && !expected[fail].failed) ++fail;
      const morlit::CastResult result = morlit::cast_slice<S, T>(
          src.data() + pos, n - pos, dst.data() + pos * sizeof(T), n - pos, options);
      for (std::size_t i = pos; i < fail; ++i) {
        const std::uint64_t actual = bits_of(load<T>(dst, i));
        if (actual != expected[i].stored) {
          fail_at(map, run[i], describe(expected[i]), "stored " + hex(actual));
          return;
        }
      }
      for (std::size_t byte = fail * sizeof(T); byte < dst.size(); ++byte) {
        if (dst[byte] != sentinel) {
          fail_at(map, run[fail], "nothing written from a failing element on",
                  "byte " + std::to_string(byte) + " of the destination written");
          return;
        }
      }
      if (fail == n) {
        if (result) fail_at(map, run[n - 1], "success", describe(result));
        return;
      }
      if (!result || !same_error(expected[fail], *result)) {
        fail_at(map, run[fail], describe(expected[fail]), describe(result));
        return;
      }
      pos = fail + 1;
    }
  }

  // One call over elements that all convert: every stored value (the block kernels included).
  // One map-free call over elements that all convert: every stored value (the block kernels
  // included).
  void check_success_run(const std::vector<std::uint64_t>& run,
                         const std::vector<Outcome>& expected) {
    std::vector<S> src(run.size());
    for (std::size_t i = 0; i < run.size(); ++i) src[i] = from_bits<S>(run[i]);
    std::vector<T> dst(run.size());
    const auto options = make_options<S, T>(MapEntries{}, rounding_, out_of_range_);
    const morlit::CastResult result =
        morlit::cast_slice<S, T>(src.data(), src.size(), dst.data(), dst.size(), options);
    if (result) {
      fail_at(MapEntries{}, 0, "success", describe(result));
      return;
    }
    for (std::size_t i = 0; i < run.size() && !full(); ++i) {
      if (bits_of(dst[i]) != expected[i].stored) {
        fail_at(MapEntries{}, run[i], describe(expected[i]), "stored " + hex(bits_of(dst[i])));
      }
    }
  }

  bool full() const { return failures_ >= 6; }

 private:
  template <class E>
  static E load(const std::vector<unsigned char>& bytes, std::size_t i) {
    E value;
    std::memcpy(&value, bytes.data() + i * sizeof(E), sizeof(E));
    return value;
  }

  void fail_at(const MapEntries& map, std::uint64_t x, const std::string& expected,
               const std::string& actual) {
    ++failures_;
    ADD_FAILURE() << type_name<S>() << " -> " << type_name<T>() << ", " << name_of(rounding_)
                  << ", " << name_of(out_of_range_) << ", " << map.entries.size()
                  << " map entries, element " << hex(x) << ": expected " << expected << ", got "
                  << actual;
  }

  RoundingMode rounding_;
  OutOfRangeMode out_of_range_;
  std::mt19937_64& rng_;
  int failures_ = 0;
};

// Runs body(thorough) once per float16 form (software, and hardware where the processor has
// it) when the pair involves float16, else once. The forms' own tests compare them over every
// pattern, so the second form gets a lighter pass.
template <class S, class T, class Body>
void for_each_float16_form(Body body) {
  if constexpr (std::is_same_v<S, Float16> || std::is_same_v<T, Float16>) {
    morlit::force_fp16_form(morlit::Fp16Form::Software);
    body(true);
    if (morlit::fp16_hardware_available()) {
      morlit::force_fp16_form(morlit::Fp16Form::Hardware);
      body(false);
    }
    morlit::force_fp16_form(morlit::Fp16Form::Detect);
  } else {
    body(true);
  }
}

// The whole sample under one choice of modes: short runs with scalar maps, short runs without
// (the map-free paths), and long map-free runs of converting elements with a few failing
// ones among them (errors past the first vector blocks).
template <class S, class T>
void check_modes(RoundingMode rounding, OutOfRangeMode out_of_range, std::mt19937_64& rng) {
  const std::vector<std::uint64_t>& sample = sample_of<S>();
  std::vector<Outcome> outcomes(sample.size());
  for (std::size_t i = 0; i < sample.size(); ++i) {
    outcomes[i] = expected_outcome<S, T>(sample[i], rounding, out_of_range);
  }
  std::vector<std::uint64_t> converting, failing;
  std::vector<Outcome> converted, failed;
  for (std::size_t i = 0; i < sample.size(); ++i) {
    (outcomes[i].failed ? failing : converting).push_back(sample[i]);
    (outcomes[i].failed ? failed : converted).push_back(outcomes[i]);
  }
  const bool kernel = takes_block_kernel<S, T>(true, rounding, out_of_range);
  for_each_float16_form<S, T>([&](bool thorough) {
    PairCheck<S, T> check(rounding, out_of_range, rng);
    for (std::size_t start = 0; start < sample.size() && !check.full();) {
      const std::size_t length = std::min<std::size_t>(1 + rng() % 40, sample.size() - start);
      const std::uint64_t* run = sample.data() + start;
      check.check_run(run, &outcomes[start], length, random_map<S, T>(run, length, rng));
      if (!kernel && thorough) check.check_run(run, &outcomes[start], length, MapEntries{});
      start += length;
    }
    check.check_success_run(converting, converted);
    if (kernel || !thorough) return;
    constexpr std::size_t long_run = 700;
    for (std::size_t start = 0; start < converting.size() && !check.full(); start += long_run) {
      const std::size_t end = std::min(start + long_run, converting.size());
      std::vector<std::uint64_t> run(converting.begin() + static_cast<std::ptrdiff_t>(start),
                                     converting.begin() + static_cast<std::ptrdiff_t>(end));
      std::vector<Outcome> expected(converted.begin() + static_cast<std::ptrdiff_t>(start),
                                    converted.begin() + static_cast<std::ptrdiff_t>(end));
      for (int i = 0; i < 3 && !failing.empty(); ++i) {
        const std::size_t at = rng() % (run.size() + 1);
        const std::size_t which = rng() % failing.size();
        run.insert(run.begin() + static_cast<std::ptrdiff_t>(at), failing[which]);
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), failed[which]);
      }
      check.check_run(run.data(), expected.data(), run.size(), MapEntries{});
    }
  });
}

template <class S, class T>
void check_pair(std::mt19937_64& rng) {
  constexpr morlit::PairKind kind = morlit::pair_kind<S, T>();
  SCOPED_TRACE(type_name<S>() + " -> " + type_name<T>());
  for (RoundingMode rounding : all_rounding_modes) {
    for (OutOfRangeMode out_of_range : all_out_of_range_modes) {
      // A pair's loop reads only the modes its kind carries: the others get random values,
      // which must not matter.
      if constexpr (!morlit::has_engine_loop<S, T>()) {
        if (rounding != RoundingMode::NearestEven || out_of_range != OutOfRangeMode::Clamp) {
          continue;
        }
        check_modes<S, T>(all_rounding_modes[rng() % 5], all_out_of_range_modes[rng() % 3], rng);
      } else if constexpr (kind == morlit::PairKind::IntToInt) {
        if (rounding != RoundingMode::NearestEven) continue;
        check_modes<S, T>(all_rounding_modes[rng() % 5], out_of_range, rng);
      } else if constexpr (kind == morlit::PairKind::IntToFloat &&
                           !std::is_same_v<T, morlit::Float16>) {
        // Only a float16 target can overflow.
        if (out_of_range != OutOfRangeMode::Clamp) continue;
        check_modes<S, T>(rounding, all_out_of_range_modes[rng() % 3], rng);
      } else {
        check_modes<S, T>(rounding, out_of_range, rng);
      }
    }
  }
}

template <morlit::PairKind wanted, bool with_loop>
int check_pairs_of_kind() {
  std::mt19937_64 rng(static_cast<std::uint64_t>(wanted) * 7919 + (with_loop ? 1 : 0));
  int pairs = 0;
  for_each_pair([&]<class S, class T>() {
    if constexpr (morlit::pair_kind<S, T>() == wanted &&
                  morlit::has_engine_loop<S, T>() == with_loop) {
      check_pair<S, T>(rng);
      ++pairs;
    }
  });
  return pairs;
}

TEST_P(LoopOracle, IntegerToIntegerLoops) {
  EXPECT_EQ((check_pairs_of_kind<morlit::PairKind::IntToInt, true>()), 38);
}

TEST_P(LoopOracle, IntegerToFloatLoops) {
  EXPECT_EQ((check_pairs_of_kind<morlit::PairKind::IntToFloat, true>()), 14);
}

TEST_P(LoopOracle, FloatToIntegerLoops) {
  EXPECT_EQ((check_pairs_of_kind<morlit::PairKind::FloatToInt, true>()), 24);
}

TEST_P(LoopOracle, FloatToFloatLoops) {
  EXPECT_EQ((check_pairs_of_kind<morlit::PairKind::FloatToFloat, true>()), 7);
}

TEST_P(LoopOracle, PairsWithoutLoop) {
  const int pairs = check_pairs_of_kind<morlit::PairKind::IntToInt, false>() +
                    check_pairs_of_kind<morlit::PairKind::IntToFloat, false>() +
                    check_pairs_of_kind<morlit::PairKind::FloatToFloat, false>();
  EXPECT_EQ(pairs, 38);
}

// The oracle itself, on values whose results are known by hand, so that a fault in it
// cannot hide one in the engine.
TEST_P(LoopOracle, OracleKnownValues) {
  const auto f16 = [](double v, RoundingMode mode) {
    const Decoded d = decode(bits_of(v), binary64);
    return encode(d.negative, d.significand, d.exponent, binary16, mode);
  };
  EXPECT_EQ(f16(65519.0, RoundingMode::NearestEven), 0x7BFFu);
  EXPECT_EQ(f16(65520.0, RoundingMode::NearestEven), 0x7C00u);
  EXPECT_EQ(f16(65520.0, RoundingMode::TowardsZero), 0x7BFFu);
  EXPECT_EQ(f16(-1e6, RoundingMode::TowardsPositive), 0xFBFFu);
  EXPECT_EQ(f16(0x1p-25, RoundingMode::NearestEven), 0x0000u);
  EXPECT_EQ(f16(0x1p-25, RoundingMode::NearestAway), 0x0001u);
  EXPECT_EQ(f16(3 * 0x1p-25, RoundingMode::NearestEven), 0x0002u);
  EXPECT_EQ(f16(1e-10, RoundingMode::TowardsPositive), 0x0001u);
  EXPECT_EQ(f16(-1e-10, RoundingMode::TowardsZero), 0x8000u);
  EXPECT_EQ(f16(0x1p-14 - 0x1p-25, RoundingMode::NearestEven), 0x0400u);  // up into normals
  EXPECT_EQ(f16(1.00048828125, RoundingMode::NearestEven), 0x3C00u);
  EXPECT_EQ(f16(1.00048828125, RoundingMode::NearestAway), 0x3C01u);
  EXPECT_EQ(encode_integer(2049, binary16, RoundingMode::NearestEven), 0x6800u);
  EXPECT_EQ(encode_integer(-2049, binary16, RoundingMode::TowardsNegative), 0xE801u);
  EXPECT_EQ(encode_integer(16777217, binary32, RoundingMode::NearestAway), 0x4B800001u);
  EXPECT_EQ(float64_bits_of_integer(std::numeric_limits<std::int64_t>::max()), bits_of(0x1p63));
  EXPECT_EQ(encode_integer(9007199254740995, binary64, RoundingMode::TowardsZero),
            bits_of(9007199254740994.0));
  EXPECT_EQ(encode_integer(-9007199254740993, binary64, RoundingMode::NearestAway),
            bits_of(-9007199254740994.0));
  const Outcome overflow =
      int_to_float(100000, binary16, RoundingMode::NearestEven, OutOfRangeMode::Wrap);
  EXPECT_TRUE(overflow.failed && overflow.out_of_range);
  EXPECT_EQ(overflow.value, bits_of(100000.0));
  EXPECT_EQ(overflow.max, bits_of(65504.0));
  EXPECT_EQ(int_to_float(100000, binary16, RoundingMode::NearestEven, OutOfRangeMode::Clamp).stored,
            0x7C00u);
  EXPECT_EQ(
      int_to_float(100000, binary16, RoundingMode::TowardsZero, OutOfRangeMode::Absent).stored,
      0x7BFFu);

  const Outcome wrapped = float_to_int(bits_of(-3000.0), binary64, IntegerType{64, false},
                                       RoundingMode::NearestEven, OutOfRangeMode::Wrap);
  EXPECT_EQ(wrapped.stored, 18446744073709548616u);
  const Outcome tie = float_to_int(bits_of(-2.5), binary64, IntegerType{8, true},
                                   RoundingMode::NearestAway, OutOfRangeMode::Absent);
  EXPECT_EQ(tie.stored, 0xFDu);
  const Outcome big = float_to_int(bits_of(0x1p63), binary64, IntegerType{64, true},
                                   RoundingMode::NearestEven, OutOfRangeMode::Absent);
  EXPECT_TRUE(big.failed && big.out_of_range);
  EXPECT_EQ(big.max, bits_of(0x1p63));
  EXPECT_EQ(big.min, bits_of(-0x1p63));
  const Outcome nan = float_to_int(0x7C01, binary16, IntegerType{8, true},
                                   RoundingMode::NearestEven, OutOfRangeMode::Clamp);
  EXPECT_TRUE(nan.failed && !nan.out_of_range);
  EXPECT_EQ(nan.value, 0x7FF8040000000000u);
  EXPECT_EQ(convert_nan(decode(0xFFF0000000000001u, binary64), binary64, binary32), 0xFFC00000u);
}

}  // namespace
