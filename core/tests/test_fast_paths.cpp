// Every pair's vector fast path against the element loop it stands in for: long random runs of
// mostly converting values, with elements that fail, NaNs, infinities and scalar-map keys at
// random places, on misaligned buffers. The result and every destination byte (including the
// bytes past the run) must be those of the element loop alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "loop_samples.h"
#include "morlit/loops/float_values.h"
#include "oracle_engine_calls.h"
#include "vector/pair_table.h"
#include "vector_targets.h"

namespace {

MORLIT_VECTOR_TARGET_SUITE(FastPaths);

using namespace exact_oracle;

// The largest magnitude a value of S may have and still convert to T (roughly; a few elements
// beyond it only make the run stop early, which is also compared).
template <class S, class T>
double convertible_bound() {
  const auto largest = []<class E>() {
    if constexpr (morlit::FloatElement<E>) {
      return morlit::largest_finite<E>();
    } else {
      return static_cast<double>(std::numeric_limits<E>::max());
    }
  };
  return std::min(largest.template operator()<S>(), largest.template operator()<T>());
}

template <class S, class T>
bool negatives_convert() {
  return std::numeric_limits<S>::is_signed || morlit::FloatElement<S>
             ? (std::numeric_limits<T>::is_signed || morlit::FloatElement<T>)
             : false;
}

// A value that converts (mostly): log-uniform magnitudes with random fractions, halves of small
// integers, and for integer sources the whole range of the source now and then.
template <class S, class T>
std::uint64_t typical_value(std::mt19937_64& random) {
  const double bound = convertible_bound<S, T>();
  const bool negative = negatives_convert<S, T>() && (random() & 1) != 0;
  double v;
  switch (random() % 4) {
    case 0:
      v = static_cast<double>(random() % 600) + 0.5;
      break;
    case 1:
      v = std::uniform_real_distribution<double>(0, std::min(bound, 300.0))(random);
      break;
    default: {
      const double top = std::log2(bound);
      v = std::exp2(std::uniform_real_distribution<double>(-10, top)(random));
      v = std::min(v, bound);
      break;
    }
  }
  if (negative) v = -v;
  if constexpr (morlit::IntegerElement<S>) {
    constexpr IntegerType type = integer_type_of<S>();
    if (random() % 8 == 0) return random() & type.mask();  // anywhere in the source's range
    v = std::trunc(v);
    const i128 x = std::clamp(static_cast<i128>(v), type.min(), type.max());
    return static_cast<std::uint64_t>(x) & type.mask();
  } else {
    return pattern_of<S>(v);
  }
}

template <class S, class T>
std::vector<std::uint64_t> random_run(std::mt19937_64& random, std::size_t n,
                                      unsigned rare_one_in) {
  const std::vector<std::uint64_t> varied = varied_values<S>();
  std::vector<std::uint64_t> run(n);
  for (std::uint64_t& x : run) {
    x = random() % rare_one_in == 0 ? varied[random() % varied.size()]
                                    : typical_value<S, T>(random);
  }
  return run;
}

// A few keys taken from the run itself (so that they hit), now and then a NaN key, with random
// targets; more keys than the vector filter compares one by one make it test a range.
template <class S, class T>
MapEntries random_map(std::mt19937_64& random, const std::vector<std::uint64_t>& run) {
  MapEntries map;
  const std::size_t count = 1 + random() % 7;
  for (std::size_t k = 0; k < count; ++k) {
    std::uint64_t key = run[random() % run.size()];
    if constexpr (morlit::FloatElement<S>) {
      if (random() % 4 == 0) key = format_of<S>().all_ones_exponent() | 1;  // a NaN key
    }
    map.entries.push_back({key, random() & pattern_mask<T>()});
  }
  return map;
}

struct Outcome {
  morlit::CastResult result;
  std::vector<unsigned char> destination;
};

template <class S, class T>
Outcome run_conversion(const std::vector<std::uint64_t>& run, const MapEntries& map,
                       RoundingMode rounding, OutOfRangeMode range) {
  // Misaligned: the source one byte and the destination three bytes into their buffers, and the
  // destination two elements longer than the run.
  const std::vector<unsigned char> packed = source_bytes<S>(run);
  std::vector<unsigned char> src(packed.size() + 1);
  std::memcpy(src.data() + 1, packed.data(), packed.size());
  std::vector<unsigned char> dst((run.size() + 2) * sizeof(T) + 3, 0xA5);
  const auto options = make_options<S, T>(map, rounding, range);
  Outcome outcome;
  outcome.result =
      morlit::cast_slice<S, T>(src.data() + 1, run.size(), dst.data() + 3, run.size() + 2, options);
  outcome.destination = std::move(dst);
  return outcome;
}

TEST_P(FastPaths, MatchTheElementLoopOnLongRuns) {
  if (GetParam() == 0) GTEST_SKIP() << "the element loop is the reference here";
  std::mt19937_64 random(20261212);
  for_each_pair([&]<class S, class T>() {
    for_each_mode_choice<S, T>([&](RoundingMode rounding, OutOfRangeMode range) {
      for (const std::size_t n : {std::size_t{37}, std::size_t{700}, std::size_t{2053}}) {
        for (const bool with_map : {false, true}) {
          const std::vector<std::uint64_t> run = random_run<S, T>(random, n, 400);
          const MapEntries map = with_map ? random_map<S, T>(random, run) : MapEntries{};
          SCOPED_TRACE((pair_name<S, T>() + ", " + name_of(rounding) + ", " + name_of(range) +
                        ", n=" + std::to_string(n) + (with_map ? ", map" : "")));
          const Outcome fast = run_conversion<S, T>(run, map, rounding, range);
          morlit::vector::enable_fast_paths(false);
          const Outcome element = run_conversion<S, T>(run, map, rounding, range);
          morlit::vector::enable_fast_paths(true);
          ASSERT_EQ(describe(fast.result), describe(element.result));
          ASSERT_EQ(fast.destination, element.destination);
        }
      }
    });
  });
}

}  // namespace

namespace {

// Halves away from zero at the edges of the rounding: just below and at one half, halves of
// large integers, the last values with a fraction, and their negatives, in vectors long enough
// for every target.
TEST_P(FastPaths, NearestAwayAtTheEdgesOfRounding) {
  if (GetParam() == 0) GTEST_SKIP() << "the element loop is the reference here";
  const auto check = []<class F, class I>(std::vector<double> edges) {
    std::vector<double> mirrored = edges;
    for (double v : edges) mirrored.push_back(-v);
    std::vector<std::uint64_t> run;
    for (int repeat = 0; repeat < 4; ++repeat) {
      for (double v : mirrored) run.push_back(pattern_of<F>(v));
    }
    SCOPED_TRACE((pair_name<F, I>()));
    const Outcome fast =
        run_conversion<F, I>(run, {}, RoundingMode::NearestAway, OutOfRangeMode::Clamp);
    morlit::vector::enable_fast_paths(false);
    const Outcome element =
        run_conversion<F, I>(run, {}, RoundingMode::NearestAway, OutOfRangeMode::Clamp);
    morlit::vector::enable_fast_paths(true);
    EXPECT_EQ(describe(fast.result), describe(element.result));
    EXPECT_EQ(fast.destination, element.destination);
  };
  check.operator()<double, std::int64_t>({0.49999999999999994, 0.5, 0.5000000000000001, 1.5, 2.5,
                                          0x1p52 - 0.5, 0x1p52 - 1.5, 0x1p51 + 0.5, 0x1p52,
                                          0x1p53 + 2, 1e-300, 0.0});
  check.operator()<float, std::int32_t>({0.49999997f, 0.5f, 0.50000006f, 1.5f, 2.5f, 0x1p23f - 0.5f,
                                         0x1p22f + 0.5f, 0x1p23f, 0x1p24f + 2, 1e-30f, 0.0f});
  check.operator()<morlit::Float16, std::int16_t>({0.4998, 0.5, 1.5, 1023.5, 2047.0, 0.0});
}

}  // namespace
