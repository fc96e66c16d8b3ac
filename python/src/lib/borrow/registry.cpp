#include "borrow/registry.h"

#include <atomic>
#include <new>
#include <string>
#include <utility>

#include "errors/exception_compat.h"
#include "errors/exception_text.h"
#include "interface_texts.h"
#include "ndarray/numpy_api.h"
#include "py_ref.h"

namespace morlit::py {
namespace {

std::atomic<const BorrowCheckingApi*> api_cell{nullptr};

PyResult<const BorrowCheckingApi*> find_or_install() {
  PyResult<const char*> module_name = numpy::multiarray_module_name();
  MORLIT_RETURN_IF_ERROR(module_name);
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
  // Taken only by the registry's own name: a capsule of any other name (another table stored
  // under this attribute) is never read, and fails here with the interpreter's ValueError.
  const auto* api = static_cast<const BorrowCheckingApi*>(
      PyCapsule_GetPointer(capsule.get(), kBorrowCapsuleName));
  if (api == nullptr) return pending_error();
  if (api->version == 0) {
    return raise_error(PyExc_TypeError, kBorrowApiVersion0);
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
    MORLIT_INTERNAL_FAULT(kBorrowRegistryFault + describe_pending_error());
  }
  const BorrowCheckingApi* expected = nullptr;
  api_cell.compare_exchange_strong(expected, found.value(), std::memory_order_acq_rel);
  return *api_cell.load(std::memory_order_acquire);
}

namespace {

// The code of a shared acquire: true when registered, false on a conflict.
bool acquired(int code, const BorrowCheckingApi& api) {
  if (code == 0) return true;
  if (code == kBorrowConflict) return false;
  // Only our own registry uses this code: for a failed allocation.
  if (code == kBorrowOutOfMemory && is_own_borrow_registry(api)) throw std::bad_alloc();
  MORLIT_INTERNAL_FAULT(kUnexpectedBorrowCodeBefore + std::to_string(code) +
                        kUnexpectedBorrowCodeAfter);
}

}  // namespace

PyResult<std::optional<SharedBorrow>> borrow_shared(PyObject* array) {
  const BorrowCheckingApi& api = borrow_checking_api();
  if (is_own_borrow_registry(api)) {
    auto* own = static_cast<BorrowFlags*>(api.flags);
    const BorrowPlace place = borrow_place(array);
    if (!acquired(own->acquire_at(place), api)) return std::optional<SharedBorrow>{};
    return std::optional<SharedBorrow>{SharedBorrow(own, place)};
  }
  // A plain ndarray view: the same data, extents, strides, item size and memory owner, so the
  // same place, and no Python code runs to make it.
  PyRef view = numpy::plain_view(array);
  if (!view) return pending_error();
  if (!acquired(api.acquire(api.flags, view.get()), api)) return std::optional<SharedBorrow>{};
  return std::optional<SharedBorrow>{SharedBorrow(std::move(view))};
}

SharedBorrow::SharedBorrow(SharedBorrow&& other) noexcept
    : own_(std::exchange(other.own_, nullptr)),
      place_(other.place_),
      view_(std::move(other.view_)) {}

SharedBorrow::~SharedBorrow() {
  if (own_ != nullptr) {
    own_->release_at(place_);
  } else if (view_) {
    // Another module's release may run Python code, which must not see the error this call
    // is returning.
    PyRef pending = fetch_raised_exception();
    const BorrowCheckingApi* api = api_cell.load(std::memory_order_acquire);
    api->release(api->flags, view_.get());
    if (PyErr_Occurred() != nullptr) PyErr_WriteUnraisable(view_.get());  // it has no way to fail
    restore_raised_exception(std::move(pending));
  }
}

}  // namespace morlit::py
