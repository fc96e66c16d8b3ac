// Special bit patterns through every conversion with a float source: NaNs of both signs, quiet
// and signalling, whose payloads are all ones or one bit (the lowest, the highest, and either
// side of where each narrower float format cuts the payload); infinities, the largest finite
// values, the smallest normal values, the largest and smallest subnormals and zeros; and the
// values on both sides of every rounding and overflow boundary of the target.
//
// On each vector target every pattern sits alone at every lane of a group of ordinary values,
// in the first group of a run and after a full group of ordinary values, with the group length
// the pair's fast path reports. With no scalar map and with one that meets nothing, the fast
// path must leave the destination bytes and result the element path gives for the run (built
// from its result for each value); where a map-free call goes to a block kernel, the kernel's
// block loops must match its scalar drivers. The suite's fast-paths-off instance holds the
// element path on runs, and the block kernels' scalar drivers, to the exact oracle on the same
// patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "cpu_features.h"
#include "loop_samples.h"
#include "morlit/loops/fast_path.h"
#include "vector/kernel_forms.h"
#include "vector_targets.h"

namespace {

MORLIT_VECTOR_TARGET_SUITE(SpecialPatterns);

using namespace exact_oracle;
using morlit::CastResult;
using morlit::kernels::Kernel;

// --- the patterns ------------------------------------------------------------------------

// S's pattern with the sign of `negative` and the magnitude `magnitude`.
template <class S>
std::uint64_t signed_pattern(bool negative, std::uint64_t magnitude) {
  return (negative ? format_of<S>().sign_bit() : 0) | magnitude;
}

// NaNs of both signs, quiet and signalling, with payloads of all ones and of single bits: the
// lowest, the highest, and the lowest bit each narrower float format keeps with the highest it
// drops.
template <class S>
std::vector<std::uint64_t> nan_patterns() {
  constexpr Format f = format_of<S>();
  const std::uint64_t quiet = std::uint64_t{1} << (f.fraction_bits() - 1);
  std::vector<std::uint64_t> payloads = {quiet - 1, 1, quiet >> 1};
  for (const Format narrower : {binary32, binary16}) {
    if (narrower.precision >= f.precision) continue;
    const int lowest_kept = f.fraction_bits() - narrower.fraction_bits();
    payloads.push_back(std::uint64_t{1} << lowest_kept);
    payloads.push_back(std::uint64_t{1} << (lowest_kept - 1));
  }
  std::vector<std::uint64_t> nans;
  for (const std::uint64_t payload : payloads) {
    for (const bool negative : {false, true}) {
      nans.push_back(signed_pattern<S>(negative, f.all_ones_exponent() | quiet | payload));
      nans.push_back(signed_pattern<S>(negative, f.all_ones_exponent() | payload));
    }
  }
  return nans;
}

// Zeros, the least and largest subnormals, the least normal, the largest finite value and the
// infinity, of both signs.
template <class S>
std::vector<std::uint64_t> extreme_patterns() {
  constexpr Format f = format_of<S>();
  std::vector<std::uint64_t> extremes;
  for (const std::uint64_t magnitude :
       {std::uint64_t{0}, std::uint64_t{1}, f.fraction_mask(), f.fraction_mask() + 1,
        f.largest_finite(), f.all_ones_exponent()}) {
    extremes.push_back(signed_pattern<S>(false, magnitude));
    extremes.push_back(signed_pattern<S>(true, magnitude));
  }
  return extremes;
}

// Where converting to T changes its rounding or overflows, as positive numbers: for a narrower
// float, its largest value, the midpoint beyond it and the next power of two; its least normal
// value, the midpoint below it and the largest subnormal; the least subnormal, half of it and
// one and a half of it; midpoints between normal values with an even and an odd lower
// neighbour. For an integer, its bounds, a half and one beyond each, the first halves, and the
// powers of two where the vector conversions fold their reach.
template <class S, class T>
std::vector<double> boundaries() {
  if constexpr (morlit::FloatElement<T>) {
    constexpr Format t = format_of<T>();
    if constexpr (t.precision >= format_of<S>().precision) {
      return {};  // exact: nothing rounds
    } else {
      const int p = t.precision;
      const double largest = std::ldexp(2.0 - std::ldexp(1.0, 1 - p), t.max_exponent);
      const double least_normal = std::ldexp(1.0, t.min_exponent());
      const double least = std::ldexp(1.0, t.min_exponent() - (p - 1));
      return {largest,
              largest + std::ldexp(1.0, t.max_exponent - p),
              std::ldexp(1.0, t.max_exponent + 1),
              least_normal,
              least_normal - least / 2,
              least_normal - least,
              least,
              least / 2,
              least * 1.5,
              1 + std::ldexp(1.0, -p),
              1 + 3 * std::ldexp(1.0, -p)};
    }
  } else {
    constexpr IntegerType type = integer_type_of<T>();
    const auto low = static_cast<double>(-type.min());  // the lower bound's magnitude
    const auto high = static_cast<double>(type.max());
    return {low, low + 0.5, low + 1, high,   high + 0.5, high + 1, 0.5,
            1.5, 2.5,       0x1p31,  0x1p32, 0x1p63,     0x1p64};
  }
}

// Every special pattern of S for the pair, each once: the NaNs, the extremes, and each boundary
// of T of both signs with its neighbours in S.
template <class S, class T>
std::vector<std::uint64_t> special_patterns() {
  constexpr Format f = format_of<S>();
  std::vector<std::uint64_t> patterns = nan_patterns<S>();
  for (const std::uint64_t x : extreme_patterns<S>()) patterns.push_back(x);
  for (const double boundary : boundaries<S, T>()) {
    const std::uint64_t magnitude = nearest_pattern(bits_of(boundary), f);
    for (const std::uint64_t neighbour : {magnitude - 1, magnitude, magnitude + 1}) {
      if (neighbour > f.all_ones_exponent()) continue;  // past the infinity, or below zero
      patterns.push_back(neighbour);
      patterns.push_back(neighbour | f.sign_bit());
    }
  }
  std::sort(patterns.begin(), patterns.end());
  patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
  return patterns;
}

// The values around the special ones: each converts under every mode of the pair, most of them
// round, and no two neighbours are the same. Negative ones where T holds negatives.
template <class S, class T>
std::vector<std::uint64_t> ordinary_patterns() {
  constexpr double values[] = {1.5,  2.0, 3.25, 100.5, 0.75, 17.0, 64.125, 5.5,
                               42.0, 0.5, 7.75, 99.0,  12.5, 33.0, 2.5,    0.1};
  constexpr bool negatives = morlit::FloatElement<T> || std::numeric_limits<T>::is_signed;
  std::vector<std::uint64_t> ordinary;
  for (std::size_t i = 0; i < std::size(values); ++i) {
    ordinary.push_back(pattern_of<S>(negatives && i % 2 == 1 ? -values[i] : values[i]));
  }
  return ordinary;
}

// A scalar map of one entry whose key no pattern of the sweep meets: it sends kernel calls
// through the fast path and, with the fast paths off, every call through the element loop.
template <class S, class T>
MapEntries map_meeting_nothing(const std::vector<std::uint64_t>& specials,
                               const std::vector<std::uint64_t>& ordinary) {
  for (const double candidate : {1234.5, 1235.5, 1237.5}) {
    const std::uint64_t key = pattern_of<S>(candidate);
    const auto meets = [&](std::uint64_t x) { return key_matches<S>(key, x); };
    if (std::none_of(specials.begin(), specials.end(), meets) &&
        std::none_of(ordinary.begin(), ordinary.end(), meets)) {
      return MapEntries{{{key, 0}}};
    }
  }
  ADD_FAILURE() << "no key meets nothing";
  return {};
}

// --- runs ---------------------------------------------------------------------------------

// Ordinary values cycling through the list, with `special` at each of `places`.
std::vector<std::uint64_t> run_with(const std::vector<std::uint64_t>& ordinary, std::size_t n,
                                    std::uint64_t special, const std::vector<std::size_t>& places) {
  std::vector<std::uint64_t> run(n);
  for (std::size_t i = 0; i < n; ++i) run[i] = ordinary[i % ordinary.size()];
  for (const std::size_t at : places) run[at] = special;
  return run;
}

// Runs end with a few ordinary elements past the last whole group.
constexpr std::size_t tail = 3;

// The runs that put `special` alone in a group of `group` elements at every position of the
// group, in a run's first group and after a full group of ordinary values. A failing element
// ends its run, so each of its places gets a run of its own. A converting one takes all of its
// places in one run: groups with the special at positions 0, 1, ..., each followed by an
// ordinary group, and last the special at position 0 again, after that ordinary group.
template <class Visit>
void for_each_placement(const std::vector<std::uint64_t>& ordinary, std::uint64_t special,
                        bool fails, std::size_t group, Visit visit) {
  if (!fails) {
    std::vector<std::size_t> places;
    for (std::size_t j = 0; j < group; ++j) places.push_back(2 * j * group + j);
    places.push_back(2 * group * group);
    visit(run_with(ordinary, 2 * group * group + group + tail, special, places), "every position");
    return;
  }
  for (std::size_t j = 0; j < group; ++j) {
    visit(run_with(ordinary, group + tail, special, {j}),
          "position " + std::to_string(j) + " of the first group");
    visit(run_with(ordinary, 2 * group + tail, special, {group + j}),
          "position " + std::to_string(j) + " after an ordinary group");
  }
}

// What a call leaves: its result and the whole destination buffer, two elements longer than
// the run.
struct Left {
  CastResult result;
  std::vector<unsigned char> bytes;
};

constexpr unsigned char sentinel = 0xA5;

template <class S, class T, class Call>
Left call_on(const std::vector<std::uint64_t>& run, Call call) {
  const std::vector<unsigned char> src = source_bytes<S>(run);
  Left left{std::nullopt, std::vector<unsigned char>((run.size() + 2) * sizeof(T), sentinel)};
  left.result = call(src.data(), run.size(), left.bytes.data());
  return left;
}

template <class S, class T>
Left cast_run(const std::vector<std::uint64_t>& run, const morlit::CastOptions<S, T>& options) {
  return call_on<S, T>(run, [&](const void* src, std::size_t n, void* dst) {
    return morlit::cast_slice<S, T>(src, n, dst, n, options);
  });
}

// Bit for bit, NaN payloads included.
bool same_result(const CastResult& a, const CastResult& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->kind == b->kind && bits_of(a->value) == bits_of(b->value) &&
         bits_of(a->min) == bits_of(b->min) && bits_of(a->max) == bits_of(b->max);
}

template <class T>
std::string first_difference(const std::vector<unsigned char>& actual,
                             const std::vector<unsigned char>& expected) {
  for (std::size_t i = 0; i * sizeof(T) < expected.size(); ++i) {
    if (std::memcmp(actual.data() + i * sizeof(T), expected.data() + i * sizeof(T), sizeof(T))) {
      return "element " + std::to_string(i) + ": " + hex(element_at<T>(actual.data(), i)) +
             ", expected " + hex(element_at<T>(expected.data(), i));
    }
  }
  return "none";
}

// What the element path does with one value on its own: the pattern it stores, or its error.
// It converts element by element, so what it leaves for a run is each element's own result in
// order, up to the first error and nothing from it on (which the fast-paths-off instance holds
// to the oracle).
struct Single {
  std::uint64_t stored = 0;
  CastResult error;
};

template <class S, class T>
std::map<std::uint64_t, Single> element_path_singles(const std::vector<std::uint64_t>& values,
                                                     const morlit::CastOptions<S, T>& options) {
  std::map<std::uint64_t, Single> singles;
  morlit::vector::enable_fast_paths(false);
  for (const std::uint64_t x : values) {
    const Left left = cast_run<S, T>({x}, options);
    singles[x] = Single{element_at<T>(left.bytes.data(), 0), left.result};
  }
  morlit::vector::enable_fast_paths(true);
  return singles;
}

template <class T>
Left element_path_run(const std::vector<std::uint64_t>& run,
                      const std::map<std::uint64_t, Single>& singles) {
  Left left{std::nullopt, std::vector<unsigned char>((run.size() + 2) * sizeof(T), sentinel)};
  for (std::size_t i = 0; i < run.size(); ++i) {
    const Single& single = singles.at(run[i]);
    if (single.error) {
      left.result = single.error;
      break;
    }
    std::memcpy(left.bytes.data() + i * sizeof(T), &single.stored, sizeof(T));
  }
  return left;
}

// --- the pairs and their modes --------------------------------------------------------------

// Names a failure and stops reporting after a few per test.
class Report {
 public:
  bool full() const { return failures_ >= 8; }
  void failure(const std::string& where, std::uint64_t special, const std::string& what) {
    ++failures_;
    ADD_FAILURE() << where << ", special pattern " << hex(special) << ": " << what;
  }

 private:
  int failures_ = 0;
};

template <class S, class T>
std::string config_name(RoundingMode rounding, OutOfRangeMode range, const std::string& how) {
  return pair_name<S, T>() + ", " + name_of(rounding) + ", " + name_of(range) + ", " + how;
}

// The block kernel a map-free call of the pair under the modes goes to, and its mode byte.
template <class S, class T>
Kernel kernel_of(OutOfRangeMode range) {
  if constexpr (std::is_same_v<T, float>) {
    return Kernel::Float64ToFloat32;
  } else if constexpr (std::is_same_v<T, std::uint8_t>) {
    return std::is_same_v<S, float> ? Kernel::Float32ToUint8Clamp : Kernel::Float64ToUint8Clamp;
  } else {
    return range == OutOfRangeMode::Clamp ? Kernel::Float64ToInt32Clamp
                                          : Kernel::Float64ToInt32Checked;
  }
}

std::uint8_t kernel_mode(Kernel kernel, RoundingMode rounding, OutOfRangeMode range) {
  if (kernel == Kernel::Float64ToFloat32) return range == OutOfRangeMode::Clamp ? 0 : 1;
  return static_cast<std::uint8_t>(rounding);
}

std::size_t kernel_block(Kernel kernel) {
  return kernel == Kernel::Float32ToUint8Clamp || kernel == Kernel::Float64ToUint8Clamp ? 8 : 2;
}

const morlit::kernels::KernelForm scalar_drivers{"scalar", false, nullptr};

// The group the pair's fast path stores under the modes on the target in force (1 where it
// copies whole runs), or 0 where the pair has none.
template <class S, class T>
std::size_t fast_path_group(RoundingMode rounding, OutOfRangeMode range) {
  const morlit::FastPath fast = morlit::fast_path_of<S, T>();
  if (fast == nullptr) return 0;
  const morlit::FastPathOptions options{rounding, range, nullptr};
  unsigned char unused[8];
  return fast(unused, 0, unused, options).group;
}

// On a vector target: the fast path (or the block kernel) against the element path (or the
// kernel's scalar drivers), every special pattern at every lane.
template <class S, class T>
void sweep_target(RoundingMode rounding, OutOfRangeMode range, Report& report) {
  const std::vector<std::uint64_t> specials = special_patterns<S, T>();
  const std::vector<std::uint64_t> ordinary = ordinary_patterns<S, T>();
  const std::size_t group = fast_path_group<S, T>(rounding, range);
  if (group == 0) return;
  const auto fails = [&](std::uint64_t x) {
    return expected_outcome<S, T>(x, rounding, range).failed;
  };

  // The fast path against the element path under options.
  const auto against_element_path = [&](const MapEntries& map, const std::string& how) {
    const auto options = make_options<S, T>(map, rounding, range);
    const std::string where = config_name<S, T>(rounding, range, how);
    std::vector<std::uint64_t> values = specials;
    values.insert(values.end(), ordinary.begin(), ordinary.end());
    const std::map<std::uint64_t, Single> singles = element_path_singles<S, T>(values, options);
    for (const std::uint64_t special : specials) {
      for_each_placement(
          ordinary, special, fails(special), group,
          [&](const std::vector<std::uint64_t>& run, const std::string& place) {
            if (report.full()) return;
            const Left fast = cast_run<S, T>(run, options);
            const Left element = element_path_run<T>(run, singles);
            if (same_result(fast.result, element.result) && fast.bytes == element.bytes) {
              return;
            }
            report.failure(where, special,
                           place + ": result " + describe(fast.result) + ", element path " +
                               describe(element.result) + "; first differing " +
                               first_difference<T>(fast.bytes, element.bytes));
          });
    }
  };

  // With a map, a call that would go to a block kernel takes the fast path.
  against_element_path(map_meeting_nothing<S, T>(specials, ordinary), "a map meeting nothing");
  if (!takes_block_kernel<S, T>(true, rounding, range)) {
    against_element_path(MapEntries{}, "no map");
    return;
  }

  // The kernel's block loops on this target against its scalar drivers.
  const Kernel kernel = kernel_of<S, T>(range);
  const std::uint8_t mode = kernel_mode(kernel, rounding, range);
  const auto options = make_options<S, T>(MapEntries{}, rounding, range);
  const std::string where = config_name<S, T>(rounding, range, "block kernel");
  for (const std::uint64_t special : specials) {
    for_each_placement(
        ordinary, special, fails(special), std::max(group, kernel_block(kernel)),
        [&](const std::vector<std::uint64_t>& run, const std::string& place) {
          if (report.full()) return;
          const Left vector = cast_run<S, T>(run, options);
          const Left scalar = call_on<S, T>(run, [&](const void* src, std::size_t n, void* dst) {
            return morlit::kernels::run_kernel(kernel, scalar_drivers, src, n, dst, n, mode);
          });
          if (same_result(vector.result, scalar.result) && vector.bytes == scalar.bytes) {
            return;
          }
          report.failure(where, special,
                         place + ": result " + describe(vector.result) + ", scalar drivers " +
                             describe(scalar.result) + "; first differing " +
                             first_difference<T>(vector.bytes, scalar.bytes));
        });
  }
}

// The oracle's outcomes for a run, element by element.
template <class S, class T>
std::vector<Outcome> oracle_outcomes(const std::vector<std::uint64_t>& run, RoundingMode rounding,
                                     OutOfRangeMode range) {
  std::vector<Outcome> outcomes;
  for (const std::uint64_t x : run) outcomes.push_back(expected_outcome<S, T>(x, rounding, range));
  return outcomes;
}

// Whether a call left `stored` in its first `written` elements, nothing after them, and
// `error` (or success): "" when it did, else what differs.
template <class T>
std::string difference_from(const Left& left, const std::vector<std::uint64_t>& stored,
                            std::size_t written, const Outcome* error) {
  for (std::size_t i = 0; i < written; ++i) {
    const std::uint64_t actual = element_at<T>(left.bytes.data(), i);
    if (actual != stored[i]) {
      return "element " + std::to_string(i) + " stored " + hex(actual) + ", expected " +
             hex(stored[i]);
    }
  }
  for (std::size_t byte = written * sizeof(T); byte < left.bytes.size(); ++byte) {
    if (left.bytes[byte] != sentinel) return "byte " + std::to_string(byte) + " written";
  }
  if (error == nullptr) return left.result ? "result " + describe(left.result) : "";
  if (!left.result || !same_error(*error, *left.result)) {
    return "result " + describe(left.result) + ", expected " + describe(*error);
  }
  return "";
}

// With the fast paths off: the element path against the exact oracle, each special pattern
// after a few ordinary values, the run taken up again after each failing element.
template <class S, class T>
void element_path_against_oracle(RoundingMode rounding, OutOfRangeMode range, const MapEntries& map,
                                 const std::string& how, Report& report) {
  const std::vector<std::uint64_t> ordinary = ordinary_patterns<S, T>();
  std::vector<std::uint64_t> run;
  for (const std::uint64_t special : special_patterns<S, T>()) {
    for (std::size_t k = 0; k < 3; ++k) run.push_back(ordinary[run.size() % ordinary.size()]);
    run.push_back(special);
  }
  run.push_back(ordinary[0]);
  const std::vector<Outcome> outcomes = oracle_outcomes<S, T>(run, rounding, range);
  const auto options = make_options<S, T>(map, rounding, range);
  for (std::size_t pos = 0; pos < run.size() && !report.full();) {
    std::size_t failing = pos;
    while (failing < run.size() && !outcomes[failing].failed) ++failing;
    const std::vector<std::uint64_t> rest(run.begin() + static_cast<std::ptrdiff_t>(pos),
                                          run.end());
    std::vector<std::uint64_t> stored;
    for (std::size_t i = pos; i < failing; ++i) stored.push_back(outcomes[i].stored);
    const Outcome* error = failing < run.size() ? &outcomes[failing] : nullptr;
    const std::string difference =
        difference_from<T>(cast_run<S, T>(rest, options), stored, failing - pos, error);
    if (!difference.empty()) {
      report.failure(config_name<S, T>(rounding, range, how),
                     run[std::min(failing, run.size() - 1)], difference);
      return;
    }
    pos = failing + 1;
  }
}

// The kernel's scalar drivers against the oracle under the block rules: a failing element
// leaves its block unwritten (in the tail, itself and what follows), and the checked int32
// kernel reports a value out of range unrounded; the float32 narrowing stores everything, the
// overflowed infinity included, and then reports the overflow.
template <class S, class T>
void kernel_drivers_against_oracle(RoundingMode rounding, OutOfRangeMode range, Report& report) {
  const Kernel kernel = kernel_of<S, T>(range);
  const std::uint8_t mode = kernel_mode(kernel, rounding, range);
  const std::size_t block = kernel_block(kernel);
  const std::size_t length = 4 * block - 1;  // three blocks and a tail
  const std::vector<std::uint64_t> ordinary = ordinary_patterns<S, T>();
  const std::string where = config_name<S, T>(rounding, range, "block kernel's scalar drivers");
  for (const std::uint64_t special : special_patterns<S, T>()) {
    // The special at each place of the second block and of the tail.
    for (std::size_t at = block; at < length && !report.full(); ++at) {
      if (at == 2 * block) at = 3 * block;
      const std::vector<std::uint64_t> run = run_with(ordinary, length, special, {at});
      const std::vector<Outcome> outcomes = oracle_outcomes<S, T>(run, rounding, range);
      std::vector<std::uint64_t> stored;
      for (const Outcome& outcome : outcomes) stored.push_back(outcome.stored);
      std::size_t written = length;
      Outcome error = outcomes[at];
      if (error.failed) {
        if (kernel == Kernel::Float64ToFloat32) {
          stored[at] = expected_outcome<S, T>(special, rounding, OutOfRangeMode::Clamp).stored;
        } else {
          written = at < 3 * block ? at / block * block : at;
          if (kernel == Kernel::Float64ToInt32Checked && error.out_of_range) error.value = special;
        }
      }
      const Left left = call_on<S, T>(run, [&](const void* src, std::size_t n, void* dst) {
        return morlit::kernels::run_kernel(kernel, scalar_drivers, src, n, dst, n, mode);
      });
      const std::string difference =
          difference_from<T>(left, stored, written, error.failed ? &error : nullptr);
      if (!difference.empty()) {
        report.failure(where, special, "at " + std::to_string(at) + ": " + difference);
      }
    }
  }
}

// Calls check() once per float16 form (software, and hardware where the processor has it)
// when the pair involves float16, else once.
template <class S, class T, class Check>
void for_each_float16_form(Check check) {
  if constexpr (std::is_same_v<S, morlit::Float16> || std::is_same_v<T, morlit::Float16>) {
    morlit::force_fp16_form(morlit::Fp16Form::Software);
    check();
    if (morlit::fp16_hardware_available()) {
      morlit::force_fp16_form(morlit::Fp16Form::Hardware);
      check();
    }
    morlit::force_fp16_form(morlit::Fp16Form::Detect);
  } else {
    check();
  }
}

template <class S, class T>
void sweep_element_path(RoundingMode rounding, OutOfRangeMode range, Report& report) {
  const MapEntries meeting_nothing =
      map_meeting_nothing<S, T>(special_patterns<S, T>(), ordinary_patterns<S, T>());
  for_each_float16_form<S, T>([&] {
    element_path_against_oracle<S, T>(rounding, range, meeting_nothing, "a map meeting nothing",
                                      report);
    if (takes_block_kernel<S, T>(true, rounding, range)) {
      kernel_drivers_against_oracle<S, T>(rounding, range, report);
    } else {
      element_path_against_oracle<S, T>(rounding, range, MapEntries{}, "no map", report);
    }
  });
}

// Every pair with a source of type S, under every choice of the modes its loop reads.
template <class S>
void sweep_source(bool fast_paths) {
  Report report;
  morlit::for_each_element_type([&]<class T>() {
    for_each_mode_choice<S, T>([&](RoundingMode rounding, OutOfRangeMode range) {
      if (fast_paths) {
        sweep_target<S, T>(rounding, range, report);
      } else {
        sweep_element_path<S, T>(rounding, range, report);
      }
    });
  });
}

TEST_P(SpecialPatterns, Float64Source) {
  sweep_source<double>(GetParam() != 0);
}

TEST_P(SpecialPatterns, Float32Source) {
  sweep_source<float>(GetParam() != 0);
}

TEST_P(SpecialPatterns, Float16Source) {
  sweep_source<morlit::Float16>(GetParam() != 0);
}

}  // namespace
