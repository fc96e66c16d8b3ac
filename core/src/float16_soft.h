// The integer-only float16 conversions, shared by the public operations and the morlit::soft
// entry points. One template per direction serves both float32 and float64.
#pragma once

#include <bit>
#include <cstdint>

#include "morlit/float16.h"

namespace morlit::soft_impl {

template <class Float>
struct BinaryFormat;

template <>
struct BinaryFormat<float> {
  using Bits = std::uint32_t;
  static constexpr int kFractionBits = 23;
  static constexpr int kBias = 127;
};

template <>
struct BinaryFormat<double> {
  using Bits = std::uint64_t;
  static constexpr int kFractionBits = 52;
  static constexpr int kBias = 1023;
};

inline constexpr int kF16FractionBits = 10;
inline constexpr int kF16Bias = 15;
inline constexpr std::uint16_t kF16Infinity = 0x7C00;
inline constexpr std::uint16_t kF16QuietBit = 0x0200;

// Exact: every float16 is a float32 and a float64. NaNs come back quiet with sign and payload.
template <class Float>
inline Float widen_f16(Float16 h) {
  using Format = BinaryFormat<Float>;
  using Bits = typename Format::Bits;
  constexpr int kWidth = static_cast<int>(sizeof(Bits) * 8);
  constexpr int kShift = Format::kFractionBits - kF16FractionBits;
  constexpr Bits kFractionMask = (Bits{1} << Format::kFractionBits) - 1;
  constexpr Bits kInfinity = (~Bits{0} >> 1) & ~kFractionMask;
  constexpr Bits kQuietBit = Bits{1} << (Format::kFractionBits - 1);

  const Bits sign = static_cast<Bits>(h.bits & 0x8000u) << (kWidth - 16);
  const unsigned exponent = (h.bits >> kF16FractionBits) & 0x1Fu;
  const Bits fraction = h.bits & 0x3FFu;
  Bits magnitude;
  if (exponent - 1u < 30u) {
    magnitude =
        (static_cast<Bits>(exponent + (Format::kBias - kF16Bias)) << Format::kFractionBits) |
        (fraction << kShift);
  } else if (exponent == 0x1Fu) {
    magnitude = kInfinity | (fraction == 0 ? Bits{0} : kQuietBit | (fraction << kShift));
  } else if (fraction != 0) {
    // Subnormal: fraction * 2^-24; normalise on its leading one, which the mask then drops.
    const int top = static_cast<int>(std::bit_width(static_cast<unsigned>(fraction))) - 1;
    magnitude = (static_cast<Bits>(top - 24 + Format::kBias) << Format::kFractionBits) |
                ((fraction << (Format::kFractionBits - top)) & kFractionMask);
  } else {
    magnitude = 0;
  }
  return std::bit_cast<Float>(sign | magnitude);
}

// Drops the low `shift` bits of `value`, rounding to nearest with ties to even. A carry out of
// the fraction moves into the exponent, which is what makes 0x7BFF round up to infinity.
template <class Bits>
inline std::uint16_t shift_round_even(Bits value, int shift) {
  const Bits kept = value >> shift;
  const Bits dropped = value & ((Bits{1} << shift) - 1);
  const Bits half = Bits{1} << (shift - 1);
  const bool up = dropped > half || (dropped == half && (kept & 1) != 0);
  return static_cast<std::uint16_t>(kept + (up ? 1 : 0));
}

// One rounding to nearest, ties to even, straight from the wide value; overflow gives an
// infinity, underflow is gradual, and a NaN keeps its sign and top ten fraction bits, made quiet.
template <class Float>
inline Float16 narrow_to_f16(Float x) {
  using Format = BinaryFormat<Float>;
  using Bits = typename Format::Bits;
  constexpr int kWidth = static_cast<int>(sizeof(Bits) * 8);
  constexpr int kDrop = Format::kFractionBits - kF16FractionBits;
  constexpr Bits kFractionMask = (Bits{1} << Format::kFractionBits) - 1;
  constexpr int kMaxExponent = static_cast<int>(~Bits{0} >> (Format::kFractionBits + 1));
  constexpr int kFirstNormal = Format::kBias - 14;  // 2^-14, float16's smallest normal
  constexpr int kOverflow = Format::kBias + 16;     // 2^16 and above
  constexpr int kSubnormalShiftBase = Format::kBias + Format::kFractionBits - 24;

  const Bits bits = std::bit_cast<Bits>(x);
  const auto sign = static_cast<std::uint16_t>((bits >> (kWidth - 16)) & 0x8000u);
  const int exponent = static_cast<int>((bits >> Format::kFractionBits) & kMaxExponent);
  const Bits fraction = bits & kFractionMask;

  if (exponent >= kFirstNormal) {
    if (exponent < kOverflow) {
      const Bits base =
          (static_cast<Bits>(exponent - kFirstNormal + 1) << Format::kFractionBits) | fraction;
      return Float16{static_cast<std::uint16_t>(sign | shift_round_even(base, kDrop))};
    }
    if (exponent == kMaxExponent && fraction != 0) {
      return Float16{
          static_cast<std::uint16_t>(sign | kF16Infinity | kF16QuietBit | (fraction >> kDrop))};
    }
    return Float16{static_cast<std::uint16_t>(sign | kF16Infinity)};
  }
  // Units of 2^-24: the significand shifted right; beyond one bit past it all is below 2^-25.
  const int shift = kSubnormalShiftBase - exponent;
  if (shift > Format::kFractionBits + 1) {
    return Float16{sign};
  }
  const Bits significand = fraction | (Bits{1} << Format::kFractionBits);
  return Float16{static_cast<std::uint16_t>(sign | shift_round_even(significand, shift))};
}

// A float32 sum or remainder of float16 operands, narrowed. A NaN that the operation made from
// non-NaN operands is the positive quiet NaN on every processor (x86 makes it negative).
template <class Narrow>
inline Float16 narrow_arithmetic_result(float result, Float16 a, Float16 b, Narrow narrow) {
  if (result != result && !f16_is_nan(a) && !f16_is_nan(b)) [[unlikely]] {
    return Float16{kF16Infinity | kF16QuietBit};
  }
  return narrow(result);
}

}  // namespace morlit::soft_impl
