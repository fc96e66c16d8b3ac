"""The forms `scalar_map_entries` may take, their messages, and objects that fight back."""

import collections
import collections.abc
import gc
import operator
import sys
import types

import numpy as np
import pytest

import _morlit

SOURCE_ERROR = "scalar_map source value {}: expected a value convertible to source dtype {}"
TARGET_ERROR = "scalar_map target value {}: expected a value convertible to target dtype {}"
NOT_ITERABLE = "scalar_map_entries must be a dict or an iterable of (source, target) pairs"
NOT_A_PAIR = "Each scalar_map entry must be a (source, target) pair"
NO_LENGTH = "Failed to get length of scalar_map dict."

ARR = np.array([1, 2, 3, 4], dtype="int8")


def _cast_array(arr, entries, target="int16"):
    return _morlit.cast_array(arr, target_dtype=target, rounding_mode="nearest-even",
                              scalar_map_entries=entries)


def _cast_array_into(arr, entries, target="int16"):
    out = np.zeros(arr.shape, dtype=target)
    assert _morlit.cast_array_into(arr, out, rounding_mode="nearest-even",
                                   scalar_map_entries=entries) is None
    return out


@pytest.fixture(params=[_cast_array, _cast_array_into], ids=["cast_array", "cast_array_into"])
def convert(request):
    return request.param


class DictSubclass(dict):
    pass


class ItemsOverridingDict(dict):
    def items(self):
        return [(3, 33)]


class PlainMapping(collections.abc.Mapping):
    """A Mapping whose items(), length and contents are given outright."""

    def __init__(self, items, length=None):
        self._items = items
        self._length = len(items) if length is None else length

    def __getitem__(self, key):
        return dict(self._items)[key]

    def __iter__(self):
        return iter(dict(self._items))

    def __len__(self):
        return self._length

    def items(self):
        return self._items


class Registered:
    """Not derived from Mapping; registered with it below."""

    def __len__(self):
        return 1

    def items(self):
        return [(2, 22)]


collections.abc.Mapping.register(Registered)


class RegisteredWithoutLength:
    def items(self):
        return [(2, 22)]


collections.abc.Mapping.register(RegisteredWithoutLength)


class RegisteredWithoutItems:
    def __len__(self):
        return 1


collections.abc.Mapping.register(RegisteredWithoutItems)


class RaisingLength(PlainMapping):
    def __len__(self):
        raise RuntimeError("no length")


class Sequence2:
    """A list-like entry: length 2, items by int index."""

    def __init__(self, key, value):
        self.items = [key, value]
        self.reads = []

    def __len__(self):
        return 2

    def __getitem__(self, index):
        self.reads.append(index)
        return self.items[index]


def pairs(*items):
    return list(items)


ACCEPTED = [
    ("dict", lambda: {1: 10, 3: 30}, [10, 2, 30, 4]),
    ("dict in insertion order", lambda: {3: 30, 1: 10}, [10, 2, 30, 4]),
    ("dict subclass", lambda: DictSubclass({1: 10}), [10, 2, 3, 4]),
    ("dict subclass overriding items", lambda: ItemsOverridingDict({1: 10}), [1, 2, 33, 4]),
    ("OrderedDict", lambda: collections.OrderedDict([(2, 20)]), [1, 20, 3, 4]),
    ("UserDict", lambda: collections.UserDict({2: 20}), [1, 20, 3, 4]),
    ("MappingProxyType", lambda: types.MappingProxyType({4: 40}), [1, 2, 3, 40]),
    ("Mapping subclass", lambda: PlainMapping([(1, 10), (1, 11)]), [10, 2, 3, 4]),
    ("registered Mapping", Registered, [1, 22, 3, 4]),
    ("list of tuples", lambda: [(1, 10), (2, 20)], [10, 20, 3, 4]),
    ("list of lists", lambda: [[1, 10], [2, 20]], [10, 20, 3, 4]),
    ("tuple of pairs", lambda: ((3, 30),), [1, 2, 30, 4]),
    ("zip", lambda: zip([1, 2], [10, 20]), [10, 20, 3, 4]),
    ("dict items view", lambda: {1: 10}.items(), [10, 2, 3, 4]),
    ("generator", lambda: ((k, 10 * k) for k in (1, 2)), [10, 20, 3, 4]),
    ("two-column array", lambda: np.array([[1, 10], [4, 40]]), [10, 2, 3, 40]),
    ("two-element array rows", lambda: [np.array([2, 20], dtype=np.uint8)], [1, 20, 3, 4]),
    ("range entry", lambda: [range(1, 3)], [2, 2, 3, 4]),
    ("bytes entry", lambda: [b"\x01\x02"], [2, 2, 3, 4]),
    ("dict entry with keys 0 and 1", lambda: [{1: 9, 0: 1}], [9, 2, 3, 4]),
    ("list-like entry", lambda: [Sequence2(3, 7)], [1, 2, 7, 4]),
    ("True as key 1", lambda: [(True, 5), (1, 6)], [5, 2, 3, 4]),
    ("duplicates kept, first wins", lambda: [(1, 10), (1, 20), (1, 10)], [10, 2, 3, 4]),
    ("empty dict", lambda: {}, [1, 2, 3, 4]),
    ("empty list", lambda: [], [1, 2, 3, 4]),
    ("empty tuple", lambda: (), [1, 2, 3, 4]),
    ("empty str", lambda: "", [1, 2, 3, 4]),
    ("exhausted iterator", lambda: iter([]), [1, 2, 3, 4]),
    ("lying length 0", lambda: PlainMapping([(1, 10), (2, 20), (3, 30)], 0), [10, 20, 30, 4]),
    ("lying length 100", lambda: PlainMapping([(1, 10)], 100), [10, 2, 3, 4]),
    ("lying length 10**12", lambda: PlainMapping([(1, 10)], 10**12), [10, 2, 3, 4]),
    ("lying length maxsize", lambda: PlainMapping([(1, 10)], sys.maxsize), [10, 2, 3, 4]),
]


@pytest.mark.parametrize("make_entries,expected", [a[1:] for a in ACCEPTED],
                         ids=[a[0] for a in ACCEPTED])
def test_accepted_forms(convert, make_entries, expected):
    out = convert(ARR, make_entries())
    assert out.dtype == np.int16
    assert out.tolist() == expected


def test_dict_and_its_items_give_the_same_map(convert):
    entries = {4: -1, 1: 100, 3: 7}
    assert convert(ARR, entries).tolist() == convert(ARR, list(entries.items())).tolist()


class RaisingIterator:
    def __init__(self, good, error):
        self.good = list(good)
        self.error = error
        self.pulled = 0

    def __iter__(self):
        return self

    def __next__(self):
        self.pulled += 1
        if self.good:
            return self.good.pop(0)
        raise self.error


REFUSED = [
    ("int", lambda: 5, TypeError, NOT_ITERABLE),
    ("float", lambda: 1.5, TypeError, NOT_ITERABLE),
    ("plain object", lambda: object(), TypeError, NOT_ITERABLE),
    ("str", lambda: "ab", ValueError, NOT_A_PAIR),
    ("set of ints", lambda: {1, 2}, ValueError, NOT_A_PAIR),
    ("3-tuple entry", lambda: [(1, 2, 3)], ValueError, NOT_A_PAIR),
    ("1-tuple entry", lambda: [(1,)], ValueError, NOT_A_PAIR),
    ("int entry", lambda: [5], ValueError, NOT_A_PAIR),
    ("iterator entry", lambda: [iter((1, 2))], ValueError, NOT_A_PAIR),
    ("generator entry", lambda: [(x for x in (1, 2))], ValueError, NOT_A_PAIR),
    ("str entry", lambda: ["ab"], TypeError, SOURCE_ERROR.format("'a'", "int8")),
    ("str entry of digits", lambda: ["12"], TypeError, SOURCE_ERROR.format("'1'", "int8")),
    ("float key", lambda: {3.0: 1}, TypeError, SOURCE_ERROR.format("3.0", "int8")),
    ("key out of range", lambda: {128: 0}, TypeError, SOURCE_ERROR.format("128", "int8")),
    ("value out of range", lambda: {1: 2**15}, TypeError, TARGET_ERROR.format("32768", "int16")),
    ("both out of range", lambda: {128: 2**15}, TypeError, SOURCE_ERROR.format("128", "int8")),
    ("first failing item decides", lambda: {1: "x", "y": 2}, TypeError,
     TARGET_ERROR.format("'x'", "int16")),
    ("key converted first", lambda: {"a": "b"}, TypeError, SOURCE_ERROR.format("'a'", "int8")),
    ("iterable key first", lambda: [("a", "b")], TypeError, SOURCE_ERROR.format("'a'", "int8")),
    ("iterable value", lambda: [(1, "b")], TypeError, TARGET_ERROR.format("'b'", "int16")),
    ("earlier shape error wins", lambda: [(1, 2, 3), ("a", 1)], ValueError, NOT_A_PAIR),
    ("earlier value error wins", lambda: [(1, None), [1, 2, 3]], TypeError,
     TARGET_ERROR.format("None", "int16")),
    ("items yielding lists", lambda: PlainMapping([[1, 2]]), TypeError,
     "'list' object cannot be converted to 'PyTuple'"),
    ("items yielding 3-tuples", lambda: PlainMapping([(1, 2, 3)]), ValueError,
     "expected tuple of length 2, but got tuple of length 3"),
    ("items yielding 1-tuples", lambda: PlainMapping([(1,)]), ValueError,
     "expected tuple of length 2, but got tuple of length 1"),
    ("items yielding a nested class", lambda: PlainMapping([Sequence2(1, 2)]), TypeError,
     "'Sequence2' object cannot be converted to 'PyTuple'"),
    ("length raising", lambda: RaisingLength([(1, 2)]), TypeError, NO_LENGTH),
    ("registered without length", RegisteredWithoutLength, TypeError, NO_LENGTH),
]


@pytest.mark.parametrize("make_entries,error,message", [r[1:] for r in REFUSED],
                         ids=[r[0] for r in REFUSED])
def test_refused_forms(convert, make_entries, error, message):
    with pytest.raises(error) as info:
        convert(ARR, make_entries())
    assert type(info.value) is error
    assert str(info.value) == message
    # The module's own messages chain nothing.
    assert info.value.__cause__ is None
    assert info.value.__context__ is None


def python_error_of(action):
    try:
        action()
    except Exception as error:  # noqa: BLE001 - the test compares whatever Python raises
        return error
    raise AssertionError("expected an error")


class Marker(Exception):
    pass


class FailingSecondItem(Sequence2):
    def __getitem__(self, index):
        if index == 1:
            raise Marker("no item 1")
        return super().__getitem__(index)


PASSED_THROUGH = [
    ("set entry", lambda: [{1, 2}], lambda: operator.getitem({1, 2}, 0)),
    ("dict entry without key 0", lambda: [{3: 1, 1: 2}], lambda: {3: 1, 1: 2}[0]),
    ("registered without items", RegisteredWithoutItems, lambda: RegisteredWithoutItems().items),
    ("items not iterable", lambda: PlainMapping(5, 1), None),
]


@pytest.mark.parametrize("make_entries,reference", [p[1:] for p in PASSED_THROUGH],
                         ids=[p[0] for p in PASSED_THROUGH])
def test_interpreter_errors_pass_through(convert, make_entries, reference):
    with pytest.raises(Exception) as info:
        convert(ARR, make_entries())
    assert type(info.value) is not Exception
    assert str(info.value) not in (NOT_ITERABLE, NOT_A_PAIR, NO_LENGTH)
    if reference is not None:
        expected = python_error_of(reference)
        assert type(info.value) is type(expected)
        assert str(info.value) == str(expected)
    else:
        assert type(info.value) is TypeError


def test_iterator_error_is_the_same_object_and_stops_the_parse(convert):
    error = Marker("third step")
    iterator = RaisingIterator([(1, 10), (2, 20)], error)
    with pytest.raises(Marker) as info:
        convert(ARR, iterator)
    assert info.value is error
    assert iterator.pulled == 3


def test_item_error_passes_unchanged_after_the_key_converted(convert):
    entry = FailingSecondItem(1, 2)
    with pytest.raises(Marker, match="^no item 1$"):
        convert(ARR, [entry])
    assert entry.reads == [0]


def test_failed_key_means_the_value_is_never_read(convert):
    entry = FailingSecondItem("bad key", 2)
    with pytest.raises(TypeError) as info:
        convert(ARR, [entry])
    assert str(info.value) == SOURCE_ERROR.format("'bad key'", "int8")
    assert entry.reads == [0]


def test_entries_after_the_first_failure_are_not_fetched(convert):
    iterator = RaisingIterator([(1, 10), ("x", 1), (2, 20)], Marker("unreached"))
    with pytest.raises(TypeError):
        convert(ARR, iterator)
    assert iterator.pulled == 2


class RaisingInstanceCheck(type):
    def __instancecheck__(cls, instance):
        raise Marker("isinstance refused")


class RaisingClassAttribute:
    """isinstance() against an ABC reads __class__, which raises here."""

    @property
    def __class__(self):
        raise Marker("no class")

    def __iter__(self):
        return iter([(1, 10)])


def test_failed_mapping_test_is_unraisable_then_iterable(convert, monkeypatch):
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", seen.append)
    entries = RaisingClassAttribute()
    out = convert(ARR, entries)
    assert out.tolist() == [10, 2, 3, 4]
    assert len(seen) == 1
    assert type(seen[0].exc_value) is Marker
    assert seen[0].object is entries


# --- the value errors' display of the object -------------------------------------------------

class Shown:
    """A key whose repr and str are chosen by the test; never converts to an integer."""

    def __init__(self, repr_result=None, str_result=None):
        self.repr_result = repr_result
        self.str_result = str_result

    def __repr__(self):
        if isinstance(self.repr_result, BaseException):
            # A fresh exception each time: a reused one keeps its traceback's frames alive.
            raise type(self.repr_result)(*self.repr_result.args)
        return self.repr_result

    def __str__(self):
        if self.str_result is None:
            return object.__str__(self)  # falls back on __repr__, as the default does
        if isinstance(self.str_result, BaseException):
            raise type(self.str_result)(*self.str_result.args)
        return self.str_result


class OtherText(str):
    def __str__(self):
        return "other text"


class UnprintableText(str):
    def __str__(self):
        raise Marker("unprintable")


DISPLAYS = [
    ("repr", Shown("<key>"), "<key>"),
    ("empty repr", Shown(""), ""),
    ("braces kept", Shown("{}{0}"), "{}{0}"),
    ("repr raising, str used", Shown(ValueError("no repr"), "from str"), "from str"),
    ("repr not a str, str used", Shown(42, "from str"), "from str"),
    ("str subclass shown by its str", Shown(OtherText("x")), "other text"),
    ("lone surrogate", Shown("a\ud800b"), "a\ufffd\ufffd\ufffdb"),
    ("long repr", Shown("x" * 1_000_000), "x" * 1_000_000),
    ("non-ascii", Shown("\u00e9\u4e2d\U0001f600"), "\u00e9\u4e2d\U0001f600"),
]


@pytest.mark.parametrize("key,shown", [d[1:] for d in DISPLAYS], ids=[d[0] for d in DISPLAYS])
def test_value_error_shows_the_object(convert, key, shown):
    for entries, side, name in (({key: 1}, SOURCE_ERROR, "int8"), ([(1, key)], TARGET_ERROR,
                                                                   "int16")):
        with pytest.raises(TypeError) as info:
            convert(ARR, entries)
        assert str(info.value) == side.format(shown, name)
        assert info.value.args == (side.format(shown, name),)
        assert info.value.__cause__ is None
        assert info.value.__context__ is None


def test_value_error_for_an_unprintable_shown_text(convert, monkeypatch):
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", seen.append)
    with pytest.raises(TypeError) as info:
        convert(ARR, {Shown(UnprintableText("x")): 1})
    assert str(info.value) == SOURCE_ERROR.format("<unprintable UnprintableText object>", "int8")
    assert len(seen) == 1 and type(seen[0].exc_value) is Marker


def test_value_error_keeps_the_callers_context(convert):
    try:
        raise KeyError("handled by the caller")
    except KeyError as handled:
        with pytest.raises(TypeError) as info:
            convert(ARR, {"k": 1})
        assert info.value.__context__ is handled


def internal_fault_type():
    """The module's internal-fault exception, obtained by provoking a fault."""
    try:
        _morlit.cast_array(ARR, target_dtype="int16", rounding_mode="nearest-even",
                           scalar_map_entries={Shown(ValueError("no repr")): 1})
    except BaseException as fault:  # noqa: BLE001
        return type(fault)
    raise AssertionError("no internal fault")


def test_unshowable_object_is_an_internal_fault(convert):
    fault_type = internal_fault_type()
    assert fault_type.__name__ == "PanicException"
    assert fault_type.__module__ == "pyo3_runtime"
    assert not issubclass(fault_type, Exception) and issubclass(fault_type, BaseException)
    with pytest.raises(fault_type) as info:
        convert(ARR, [(1, Shown(ValueError("no repr")))])
    assert "ValueError" in str(info.value)


def test_int_too_long_to_show_is_an_internal_fault():
    fault_type = internal_fault_type()
    if not hasattr(sys, "set_int_max_str_digits"):
        pytest.skip("no limit on int digits")
    arr = np.array([1.0], dtype="float32")
    with pytest.raises(fault_type):
        _morlit.cast_array(arr, target_dtype="float32", rounding_mode="nearest-even",
                           scalar_map_entries={10**5000: 1.0})


class IndexRaising:
    def __init__(self, error):
        self.error = error

    def __index__(self):
        raise self.error

    def __len__(self):
        raise self.error

    def __iter__(self):
        raise self.error

    def __repr__(self):
        return "IndexRaising()"


class FaultingLength(PlainMapping):
    def __init__(self, fault):
        super().__init__([(1, 2)])
        self.fault = fault

    def __len__(self):
        raise self.fault


class FaultingClassAttribute:
    def __init__(self, fault):
        self.fault = fault

    @property
    def __class__(self):
        raise self.fault


def test_internal_fault_from_callers_code_resumes(convert):
    """A fault raised inside the caller's code is never turned into an ordinary error."""
    fault_type = internal_fault_type()
    fault = fault_type("nested fault")
    cases = [
        {IndexRaising(fault): 1},  # key conversion
        [(1, IndexRaising(fault))],  # value conversion
        RaisingIterator([], fault),  # next()
        [IndexRaising(fault)],  # len() of an entry
        IndexRaising(fault),  # iter() of the entries
        FaultingLength(fault),  # len() of a mapping
        FaultingClassAttribute(fault),  # the mapping test
    ]
    for entries in cases:
        with pytest.raises(fault_type) as info:
            convert(ARR, entries)
        assert str(info.value) == "nested fault"
        assert type(info.value) is fault_type


# --- hostile containers ----------------------------------------------------------------------

class MutatingKey:
    """Changes the mapping's own items list when converted."""

    def __init__(self, items, action):
        self.items = items
        self.action = action

    def __index__(self):
        self.action(self.items)
        return 1


def test_items_list_shrinking_during_the_walk(convert):
    items = []
    items.extend([(MutatingKey(items, lambda lst: [lst.pop(), lst.pop()]), 10), (2, 20),
                  (3, 30), (4, 40)])
    # Two items removed from the end while item 0 converts: the walk ends after item 1.
    assert convert(ARR, PlainMapping(items, 4)).tolist() == [10, 20, 3, 4]


def test_items_list_growing_during_the_walk(convert):
    items = []
    items.extend([(MutatingKey(items, lambda lst: lst.append((3, 30))), 10), (2, 20)])
    # Items appended after the walk began are not visited.
    assert convert(ARR, PlainMapping(items, 2)).tolist() == [10, 20, 3, 4]


def test_items_list_cleared_during_the_walk(convert):
    # The item being converted loses its last reference outside the parser.
    items = []
    items.extend([(MutatingKey(items, list.clear), unique_int(300)), (2, 20)])
    assert convert(ARR, PlainMapping(items, 2)).tolist() == [300, 2, 3, 4]


class DroppingEntry:
    """A list-like entry whose key conversion drops the entry's own references."""

    def __init__(self, container):
        self.container = container

    def __len__(self):
        return 2

    def __getitem__(self, index):
        return DroppingKey(self.container) if index == 0 else 5


class DroppingKey:
    def __init__(self, container):
        self.container = container

    def __index__(self):
        self.container.clear()
        gc.collect()
        return 3


def test_entry_dropped_by_the_caller_during_conversion(convert):
    container = []
    container.append(DroppingEntry(container))
    assert convert(ARR, container).tolist() == [1, 2, 5, 4]


class ItemsMutatingDict(dict):
    """A dict subclass whose items() empties the dict and hands back fresh tuples."""

    def items(self):
        snapshot = [(k, v) for k, v in dict.items(self)]
        self.clear()
        return snapshot


def test_items_that_mutate_the_mapping(convert):
    entries = ItemsMutatingDict({1: 10, 2: 20})
    assert convert(ARR, entries).tolist() == [10, 20, 3, 4]
    assert entries == {}


# --- reference counts ------------------------------------------------------------------------

def refcounts(objects):
    gc.collect()  # tracebacks of caught errors hold frames, and frames hold arguments
    return [sys.getrefcount(o) for o in objects]


class RaisingIterable:
    """Each iteration yields the pairs, then raises."""

    def __init__(self, pairs, error):
        self.pairs = pairs
        self.error = error

    def __iter__(self):
        yield from self.pairs
        raise type(self.error)(*self.error.args)


class UniqueIndex:
    """A key object of its own, so its reference count is the parser's business alone."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


def unique_int(value):
    # Built at run time so the int is not a cached small int or a shared constant.
    return int(str(value))


REFCOUNT_CASES = [
    ("dict success", lambda k, v: {k: v}, None),
    ("list success", lambda k, v: [(k, v)], None),
    ("list-of-lists success", lambda k, v: [[k, v]], None),
    ("key error", lambda k, v: {k: v, 999: v}, TypeError),
    ("value error", lambda k, v: [(k, v), (k, "bad")], TypeError),
    ("shape error", lambda k, v: [(k, v), (k, v, v)], ValueError),
    ("tuple length error", lambda k, v: PlainMapping([(k, v), (k, v, v)]), ValueError),
    ("not a tuple", lambda k, v: PlainMapping([(k, v), [k, v]]), TypeError),
    ("item error", lambda k, v: [(k, v), FailingSecondItem(k, v)], Marker),
    ("iterator error", lambda k, v: RaisingIterable([(k, v)], Marker("x")), Marker),
]


@pytest.mark.parametrize("make_entries,error", [r[1:] for r in REFCOUNT_CASES],
                         ids=[r[0] for r in REFCOUNT_CASES])
def test_reference_counts_unchanged(convert, make_entries, error):
    key, value = UniqueIndex(2), unique_int(300)
    entries = make_entries(key, value)
    members = [key, value, entries]
    if isinstance(entries, list):
        members += entries
    if isinstance(entries, RaisingIterable):
        members += entries.pairs
    for _ in range(2):  # the first call may fill process-wide caches
        before = refcounts(members)
        if error is None:
            assert convert(ARR, entries)[1] == 300
        else:
            with pytest.raises(error):
                convert(ARR, entries)
        assert refcounts(members) == before


def test_reference_counts_after_value_error_display(convert):
    key = Shown(ValueError("no repr"), "shown by str")
    entries = {key: 1}
    convert_error = None
    for _ in range(2):
        before = refcounts([key, entries])
        with pytest.raises(TypeError) as info:
            convert(ARR, entries)
        convert_error = str(info.value)
        del info
        assert refcounts([key, entries]) == before
    assert convert_error == SOURCE_ERROR.format("shown by str", "int8")


MAPPING_LOOKUP_SCRIPT = """
import collections.abc, sys
import numpy as np
import _morlit

reports = []
sys.unraisablehook = reports.append
real = collections.abc.Mapping
collections.abc.Mapping = 5

class Both(real):
    def __getitem__(self, key):
        return 10
    def __len__(self):
        return 1
    def __iter__(self):
        return iter([1])
    def items(self):
        return [(1, 10)]

arr = np.array([1, 2], dtype="int8")
def run(entries):
    return _morlit.cast_array(arr, target_dtype="int8", rounding_mode="nearest-even",
                              scalar_map_entries=entries).tolist()

# No Mapping class to be had: reported, then read as an iterable of its keys.
try:
    run(Both())
except ValueError as error:
    print("iterable:", error)
print("report:", type(reports[0].exc_value).__name__, reports[0].exc_value)
# The failed lookup is not kept: the next test finds the class.
collections.abc.Mapping = real
print("mapping:", run(Both()), len(reports))
"""


def test_mapping_class_lookup_failure_is_reported_and_retried(python_process):
    result = python_process(MAPPING_LOOKUP_SCRIPT)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [
        "iterable: " + NOT_A_PAIR,
        "report: TypeError 'int' object cannot be converted to 'PyType'",
        "mapping: [10, 2] 1",
    ]


MEMORY_SCRIPT = """
import itertools, resource
import numpy as np
import _morlit
from exhausted_memory import limited

# The same tuple over and over: only the map itself grows.
entries = itertools.repeat((1, 2), 10**8)
with limited(resource.RLIMIT_AS, 64 * 2**20):
    try:
        _morlit.cast_array(np.zeros(1, "int64"), target_dtype="int64", rounding_mode="nearest-even",
                           scalar_map_entries=entries)
    except MemoryError:
        print("MemoryError")
"""


def test_exhausted_memory_is_a_memory_error(python_process):
    from conftest import under_sanitizer
    if under_sanitizer():
        pytest.skip("the sanitizer runtime needs the address space this test takes away")
    result = python_process(MEMORY_SCRIPT)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "MemoryError\n"


# --- where the parse stands in a call --------------------------------------------------------

def test_parse_follows_the_input_check():
    entries = RaisingIterator([(1, 10)], Marker("unreached"))
    strided = np.arange(8, dtype="int8")[::2]
    with pytest.raises(ValueError, match=r"^Input array must be row-major \(C-contiguous\)$"):
        _morlit.cast_array(strided, target_dtype="int16", rounding_mode="nearest-even",
                           scalar_map_entries=entries)
    assert entries.pulled == 0


@pytest.mark.parametrize("make_out", [
    lambda: np.full(4, 7, dtype="int32"),  # the wrong dtype
    lambda: np.full(8, 7, dtype="int16")[::2],  # not contiguous
    lambda: np.full(0, 7, dtype="int16"),  # empty: would return at once
], ids=["wrong dtype", "strided", "empty"])
def test_parse_precedes_every_output_check(make_out):
    out = make_out()
    arr = np.zeros(out.shape, dtype="int8")
    before = out.copy()
    with pytest.raises(TypeError) as info:
        _morlit.cast_array_into(arr, out, rounding_mode="nearest-even",
                                scalar_map_entries={"bad": 1})
    assert str(info.value) == SOURCE_ERROR.format("'bad'", "int8")
    assert out.tolist() == before.tolist()
