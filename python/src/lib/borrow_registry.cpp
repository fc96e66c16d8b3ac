#include "borrow_registry.h"

#include <atomic>
#include <new>
#include <string>

#include "exception_text.h"
#include "numpy_api.h"
#include "py_ref.h"

namespace morlit::py {
namespace {

std::atomic<const BorrowCheckingApi*> api_cell{nullptr};

PyResult<const BorrowCheckingApi*> find_or_install() {
  PyResult<const char*> module_name = numpy::multiarray_module_name();
  if (!module_name.ok()) return PyErr{};
  PyRef module = PyRef::steal(PyImport_ImportModule(module_name.value()));
  if (!module) return pending_error();

  PyRef capsule = PyRef::steal(PyObject_GetAttrString(module.get(), kBorrowCapsuleName));
  if (!capsule) {
    PyErr_Clear();
    capsule = PyRef::steal(new_borrow_registry_capsule());
    if (!capsule) return pending_error();
    if (PyObject_SetAttrString(module.get(), kBorrowCapsuleName, capsule.get()) != 0) {
      return pending_error();
    }
  }
  if (!PyCapsule_CheckExact(capsule.get())) return downcast_error(capsule.get(), "PyCapsule");
  const char* name = PyCapsule_GetName(capsule.get());
  if (name == nullptr) PyErr_Clear();
  const auto* api =
      static_cast<const BorrowCheckingApi*>(PyCapsule_GetPointer(capsule.get(), name));
  if (api == nullptr) return pending_error();
  if (api->version == 0) {
    return raise_error(PyExc_TypeError,
                       "Version 0 of borrow checking API is not supported by this version of "
                       "rust-numpy");
  }
  // Kept for the life of the process, so the table never goes away.
  capsule.release();
  return api;
}

}  // namespace

const BorrowCheckingApi& borrow_checking_api() {
  if (const BorrowCheckingApi* api = api_cell.load(std::memory_order_acquire)) return *api;
  PyResult<const BorrowCheckingApi*> found = find_or_install();
  if (!found.ok()) {
    MORLIT_INTERNAL_FAULT("Interal borrow checking API error: " + describe_pending_error());
  }
  const BorrowCheckingApi* expected = nullptr;
  api_cell.compare_exchange_strong(expected, found.value(), std::memory_order_acq_rel);
  return *api_cell.load(std::memory_order_acquire);
}

bool borrow_shared_acquire(PyObject* array) {
  const BorrowCheckingApi& api = borrow_checking_api();
  const int code = api.acquire(api.flags, array);
  if (code == 0) return true;
  if (code == kBorrowConflict) return false;
  // Only our own registry uses this code: for a failed allocation.
  if (code == kBorrowOutOfMemory && is_own_borrow_registry(api)) throw std::bad_alloc();
  MORLIT_INTERNAL_FAULT("Unexpected return code " + std::to_string(code) +
                        " from borrow checking API");
}

void borrow_shared_release(PyObject* array) noexcept {
  const BorrowCheckingApi* api = api_cell.load(std::memory_order_acquire);
  api->release(api->flags, array);
}

}  // namespace morlit::py
