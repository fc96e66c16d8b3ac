"""A short tour of _morlit: rounding modes, out-of-range handling, errors, the
scalar map and conversion into an existing array."""

import numpy as np

from _morlit import cast_array, cast_array_into

values = np.array([-1.5, -0.5, 0.5, 1.5, 2.5, 254.7, 300.0])
print("input:", values)
for rounding in ("nearest-even", "nearest-away", "towards-zero", "towards-positive", "towards-negative"):
    result = cast_array(values, target_dtype="uint8", rounding_mode=rounding, out_of_range_mode="clamp")
    print(f"  uint8, {rounding:16} clamp: {result}")
print("  uint8, nearest-even     wrap: ",
      cast_array(values, target_dtype="uint8", rounding_mode="nearest-even", out_of_range_mode="wrap"))

try:
    cast_array(values, target_dtype="uint8", rounding_mode="nearest-even")
except ValueError as error:
    print("  uint8 without an out-of-range mode:", error)

with_nan = np.array([1.25, np.nan, 3.75], dtype=np.float32)
try:
    cast_array(with_nan, target_dtype="int16", rounding_mode="nearest-even")
except ValueError as error:
    print("\ninput:", with_nan, "\n  int16:", error)
print("  int16 with scalar_map_entries={nan: -1}:",
      cast_array(with_nan, target_dtype="int16", rounding_mode="nearest-even",
                 scalar_map_entries={float("nan"): -1}))

big = np.array([16777217, 2**62 + 1], dtype=np.int64)
print("\ninput:", big)
for rounding in ("nearest-even", "towards-positive"):
    print(f"  float32, {rounding}:", cast_array(big, target_dtype="float32", rounding_mode=rounding).tolist())

print("\nfloat64 -> float16 of 1e6:",
      cast_array(np.array([1e6]), target_dtype="float16", rounding_mode="towards-zero"), "(towards-zero),",
      cast_array(np.array([1e6]), target_dtype="float16", rounding_mode="nearest-even",
                 out_of_range_mode="clamp"), "(nearest-even, clamp)")

out = np.full(4, -1, dtype=np.int8)
source = np.array([1, 2, 300, 4], dtype=np.int16)
try:
    cast_array_into(source, out, rounding_mode="nearest-even")
except ValueError as error:
    print("\ncast_array_into int16 -> int8:", error)
    print("  out after the error (elements before the failing one written):", out)
cast_array_into(source, out, rounding_mode="nearest-even", out_of_range_mode="wrap")
print("  out with out_of_range_mode='wrap':", out)
