// The scalar map's index against the linear rule of the oracle (first entry whose key matches,
// NaNs meeting any NaN key, +0 meeting -0, float16 by its pattern rule): random maps of every
// size around and far beyond the point where the index takes over, with many duplicate keys.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "oracle_engine_calls.h"

namespace {

using namespace exact_oracle;

// A few dozen keys, so that a large map repeats most of them: zeros of both signs, NaNs of
// several signs and payloads, infinities, the extremes of integer types, and random patterns.
template <class S>
std::vector<std::uint64_t> key_pool(std::mt19937_64& rng) {
  std::vector<std::uint64_t> pool = {0, 1, 2, pattern_mask<S>(), pattern_mask<S>() >> 1};
  if constexpr (morlit::FloatElement<S>) {
    constexpr Format f = format_of<S>();
    for (std::uint64_t sign : {std::uint64_t{0}, f.sign_bit()}) {
      pool.push_back(sign);                                              // zero
      pool.push_back(sign | f.all_ones_exponent());                      // infinity
      pool.push_back(sign | f.all_ones_exponent() | 1);                  // signalling NaN
      pool.push_back(sign | f.all_ones_exponent() | f.fraction_mask());  // quiet NaN
      pool.push_back(sign | convert_exactly(0x3C00, binary16, f));       // one
    }
  } else {
    pool.push_back((pattern_mask<S>() >> 1) + 1);  // the minimum of a signed type
  }
  while (pool.size() < 48) pool.push_back(rng() & pattern_mask<S>());
  return pool;
}

template <class S>
std::uint64_t pick(const std::vector<std::uint64_t>& pool, std::mt19937_64& rng) {
  // Mostly pooled keys, some fresh ones; fresh NaN payloads where S has NaNs.
  if (rng() % 4 != 0) return pool[rng() % pool.size()];
  std::uint64_t bits = rng() & pattern_mask<S>();
  if constexpr (morlit::FloatElement<S>) {
    constexpr Format f = format_of<S>();
    if (rng() % 3 == 0) bits |= f.all_ones_exponent() | 1;
  }
  return bits;
}

// The position of the first entry whose key matches x, or -1.
template <class S>
long linear_position(const std::vector<std::uint64_t>& keys, std::uint64_t x) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (key_matches<S>(keys[i], x)) return static_cast<long>(i);
  }
  return -1;
}

template <class S>
void check_source_type() {
  SCOPED_TRACE(std::string(morlit::ElementTraits<S>::name));
  std::mt19937_64 rng(0x1d3e0000u + sizeof(S) + (morlit::FloatElement<S> ? 8 : 0));
  const std::vector<std::uint64_t> pool = key_pool<S>(rng);
  constexpr std::size_t limit = morlit::ScalarMap<S, std::uint32_t>::kScanLimit;
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, limit, limit + 1, limit + 2, std::size_t{40},
        std::size_t{100}, std::size_t{1000}, std::size_t{5000}}) {
    for (int round = 0; round < 3; ++round) {
      morlit::ScalarMap<S, std::uint32_t> map;
      std::vector<std::uint64_t> keys;
      for (std::size_t i = 0; i < size; ++i) {
        keys.push_back(pick<S>(pool, rng));
        map.push_back(from_bits<S>(keys.back()), static_cast<std::uint32_t>(i));
      }
      EXPECT_EQ(map.indexed(), size > limit);
      int failures = 0;
      const auto check = [&](std::uint64_t x) {
        const long want = linear_position<S>(keys, x);
        const std::uint32_t* got = morlit::scalar_map_lookup(map, from_bits<S>(x));
        const long position = got ? static_cast<long>(*got) : -1;
        if (position != want && ++failures <= 5) {
          ADD_FAILURE() << size << " entries, element " << hex(x) << ": entry " << want
                        << " expected, got " << position;
        }
      };
      for (std::uint64_t x : pool) check(x);
      for (int i = 0; i < 400; ++i) check(pick<S>(pool, rng));
      for (std::uint64_t key : keys) check(key);
    }
  }
}

TEST(ScalarMapIndex, AgreesWithTheLinearRule) {
  morlit::for_each_element_type([]<class S>() { check_source_type<S>(); });
}

// Through the loops: a large map on a run, against the oracle's outcome of each element.
template <class S, class T>
void check_loop_with_large_map() {
  SCOPED_TRACE(std::string(morlit::ElementTraits<S>::name) + " -> " +
               std::string(morlit::ElementTraits<T>::name));
  std::mt19937_64 rng(77);
  const std::vector<std::uint64_t> pool = key_pool<S>(rng);
  MapEntries map;
  for (int i = 0; i < 300; ++i) {
    map.entries.emplace_back(pick<S>(pool, rng), rng() & pattern_mask<T>());
  }
  std::vector<std::uint64_t> run;
  for (int i = 0; i < 2000; ++i) run.push_back(pick<S>(pool, rng));
  for (RoundingMode rounding : all_rounding_modes) {
    // Clamp, and only the elements that convert (a NaN without an entry fails a float -> int
    // pair): one call, every element compared.
    std::vector<S> src;
    std::vector<std::uint64_t> expected;
    for (std::uint64_t x : run) {
      const Outcome want = expected_with_map<S, T>(map, x, rounding, OutOfRangeMode::Clamp);
      if (want.failed) continue;
      src.push_back(from_bits<S>(x));
      expected.push_back(want.stored);
    }
    std::vector<T> out(src.size());
    const auto options = make_options<S, T>(map, rounding, OutOfRangeMode::Clamp);
    const morlit::CastResult result =
        morlit::cast_slice<S, T>(src.data(), src.size(), out.data(), out.size(), options);
    ASSERT_FALSE(result) << describe(result);
    for (std::size_t i = 0; i < out.size(); ++i) {
      ASSERT_EQ(hex(bits_of(out[i])), hex(expected[i])) << "element " << i;
    }
  }
}

TEST(ScalarMapIndex, LoopsWithLargeMaps) {
  check_loop_with_large_map<double, std::int32_t>();
  check_loop_with_large_map<float, morlit::Float16>();
  check_loop_with_large_map<morlit::Float16, std::uint8_t>();
  check_loop_with_large_map<std::int64_t, double>();
  check_loop_with_large_map<std::uint16_t, std::int8_t>();
}

}  // namespace
