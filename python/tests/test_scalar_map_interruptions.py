"""Exceptions raised by the caller's code while the scalar map is parsed: where the parser puts a
message of its own in place of an ordinary error, an interruption (KeyboardInterrupt, SystemExit,
any exception that is not an Exception) and MemoryError reach the caller unchanged."""

import signal
import threading
import time

import numpy as np
import pytest

from _morlit import cast_array, cast_array_into
from helpers import NEAREST


class Interruption(BaseException):
    pass


PASSING = [KeyboardInterrupt, SystemExit, MemoryError, Interruption]


class Raising:
    """Raises the given exception from every conversion, length and iteration hook."""

    def __init__(self, exception):
        self.exception = exception

    def _raise(self, *args):
        raise self.exception("from the caller's code")

    __index__ = __float__ = __len__ = __iter__ = _raise

    def __repr__(self):
        return "Raising()"


class Unconvertible:
    """A key no dtype accepts, whose repr raises the given exception."""

    def __init__(self, exception):
        self.exception = exception

    def __repr__(self):
        raise self.exception("from repr")


class UnconvertibleUnprintable:
    """A key no dtype accepts, whose repr and str both raise the given exception."""

    def __init__(self, exception):
        self.exception = exception

    def __repr__(self):
        raise ValueError("repr")

    def __str__(self):
        raise self.exception("from str")


class ReprText(str):
    def __str__(self):
        raise self.exception("from the repr text's str")


class UnprintableRepr:
    """A key no dtype accepts, whose repr is a str subclass whose own str raises."""

    def __init__(self, exception):
        self.exception = exception

    def __repr__(self):
        text = ReprText("shown")
        text.exception = self.exception
        return text


class MappingWithClass:
    """An object whose isinstance test (through its __class__) raises."""

    def __init__(self, exception):
        self.exception = exception

    @property
    def __class__(self):
        raise self.exception("from __class__")

    def __iter__(self):
        return iter(())


class SizedMapping(dict):
    """A dict whose __len__ raises (the mapping form asks the length first)."""

    def __init__(self, exception):
        super().__init__({1: 2})
        self.exception = exception

    def __len__(self):
        raise self.exception("from __len__")


# Each site where the parser would otherwise give its own TypeError or ValueError, or report the
# exception as unraisable: (name, source dtype, target dtype, entries made from the exception).
SITES = {
    "key __index__": ("int32", "int8", lambda e: [(Raising(e), 1)]),
    "key __float__": ("float32", "int8", lambda e: [(Raising(e), 1)]),
    "value __index__": ("int16", "uint8", lambda e: {1: Raising(e)}),
    "value __float__": ("int16", "float16", lambda e: {1: Raising(e)}),
    "mapping __len__": ("int8", "int8", SizedMapping),
    "__iter__": ("uint16", "int8", Raising),
    "entry __len__": ("int64", "int8", lambda e: [Raising(e)]),
    "repr of a refused key": ("int32", "int8", lambda e: [(Unconvertible(e), 1)]),
    "str of a refused key": ("int32", "int8", lambda e: [(UnconvertibleUnprintable(e), 1)]),
    "str of the repr text": ("float64", "int8", lambda e: [(UnprintableRepr(e), 1)]),
    "isinstance test": ("int32", "int8", MappingWithClass),
}


def call_both(source, target, entries):
    arr = np.array([1, 2], dtype=source)
    yield lambda: cast_array(arr, target_dtype=target, scalar_map_entries=entries, **NEAREST)
    out = np.zeros(2, dtype=target)
    yield lambda: cast_array_into(arr, out, scalar_map_entries=entries, **NEAREST)


@pytest.mark.parametrize("exception", PASSING, ids=lambda e: e.__name__)
@pytest.mark.parametrize("site", SITES)
def test_interruptions_and_memory_errors_pass_through(site, exception):
    source, target, make = SITES[site]
    for call in call_both(source, target, make(exception)):
        with pytest.raises(BaseException) as caught:
            call()
        assert type(caught.value) is exception, (site, caught.value)


@pytest.mark.parametrize("site", ["key __index__", "value __float__", "mapping __len__", "__iter__",
                                  "entry __len__"])
def test_ordinary_errors_keep_the_parser_messages(site):
    source, target, make = SITES[site]
    for call in call_both(source, target, make(ArithmeticError)):
        with pytest.raises(Exception) as caught:
            call()
        assert type(caught.value) in (TypeError, ValueError), (site, caught.value)
        assert "from the caller's code" not in str(caught.value)


def test_ctrl_c_during_a_slow_conversion_reaches_the_caller():
    class Slow:
        def __index__(self):
            deadline = time.monotonic() + 10  # interrupted long before
            while time.monotonic() < deadline:
                time.sleep(0.002)
            return 1

    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    timer = threading.Timer(0.05, signal.raise_signal, (signal.SIGINT,))
    try:
        timer.start()
        started = time.monotonic()
        with pytest.raises(KeyboardInterrupt):
            cast_array(np.arange(3, dtype=np.int32), target_dtype="int32", scalar_map_entries={Slow(): 7},
                       **NEAREST)
        assert time.monotonic() - started < 5
    finally:
        timer.cancel()
        timer.join()
        signal.signal(signal.SIGINT, previous)
