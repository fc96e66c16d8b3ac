"""The borrow registry shared with other native extensions, reached through its capsule table with
ctypes as another extension reaches it. Imports nothing of the test suite, so that scripts run in
a new interpreter can use it too."""

import ctypes
import importlib

import numpy as np

import _morlit

CAPSULE_NAME = "_RUST_NUMPY_BORROW_CHECKING_API"
ACQUIRE = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.py_object)
RELEASE = ctypes.PYFUNCTYPE(None, ctypes.c_void_p, ctypes.py_object)


def multiarray():
    major = int(np.__version__.split(".")[0])
    return importlib.import_module("numpy._core.multiarray" if major >= 2 else "numpy.core.multiarray")


class Registry:
    """The table behind the capsule: version, registry object, then the four operations."""

    def __init__(self):
        # A call of the module installs the registry where none exists.
        _morlit.cast_array(np.zeros(1), target_dtype="int8", rounding_mode="nearest-even")
        self.capsule = getattr(multiarray(), CAPSULE_NAME)
        get_pointer = ctypes.pythonapi.PyCapsule_GetPointer
        get_pointer.argtypes = [ctypes.py_object, ctypes.c_char_p]
        get_pointer.restype = ctypes.c_void_p
        self.words = (ctypes.c_uint64 * 6).from_address(get_pointer(self.capsule, CAPSULE_NAME.encode()))
        self.flags = self.words[1]
        self._acquire = ACQUIRE(self.words[2])
        self._acquire_mut = ACQUIRE(self.words[3])
        self._release = RELEASE(self.words[4])
        self._release_mut = RELEASE(self.words[5])

    def acquire(self, array):
        return self._acquire(self.flags, array)

    def acquire_mut(self, array):
        return self._acquire_mut(self.flags, array)

    def release(self, array):
        self._release(self.flags, array)

    def release_mut(self, array):
        self._release_mut(self.flags, array)
