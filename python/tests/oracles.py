"""Exact reference results for every (source, target) pair, written independently of the module.

Integers are Python ints; float values are exact Fractions, rounded to a float format by integer
arithmetic; float-to-integer rounding goes through Decimal's rounding modes. An outcome is either
the stored value (as the target dtype's bit pattern) or the message of the ValueError.
"""

from __future__ import annotations

import math
from dataclasses import dataclass
from decimal import (
    ROUND_CEILING,
    ROUND_DOWN,
    ROUND_FLOOR,
    ROUND_HALF_EVEN,
    ROUND_HALF_UP,
    Context,
    Decimal,
)
from fractions import Fraction

import numpy as np

INT_DTYPES = ["int8", "int16", "int32", "int64", "uint8", "uint16", "uint32", "uint64"]
FLOAT_DTYPES = ["float16", "float32", "float64"]
DTYPES = INT_DTYPES + FLOAT_DTYPES
PAIRS = [(s, t) for s in DTYPES for t in DTYPES]

ROUNDING_MODES = ["nearest-even", "towards-zero", "towards-positive", "towards-negative", "nearest-away"]
OUT_OF_RANGE_MODES = [None, "clamp", "wrap"]
MODE_COMBINATIONS = [(r, o) for r in ROUNDING_MODES for o in OUT_OF_RANGE_MODES]

DECIMAL_ROUNDING = {
    "nearest-even": ROUND_HALF_EVEN,
    "towards-zero": ROUND_DOWN,
    "towards-positive": ROUND_CEILING,
    "towards-negative": ROUND_FLOOR,
    "nearest-away": ROUND_HALF_UP,
}

_EXACT = Context(prec=2000)


@dataclass(frozen=True)
class FloatFormat:
    precision: int  # significand bits, the hidden one included
    emax: int
    bits: int

    @property
    def emin(self):
        return 1 - self.emax

    @property
    def mantissa_bits(self):
        return self.precision - 1

    @property
    def exponent_bits(self):
        return self.bits - self.precision

    @property
    def largest(self) -> Fraction:
        return Fraction(2**self.precision - 1) * Fraction(2) ** (self.emax - self.precision + 1)

    @property
    def uint(self):
        return {16: np.uint16, 32: np.uint32, 64: np.uint64}[self.bits]


FORMATS = {
    "float16": FloatFormat(11, 15, 16),
    "float32": FloatFormat(24, 127, 32),
    "float64": FloatFormat(53, 1023, 64),
}


def is_float(dtype):
    return dtype in FORMATS


def int_range(dtype):
    info = np.iinfo(dtype)
    return int(info.min), int(info.max)


def bits_of(dtype):
    return np.dtype(dtype).itemsize * 8


# ---- float formats, by bit pattern -------------------------------------------------------------


@dataclass(frozen=True)
class FloatValue:
    """A float element: an exact finite value with its sign, an infinity, or a NaN."""

    kind: str  # "finite", "inf", "nan"
    negative: bool
    value: Fraction = Fraction(0)  # magnitude, for finite values
    payload: int = 0  # the fraction bits of a NaN

    @property
    def signed(self) -> Fraction:
        return -self.value if self.negative else self.value


def decode(bits: int, fmt: FloatFormat) -> FloatValue:
    m = fmt.mantissa_bits
    sign = bool(bits >> (fmt.bits - 1))
    exponent = (bits >> m) & ((1 << fmt.exponent_bits) - 1)
    fraction = bits & ((1 << m) - 1)
    if exponent == (1 << fmt.exponent_bits) - 1:
        if fraction:
            return FloatValue("nan", sign, payload=fraction)
        return FloatValue("inf", sign)
    if exponent == 0:
        magnitude = Fraction(fraction) * Fraction(2) ** (fmt.emin - m)
    else:
        magnitude = Fraction((1 << m) | fraction) * Fraction(2) ** (exponent - fmt.emax - m)
    return FloatValue("finite", sign, magnitude)


def encode_finite(negative: bool, magnitude: Fraction, fmt: FloatFormat) -> int:
    """The pattern of an exactly representable magnitude (zero, subnormal or normal)."""
    m = fmt.mantissa_bits
    sign = (1 << (fmt.bits - 1)) if negative else 0
    if magnitude == 0:
        return sign
    exponent = floor_log2(magnitude)
    if exponent < fmt.emin:
        fraction = magnitude / Fraction(2) ** (fmt.emin - m)
        assert fraction.denominator == 1
        return sign | int(fraction)
    significand = magnitude / Fraction(2) ** (exponent - m)
    assert significand.denominator == 1 and (1 << m) <= significand < (2 << m)
    return sign | ((exponent + fmt.emax) << m) | (int(significand) - (1 << m))


def infinity_bits(negative: bool, fmt: FloatFormat) -> int:
    sign = (1 << (fmt.bits - 1)) if negative else 0
    return sign | (((1 << fmt.exponent_bits) - 1) << fmt.mantissa_bits)


def floor_log2(x: Fraction) -> int:
    """The e with 2**e <= x < 2**(e+1), for x > 0."""
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    elif Fraction(2) ** (e + 1) <= x:
        e += 1
    return e


def round_fraction_to_int(q: Fraction, negative: bool, mode: str) -> int:
    """Rounds the magnitude q under the mode applied to the signed value."""
    floor = q.numerator // q.denominator
    rest = q - floor
    if rest == 0:
        return floor
    if mode == "towards-zero":
        return floor
    if mode == "towards-positive":
        return floor if negative else floor + 1
    if mode == "towards-negative":
        return floor + 1 if negative else floor
    if rest > Fraction(1, 2):
        return floor + 1
    if rest < Fraction(1, 2):
        return floor
    if mode == "nearest-away":
        return floor + 1
    return floor if floor % 2 == 0 else floor + 1


def round_to_format(negative: bool, magnitude: Fraction, fmt: FloatFormat, mode: str) -> int:
    """The pattern of the signed value rounded to the format under the mode (IEEE 754 rules,
    overflow included)."""
    if magnitude == 0:
        return encode_finite(negative, Fraction(0), fmt)
    exponent = max(floor_log2(magnitude), fmt.emin)
    quantum = Fraction(2) ** (exponent - fmt.mantissa_bits)
    rounded = round_fraction_to_int(magnitude / quantum, negative, mode) * quantum
    if rounded > fmt.largest:
        overflow_to_infinity = mode in ("nearest-even", "nearest-away") or (
            mode == "towards-positive" and not negative) or (mode == "towards-negative" and negative)
        if overflow_to_infinity:
            return infinity_bits(negative, fmt)
        rounded = fmt.largest
    return encode_finite(negative, rounded, fmt)


def convert_nan(value: FloatValue, source: FloatFormat, target: FloatFormat) -> int:
    """A NaN in another format: same sign, leading payload bits, quiet bit set."""
    shift = source.mantissa_bits - target.mantissa_bits
    payload = value.payload >> shift if shift >= 0 else value.payload << -shift
    quiet = 1 << (target.mantissa_bits - 1)
    sign = (1 << (target.bits - 1)) if value.negative else 0
    return sign | (((1 << target.exponent_bits) - 1) << target.mantissa_bits) | payload | quiet


# ---- messages ----------------------------------------------------------------------------------


def display(x) -> str:
    """A number as the module writes it: shortest round-trip digits, never in exponent form."""
    x = float(x)
    if math.isnan(x):
        return "NaN"
    if math.isinf(x):
        return "-inf" if x < 0 else "inf"
    return format(Decimal(repr(x)).normalize(), "f")


def out_of_range_message(value, low, high) -> str:
    return (f"Value {display(value)} out of range [{display(low)}, {display(high)}]. "
            "Set out_of_range='clamp' or out_of_range='wrap' to handle this.")


def non_finite_message(value) -> str:
    return f"Cannot cast {display(value)} to integer type without scalar_map"


# ---- pair kinds --------------------------------------------------------------------------------


def int_holds_all(source, target):
    smin, smax = int_range(source)
    tmin, tmax = int_range(target)
    return tmin <= smin and smax <= tmax


def pair_kind(source, target):
    """'none', 'out-of-range', 'rounding' or 'both': which modes the pair receives."""
    if not is_float(source) and not is_float(target):
        return "none" if int_holds_all(source, target) else "out-of-range"
    if not is_float(source):
        if target == "float16":
            return "both"  # the one integer -> float target that can overflow
        if (target == "float32" and bits_of(source) >= 32) or (target == "float64" and bits_of(source) == 64):
            return "rounding"
        return "none"
    if is_float(target) and source == target and source != "float16":
        return "none"
    return "both"


def effective_modes(source, target, rounding, out_of_range):
    kind = pair_kind(source, target)
    return ("nearest-even" if kind in ("none", "out-of-range") else rounding,
            out_of_range if kind in ("out-of-range", "both") else None)


# ---- outcomes ----------------------------------------------------------------------------------


@dataclass(frozen=True)
class Stored:
    bits: int  # the target element's pattern (integers: their two's complement)


@dataclass(frozen=True)
class Failed:
    message: str


def int_pattern(value: int, dtype) -> int:
    return value % (1 << bits_of(dtype))


def int_to_int(x: int, source, target, out_of_range):
    tmin, tmax = int_range(target)
    if tmin <= x <= tmax:
        return Stored(int_pattern(x, target))
    if out_of_range == "clamp":
        return Stored(int_pattern(tmin if x < tmin else tmax, target))
    if out_of_range == "wrap":
        return Stored(int_pattern(x, target))
    smin, smax = int_range(source)
    return Failed(out_of_range_message(float(x), float(max(smin, tmin)), float(min(smax, tmax))))


def float_to_int(value: FloatValue, target, rounding, out_of_range):
    tmin, tmax = int_range(target)
    if value.kind == "nan":
        return Failed(non_finite_message(math.nan))
    if value.kind == "inf":
        if out_of_range == "clamp":
            return Stored(int_pattern(tmin if value.negative else tmax, target))
        if out_of_range == "wrap":
            return Failed(non_finite_message(-math.inf if value.negative else math.inf))
        return Failed(out_of_range_message(-math.inf if value.negative else math.inf, tmin, tmax))
    exact = _EXACT.divide(Decimal(value.signed.numerator), Decimal(value.signed.denominator))
    r = int(exact.quantize(Decimal(1), rounding=DECIMAL_ROUNDING[rounding], context=_EXACT))
    if tmin <= r <= tmax:
        return Stored(int_pattern(r, target))
    if out_of_range == "clamp":
        return Stored(int_pattern(tmin if r < tmin else tmax, target))
    if out_of_range == "wrap":
        return Stored(int_pattern(r, target))
    return Failed(out_of_range_message(float(r), float(tmin), float(tmax)))


def rounded_float(negative: bool, magnitude: Fraction, target, rounding, out_of_range):
    """A finite value rounded into a float format: an infinite result is out of range unless
    clamped (the value shown is the source value, the bounds the format's largest finite)."""
    fmt = FORMATS[target]
    result = round_to_format(negative, magnitude, fmt, rounding)
    if result == infinity_bits(negative, fmt) and out_of_range != "clamp":
        bound = float(fmt.largest)
        return Failed(out_of_range_message(float(-magnitude if negative else magnitude), -bound, bound))
    return Stored(result)


def int_to_float(x: int, target, rounding, out_of_range):
    return rounded_float(x < 0, Fraction(abs(x)), target, rounding, out_of_range)


def float_to_float(bits: int, source, target, rounding, out_of_range):
    sfmt, tfmt = FORMATS[source], FORMATS[target]
    if source == target:
        return Stored(bits)
    value = decode(bits, sfmt)
    if value.kind == "nan":
        return Stored(convert_nan(value, sfmt, tfmt))
    if value.kind == "inf":
        return Stored(infinity_bits(value.negative, tfmt))
    return rounded_float(value.negative, value.value, target, rounding, out_of_range)


def signed_float(value: FloatValue) -> float:
    if value.kind == "inf":
        return -math.inf if value.negative else math.inf
    return float(value.signed) if value.value or not value.negative else -0.0


def source_elements(array: np.ndarray):
    """(exact value, bit pattern) per element of a source array, in flat order."""
    dtype = array.dtype.name
    flat = array.reshape(-1)
    if is_float(dtype):
        fmt = FORMATS[dtype]
        return [decode(int(b), fmt) for b in flat.view(fmt.uint)], [int(b) for b in flat.view(fmt.uint)]
    return [int(v) for v in flat], [int(v) for v in flat]


def element_outcomes(array: np.ndarray, target, rounding, out_of_range):
    """The outcome of each element alone, as the pair's scalar rules give it."""
    source = array.dtype.name
    rounding, out_of_range = effective_modes(source, target, rounding, out_of_range)
    values, patterns = source_elements(array)
    if not is_float(source) and not is_float(target):
        return [int_to_int(x, source, target, out_of_range) for x in values]
    if not is_float(source):
        return [int_to_float(x, target, rounding, out_of_range) for x in values]
    if not is_float(target):
        return [float_to_int(v, target, rounding, out_of_range) for v in values]
    return [float_to_float(b, source, target, rounding, out_of_range) for b in patterns]


def uses_checked_int32_blocks(source, target, rounding, out_of_range):
    """float64 -> int32 without an out-of-range mode converts pairs of elements at a time: a NaN
    in a pair is reported before an earlier out-of-range element, and an out-of-range element is
    reported with its value before rounding."""
    return (source, target) == ("float64", "int32") and out_of_range is None and (
        rounding != "nearest-away")


def call_outcome(array: np.ndarray, target, rounding, out_of_range):
    """What cast_array(array, ...) gives without a scalar map: the list of stored patterns, or the
    message of the first failure."""
    outcomes = element_outcomes(array, target, rounding, out_of_range)
    failures = [i for i, o in enumerate(outcomes) if isinstance(o, Failed)]
    if not failures:
        return [o.bits for o in outcomes]
    if uses_checked_int32_blocks(array.dtype.name, target, rounding, out_of_range):
        values, _ = source_elements(array)
        first = failures[0]
        block = range(first - first % 2, min(first - first % 2 + 2, len(outcomes)))
        for i in block:
            if values[i].kind == "nan":
                return Failed(non_finite_message(math.nan))
        return Failed(out_of_range_message(signed_float(values[first]), -2**31, 2**31 - 1))
    return outcomes[failures[0]]


def result_patterns(result: np.ndarray):
    flat = result.reshape(-1)
    if is_float(result.dtype.name):
        return [int(b) for b in flat.view(FORMATS[result.dtype.name].uint)]
    return [int_pattern(int(v), result.dtype.name) for v in flat]
