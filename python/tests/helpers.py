"""What the test modules share besides the oracles (oracles.py) and the sample arrays
(samples.py): the common call argument, the NumPy major version, the wrong-dtype message, checks
of an exception's exact type, and scalar-map entries that run the caller's code."""

import numpy as np
import pytest

NEAREST = {"rounding_mode": "nearest-even"}
NUMPY_MAJOR = int(np.__version__.split(".")[0])
# The TypeError of an array whose dtype descriptor is not the one the pair expects.
WRONG_DESCRIPTOR = "'ndarray' object cannot be converted to 'PyArray<T, D>'"


def exact_exception(exception_type, call):
    """The exception that call raises, which must be exactly exception_type, not a subclass."""
    with pytest.raises(exception_type) as caught:
        call()
    assert type(caught.value) is exception_type
    return caught.value


def exact_message(exception_type, call):
    """The text of the exception that call raises, which must be exactly exception_type."""
    return str(exact_exception(exception_type, call))


class MutatingEntries:
    """Empty scalar-map entries whose iteration runs `action` first, as any Python code the
    parser calls could."""

    def __init__(self, action):
        self.action = action

    def __iter__(self):
        self.action()
        return iter(())
