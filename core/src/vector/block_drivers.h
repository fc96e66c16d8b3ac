// The block kernels in plain C++: the element rules of each kernel, and the drivers that walk
// the blocks. Every processor's kernels run through these drivers; a processor with vector
// instructions passes a fast block loop that converts and stores whole blocks until it meets a
// block it does not pass, and the driver settles that block with the scalar rules. With no fast
// loop (other processors, and the tests) the same drivers are the portable kernels.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "morlit/cast_error.h"
#include "morlit/element_access.h"
#include "morlit/loops/rounding.h"
#include "morlit/modes.h"

namespace morlit::kernels {

// True for a mode that the vector block loops implement; the others run in the scalar drivers.
inline bool vector_rounding(RoundingMode mode) {
  return static_cast<std::uint8_t>(mode) < static_cast<std::uint8_t>(RoundingMode::NearestAway);
}

// float32/float64 -> uint8 under clamp: a NaN fails; everything else is rounded and limited.
template <class F>
struct ToUint8Clamp {
  using Source = F;
  using Target = std::uint8_t;
  static constexpr std::size_t block = 8;

  static CastResult range_error(F, RoundingMode) { return std::nullopt; }
  static Target convert(F x, RoundingMode mode) {
    const double r = round_integral(static_cast<double>(x), mode);
    if (r < 0) return 0;  // -0 passes on and converts to 0
    if (r > 255) return 255;
    return static_cast<Target>(r);
  }
};

inline constexpr double int32_min = -2147483648.0;
inline constexpr double int32_max = 2147483647.0;

// float64 -> int32 under clamp.
struct Float64ToInt32Clamp {
  using Source = double;
  using Target = std::int32_t;
  static constexpr std::size_t block = 2;

  static CastResult range_error(double, RoundingMode) { return std::nullopt; }
  static Target convert(double x, RoundingMode mode) {
    const double r = round_integral(x, mode);
    if (r < int32_min) return std::numeric_limits<Target>::min();
    if (r > int32_max) return std::numeric_limits<Target>::max();
    return static_cast<Target>(r);
  }
};

// float64 -> int32 with no out-of-range mode: a rounded value outside int32 fails, reported
// with the value before rounding.
struct Float64ToInt32Checked {
  using Source = double;
  using Target = std::int32_t;
  static constexpr std::size_t block = 2;

  static CastResult range_error(double x, RoundingMode mode) {
    const double r = round_integral(x, mode);
    if (r < int32_min || r > int32_max) return CastError::out_of_range(x, int32_min, int32_max);
    return std::nullopt;
  }
  static Target convert(double x, RoundingMode mode) {
    return Float64ToInt32Clamp::convert(x, mode);
  }
};

// The error of a block: its first NaN, else its first element out of range.
template <class Kernel>
inline CastResult block_error(const typename Kernel::Source* values, RoundingMode mode) {
  for (std::size_t k = 0; k < Kernel::block; ++k) {
    if (values[k] != values[k]) return CastError::non_finite(static_cast<double>(values[k]));
  }
  for (std::size_t k = 0; k < Kernel::block; ++k) {
    if (CastResult error = Kernel::range_error(values[k], mode)) return error;
  }
  return std::nullopt;
}

// Converts and stores whole blocks from the first one on; returns how many it stored. It stops
// early at a block it does not pass (or whenever it likes), leaving that block unwritten.
using FastBlocks = std::size_t (*)(const std::byte* src, std::byte* dst, std::size_t blocks,
                                   RoundingMode mode);

// Converts min(src_count, dst_count) elements block by block. A failing block stops the run
// unwritten, the blocks before it stored; a failing tail element stops it with the tail
// elements before it stored.
template <class Kernel>
CastResult run_block_kernel(const void* src_memory, std::size_t src_count, void* dst_memory,
                            std::size_t dst_count, RoundingMode mode, FastBlocks fast) {
  using Source = typename Kernel::Source;
  using Target = typename Kernel::Target;
  constexpr std::size_t block = Kernel::block;
  const auto* src = static_cast<const std::byte*>(src_memory);
  auto* dst = static_cast<std::byte*>(dst_memory);
  const std::size_t n = src_count < dst_count ? src_count : dst_count;
  const std::size_t blocks = n / block;
  if (fast != nullptr && !vector_rounding(mode)) fast = nullptr;

  std::size_t b = 0;
  while (b < blocks) {
    if (fast != nullptr) {
      b += fast(src + b * block * sizeof(Source), dst + b * block * sizeof(Target), blocks - b,
                mode);
      if (b == blocks) break;
    }
    Source values[block];
    for (std::size_t k = 0; k < block; ++k) values[k] = load_element<Source>(src, b * block + k);
    if (CastResult error = block_error<Kernel>(values, mode)) return error;
    for (std::size_t k = 0; k < block; ++k) {
      store_element<Target>(dst, b * block + k, Kernel::convert(values[k], mode));
    }
    ++b;
  }

  for (std::size_t i = blocks * block; i < n; ++i) {
    const Source x = load_element<Source>(src, i);
    if (x != x) return CastError::non_finite(static_cast<double>(x));
    if (CastResult error = Kernel::range_error(x, mode)) return error;
    store_element<Target>(dst, i, Kernel::convert(x, mode));
  }
  return std::nullopt;
}

inline constexpr double float32_lowest = -3.4028234663852886e38;
inline constexpr double float32_max = 3.4028234663852886e38;

// A finite float64 that becomes an infinity in float32 (to nearest, ties to even).
inline bool float32_overflows(double x, float converted) {
  return std::isinf(converted) && std::isfinite(x);
}

// Converts and stores blocks of two float64 to float32; returns true when some finite element
// became an infinity.
using FastNarrowing = bool (*)(const std::byte* src, std::byte* dst, std::size_t blocks);

// Stores every one of min(src_count, dst_count) elements, then, when asked, reports the first
// finite element whose result is an infinity.
inline CastResult run_float64_to_float32(const void* src_memory, std::size_t src_count,
                                         void* dst_memory, std::size_t dst_count,
                                         bool check_overflow, FastNarrowing fast) {
  const auto* src = static_cast<const std::byte*>(src_memory);
  auto* dst = static_cast<std::byte*>(dst_memory);
  const std::size_t n = src_count < dst_count ? src_count : dst_count;
  const std::size_t vector_elements = fast != nullptr ? n / 2 * 2 : 0;

  bool overflow = vector_elements != 0 && fast(src, dst, vector_elements / 2);
  for (std::size_t i = vector_elements; i < n; ++i) {
    const double x = load_element<double>(src, i);
    const float converted = static_cast<float>(x);
    overflow = overflow || float32_overflows(x, converted);
    store_element<float>(dst, i, converted);
  }
  if (!check_overflow || !overflow) return std::nullopt;

  for (std::size_t i = 0; i < n; ++i) {
    const double x = load_element<double>(src, i);
    if (float32_overflows(x, load_element<float>(dst, i))) {
      return CastError::out_of_range(x, float32_lowest, float32_max);
    }
  }
  return std::nullopt;
}

}  // namespace morlit::kernels
