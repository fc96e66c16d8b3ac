// The borrow registry that native NumPy extensions share, found as the capsule attribute
// `_RUST_NUMPY_BORROW_CHECKING_API` of NumPy's multiarray module, or installed there when it is
// missing. This module takes shared (read-only) borrows of its inputs only.
#pragma once

#include <Python.h>

#include "borrow_flags.h"

namespace morlit::py {

// The table in use, found or installed on first use; failing to do so is an internal fault.
const BorrowCheckingApi& borrow_checking_api();

enum class BorrowError { AlreadyBorrowed, NotWriteable };

// Registers a shared borrow of the array; false when another holder writes to its region.
// Heap exhaustion in this module's own registry throws std::bad_alloc.
bool borrow_shared_acquire(PyObject* array);

// Ends a shared borrow taken by borrow_shared_acquire on the same array.
void borrow_shared_release(PyObject* array) noexcept;

}  // namespace morlit::py
