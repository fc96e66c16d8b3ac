#include <chrono>
#include <cstdint>
#include <random>

#include "morlit/scalar_map.h"

namespace morlit::detail {
namespace {

std::uint64_t draw_multiplier() noexcept {
  std::uint64_t bits = 0;
  try {
    std::random_device device;
    bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    // No entropy source: the clock still varies from process to process.
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  // A multiplier with few high bits set would spread small keys poorly: mix the draw first.
  bits ^= bits >> 31;
  bits *= 0x9E3779B97F4A7C15u;
  bits ^= bits >> 29;
  return bits | 1;
}

}  // namespace

std::uint64_t scalar_map_hash_multiplier() noexcept {
  static const std::uint64_t multiplier = draw_multiplier();
  return multiplier;
}

}  // namespace morlit::detail
