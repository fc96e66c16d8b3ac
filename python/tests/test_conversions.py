"""Every (source, target) pair under every mode combination, against the exact oracle, and
against NumPy's astype where it defines the same result."""

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

import _morlit
from oracles import (
    DTYPES,
    FORMATS,
    INT_DTYPES,
    MODE_COMBINATIONS,
    OUT_OF_RANGE_MODES,
    PAIRS,
    ROUNDING_MODES,
    Failed,
    call_outcome,
    element_outcomes,
    int_range,
    is_float,
    pair_kind,
    result_patterns,
)
from samples import sample_array


def cast(arr, target, rounding="nearest-even", out_of_range=None):
    return _morlit.cast_array(arr, target_dtype=target, rounding_mode=rounding,
                              out_of_range_mode=out_of_range)


@pytest.mark.parametrize("source,target", PAIRS, ids=[f"{s}->{t}" for s, t in PAIRS])
def test_pair_against_exact_oracle(source, target):
    data = sample_array(source, seed=DTYPES.index(source) * 11 + DTYPES.index(target))
    for rounding, out_of_range in MODE_COMBINATIONS:
        outcomes = element_outcomes(data, target, rounding, out_of_range)
        convertible = [i for i, o in enumerate(outcomes) if not isinstance(o, Failed)]
        subset = data[convertible]
        result = cast(subset, target, rounding, out_of_range)
        assert result.dtype == np.dtype(target) and result.shape == subset.shape
        expected = [outcomes[i].bits for i in convertible]
        got = result_patterns(result)
        mismatches = [(subset[k], hex(got[k]), hex(expected[k]))
                      for k in range(len(expected)) if got[k] != expected[k]]
        assert not mismatches, (rounding, out_of_range, mismatches[:5])

        whole = call_outcome(data, target, rounding, out_of_range)
        if isinstance(whole, Failed):
            with pytest.raises(ValueError) as caught:
                cast(data, target, rounding, out_of_range)
            assert str(caught.value) == whole.message, (rounding, out_of_range)
            assert type(caught.value) is ValueError
        else:
            assert result_patterns(cast(data, target, rounding, out_of_range)) == whole


def _astype_cases():
    """Pairs and inputs where NumPy's astype computes the module's result under nearest-even."""
    for source in DTYPES:
        for target in DTYPES:
            kind = pair_kind(source, target)
            if not is_float(source) and not is_float(target):
                yield source, target, "in range"
                if np.dtype(source).itemsize == np.dtype(target).itemsize:
                    yield source, target, "wrap"
            elif not is_float(source) and target == "float16":
                yield source, target, "clamp"  # an overflow stores NumPy's infinity
            elif not is_float(source):
                yield source, target, "all"
            elif is_float(target) and (kind == "none" or np.dtype(target).itemsize
                                        >= np.dtype(source).itemsize):
                yield source, target, "all"
            elif (source, target) == ("float64", "float32"):
                yield source, target, "no overflow"


ASTYPE_CASES = list(_astype_cases())


@pytest.mark.parametrize("source,target,scope", ASTYPE_CASES,
                         ids=[f"{s}->{t}-{c}" for s, t, c in ASTYPE_CASES])
def test_agrees_with_numpy_astype(source, target, scope):
    data = sample_array(source, seed=7)
    if scope == "in range":
        low, high = int_range(target)
        data = np.array([v for v in data.tolist() if low <= v <= high], dtype=source)
    if scope == "no overflow":
        with np.errstate(over="ignore", invalid="ignore"):
            data = data[~(np.isinf(data.astype(target)) & np.isfinite(data))]
    out_of_range = scope if scope in ("wrap", "clamp") else None
    result = cast(data, target, "nearest-even", out_of_range)
    with np.errstate(over="ignore", invalid="ignore"):
        expected = data.astype(target)
    assert result.dtype == expected.dtype
    if is_float(target):
        got, want = result.view(FORMATS[target].uint), expected.view(FORMATS[target].uint)
        nan = np.isnan(expected)
        assert np.array_equal(got[~nan], want[~nan])
        assert np.array_equal(np.isnan(result), nan)
        assert np.array_equal(np.signbit(result[nan]), np.signbit(expected[nan]))
    else:
        assert np.array_equal(result, expected)


@pytest.mark.parametrize("source,target", PAIRS, ids=[f"{s}->{t}" for s, t in PAIRS])
def test_modes_a_pair_does_not_receive_change_nothing(source, target):
    data = sample_array(source, seed=3)
    kind = pair_kind(source, target)
    outcomes = element_outcomes(data, target, "nearest-even", "clamp")
    data = data[[i for i, o in enumerate(outcomes) if not isinstance(o, Failed)]]
    reference = cast(data, target, "nearest-even", "clamp").tobytes()
    if kind in ("none", "out-of-range"):
        for rounding in ROUNDING_MODES:
            assert cast(data, target, rounding, "clamp").tobytes() == reference
    if kind in ("none", "rounding"):
        for out_of_range in OUT_OF_RANGE_MODES:
            assert cast(data, target, "nearest-even", out_of_range).tobytes() == reference


@settings(max_examples=150, deadline=None)
@given(
    arr=hnp.arrays(np.float64, st.integers(0, 12),
                   elements=st.floats(allow_nan=True, allow_infinity=True, width=64)),
    target=st.sampled_from(INT_DTYPES + ["float16", "float32"]),
    rounding=st.sampled_from(ROUNDING_MODES),
    out_of_range=st.sampled_from(OUT_OF_RANGE_MODES),
)
def test_random_float64_arrays(arr, target, rounding, out_of_range):
    _check_call(arr, target, rounding, out_of_range)


@settings(max_examples=150, deadline=None)
@given(
    arr=hnp.arrays(np.int64, st.integers(0, 12), elements=st.integers(-2**63, 2**63 - 1)),
    target=st.sampled_from(DTYPES),
    rounding=st.sampled_from(ROUNDING_MODES),
    out_of_range=st.sampled_from(OUT_OF_RANGE_MODES),
)
def test_random_int64_arrays(arr, target, rounding, out_of_range):
    _check_call(arr, target, rounding, out_of_range)


@settings(max_examples=150, deadline=None)
@given(
    arr=hnp.arrays(np.float16, st.integers(0, 12), elements=st.floats(width=16)),
    target=st.sampled_from(DTYPES),
    rounding=st.sampled_from(ROUNDING_MODES),
    out_of_range=st.sampled_from(OUT_OF_RANGE_MODES),
)
def test_random_float16_arrays(arr, target, rounding, out_of_range):
    _check_call(arr, target, rounding, out_of_range)


def _check_call(arr, target, rounding, out_of_range):
    expected = call_outcome(arr, target, rounding, out_of_range)
    if isinstance(expected, Failed):
        with pytest.raises(ValueError) as caught:
            cast(arr, target, rounding, out_of_range)
        assert str(caught.value) == expected.message
    else:
        assert result_patterns(cast(arr, target, rounding, out_of_range)) == expected
