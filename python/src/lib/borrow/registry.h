// The borrow registry that native NumPy extensions share, found as the capsule attribute
// `_RUST_NUMPY_BORROW_CHECKING_API` of NumPy's multiarray module, or installed there when it is
// missing. This module takes shared (read-only) borrows of its inputs only.
#pragma once

#include <Python.h>

#include <optional>
#include <utility>

#include "borrow/flags.h"
#include "errors/py_result.h"
#include "py_ref.h"

namespace morlit::py {

// The table in use, found or installed on first use; failing to do so is an internal fault.
const BorrowCheckingApi& borrow_checking_api();

enum class BorrowError { AlreadyBorrowed, NotWriteable };

// One shared borrow of an array, ended exactly as it was registered, whatever the array's
// layout has become meanwhile (Python code run during a call may reshape or retype it). This
// module's own registry is given back the place it registered. Another module's registry
// computes the place from the array it is handed, so it is handed a private view of the array
// instead, at acquire and at release alike: no one else can change that view's layout.
class SharedBorrow {
 public:
  SharedBorrow(SharedBorrow&& other) noexcept;
  SharedBorrow& operator=(SharedBorrow&&) = delete;
  ~SharedBorrow();

 private:
  friend PyResult<std::optional<SharedBorrow>> borrow_shared(PyObject* array);
  SharedBorrow(BorrowFlags* own, const BorrowPlace& place) : own_(own), place_(place) {}
  explicit SharedBorrow(PyRef view) : view_(std::move(view)) {}

  BorrowFlags* own_ = nullptr;  // this module's registry, when it is the one in use
  BorrowPlace place_{};
  PyRef view_;  // what another module's registry was handed
};

// Registers a shared borrow of the array: nullopt when another holder writes to its region;
// PyErr when the view for another module's registry cannot be made. Heap exhaustion in this
// module's own registry throws std::bad_alloc.
PyResult<std::optional<SharedBorrow>> borrow_shared(PyObject* array);

}  // namespace morlit::py
