// A sample of element loops of each kind (and one pair without a loop), through the same entry
// points the pipelines use, with no scalar map.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "morlit/cast_slice.h"
#include "morlit/float16.h"
#include "morlit/modes.h"

namespace morlit::bench {
namespace {

std::string mode_text(OutOfRangeMode mode) {
  return mode == OutOfRangeMode::Absent ? "absent" : std::string(out_of_range_mode_name(mode));
}

std::string mode_text(RoundingMode mode) {
  return std::string(rounding_mode_name(mode));
}

template <Element S, Element T>
std::string pair_name(OutOfRangeMode out_of_range, RoundingMode rounding) {
  std::string name =
      std::string(ElementTraits<S>::name) + "->" + std::string(ElementTraits<T>::name);
  if constexpr (receives_out_of_range_mode<S, T>())
    name += std::string(" ") + mode_text(out_of_range);
  if constexpr (receives_rounding_mode<S, T>()) name += std::string(" ") + mode_text(rounding);
  if constexpr (!has_engine_loop<S, T>()) name += " (no loop)";
  return name;
}

// Times one pair on n values from make(random); the values must convert without an error.
template <Element S, Element T, class Make>
void bench_pair(const Config& config, std::size_t n, OutOfRangeMode out_of_range,
                RoundingMode rounding, Make make) {
  const std::string name = pair_name<S, T>(out_of_range, rounding);
  std::mt19937_64 random(7);
  std::vector<S> src(n);
  for (S& x : src) x = make(random);
  std::vector<T> dst(n, T{});
  const int reps = repetitions(config, n);
  const double copy_time = memcpy_seconds(n * std::max(sizeof(S), sizeof(T)), reps);
  bool failed = false;
  CastOptions<S, T> options;
  options.out_of_range = out_of_range;
  options.rounding = rounding;
  const double seconds = best_seconds(reps, [&] {
    failed = cast_slice<S, T>(src.data(), n, dst.data(), n, options).has_value() || failed;
  });
  if (failed) {
    print_failure(name, n, "unexpected conversion error");
    return;
  }
  print_row(name, n, "loop", n * sizeof(S), seconds, copy_time);
}

template <class I>
auto uniform_integer(I low, I high) {
  return
      [=](std::mt19937_64& random) { return std::uniform_int_distribution<I>(low, high)(random); };
}
template <class F>
auto uniform_float(double low, double high) {
  return [=](std::mt19937_64& random) {
    return static_cast<F>(std::uniform_real_distribution<double>(low, high)(random));
  };
}
auto uniform_float16(float low, float high) {
  return [=](std::mt19937_64& random) {
    return f32_to_f16(std::uniform_real_distribution<float>(low, high)(random));
  };
}

void run_size(const Config& config, std::size_t n) {
  using O = OutOfRangeMode;
  using R = RoundingMode;
  const auto int32_small = uniform_integer<std::int32_t>(-1000, 1000);
  bench_pair<std::int32_t, std::int8_t>(config, n, O::Clamp, R::NearestEven, int32_small);
  bench_pair<std::int32_t, std::int8_t>(config, n, O::Wrap, R::NearestEven, int32_small);
  bench_pair<double, std::int32_t>(config, n, O::Absent, R::NearestEven,
                                   uniform_float<double>(-2e9, 2e9));
  bench_pair<double, float>(config, n, O::Absent, R::NearestEven,
                            uniform_float<double>(-1e30, 1e30));
  bench_pair<Float16, float>(config, n, O::Absent, R::NearestEven, uniform_float16(-6e4f, 6e4f));
  if (config.quick) return;
  bench_pair<std::int64_t, std::int32_t>(config, n, O::Absent, R::NearestEven,
                                         uniform_integer<std::int64_t>(-2000000000, 2000000000));
  bench_pair<std::uint16_t, std::int16_t>(config, n, O::Wrap, R::NearestEven,
                                          uniform_integer<std::uint16_t>(0, 65535));
  bench_pair<double, float>(config, n, O::Absent, R::TowardsZero,
                            uniform_float<double>(-1e30, 1e30));
  bench_pair<double, float>(config, n, O::Clamp, R::NearestAway,
                            uniform_float<double>(-1e39, 1e39));
  bench_pair<double, float>(config, n, O::Absent, R::TowardsPositive,
                            uniform_float<double>(-1e30, 1e30));
  bench_pair<double, float>(config, n, O::Clamp, R::TowardsNegative,
                            uniform_float<double>(-1e30, 1e30));
  bench_pair<float, Float16>(config, n, O::Absent, R::NearestEven, uniform_float<float>(-6e4, 6e4));
  bench_pair<float, Float16>(config, n, O::Clamp, R::TowardsPositive,
                             uniform_float<float>(-1e5, 1e5));
  bench_pair<double, Float16>(config, n, O::Absent, R::TowardsNegative,
                              uniform_float<double>(-6e4, 6e4));
  bench_pair<Float16, double>(config, n, O::Absent, R::NearestEven, uniform_float16(-6e4f, 6e4f));
  bench_pair<Float16, Float16>(config, n, O::Absent, R::NearestEven, uniform_float16(-6e4f, 6e4f));
  bench_pair<float, double>(config, n, O::Absent, R::NearestEven,
                            uniform_float<float>(-1e30, 1e30));
  bench_pair<std::uint8_t, Float16>(config, n, O::Absent, R::NearestEven,
                                    uniform_integer<std::uint8_t>(0, 255));
  bench_pair<std::int32_t, Float16>(config, n, O::Absent, R::TowardsZero,
                                    uniform_integer<std::int32_t>(-70000, 70000));
  bench_pair<std::int64_t, Float16>(config, n, O::Absent, R::NearestAway,
                                    uniform_integer<std::int64_t>(-60000, 60000));
  bench_pair<double, std::int16_t>(config, n, O::Absent, R::NearestEven,
                                   uniform_float<double>(-30000, 30000));
  bench_pair<float, std::int64_t>(config, n, O::Clamp, R::TowardsZero,
                                  uniform_float<float>(-1e20, 1e20));
  bench_pair<Float16, std::int32_t>(config, n, O::Absent, R::NearestEven,
                                    uniform_float16(-6e4f, 6e4f));
  const auto int64_any = uniform_integer<std::int64_t>(INT64_MIN, INT64_MAX);
  bench_pair<std::int64_t, float>(config, n, O::Absent, R::NearestEven, int64_any);
  bench_pair<std::int64_t, float>(config, n, O::Absent, R::TowardsZero, int64_any);
  bench_pair<std::uint64_t, float>(config, n, O::Absent, R::NearestAway,
                                   uniform_integer<std::uint64_t>(0, UINT64_MAX));
  const auto int32_any = uniform_integer<std::int32_t>(INT32_MIN, INT32_MAX);
  bench_pair<std::int32_t, float>(config, n, O::Absent, R::NearestEven, int32_any);
  bench_pair<std::int32_t, float>(config, n, O::Absent, R::TowardsPositive, int32_any);
  bench_pair<std::int64_t, double>(config, n, O::Absent, R::NearestEven, int64_any);
  bench_pair<std::uint64_t, double>(config, n, O::Absent, R::NearestAway,
                                    uniform_integer<std::uint64_t>(0, UINT64_MAX));
  bench_pair<std::uint64_t, std::int16_t>(config, n, O::Clamp, R::NearestEven,
                                          uniform_integer<std::uint64_t>(0, 70000));
  bench_pair<std::int8_t, std::uint64_t>(config, n, O::Wrap, R::NearestEven,
                                         uniform_integer<std::int8_t>(INT8_MIN, INT8_MAX));
  bench_pair<std::int16_t, Float16>(config, n, O::Absent, R::NearestEven,
                                    uniform_integer<std::int16_t>(INT16_MIN, INT16_MAX));
  bench_pair<double, Float16>(config, n, O::Absent, R::NearestEven,
                              uniform_float<double>(-6e4, 6e4));
  bench_pair<double, std::uint8_t>(config, n, O::Clamp, R::NearestEven,
                                   uniform_float<double>(-20, 280));
  bench_pair<std::int16_t, std::int64_t>(config, n, O::Absent, R::NearestEven,
                                         uniform_integer<std::int16_t>(INT16_MIN, INT16_MAX));
  bench_pair<float, std::int8_t>(config, n, O::Clamp, R::NearestAway,
                                 uniform_float<float>(-200, 200));
  bench_pair<Float16, std::int16_t>(config, n, O::Absent, R::TowardsPositive,
                                    uniform_float16(-3e4f, 3e4f));
  bench_pair<double, std::uint64_t>(config, n, O::Wrap, R::TowardsNegative,
                                    uniform_float<double>(-1e15, 1e15));
}

}  // namespace

void run_loop_benchmarks(const Config& config) {
  print_header("element loops");
  for (const std::size_t n : config.sizes) run_size(config, n);
}

}  // namespace morlit::bench
