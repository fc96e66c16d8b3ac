// The guard around every function that CPython calls: nothing is thrown into the interpreter.
// An internal fault becomes the internal-fault exception, heap exhaustion MemoryError, and an
// internal-fault exception handed back by Python code resumes its fault. Before the body runs,
// the thread is made ready to throw (see thread_exception_state.h).
#pragma once

#include <Python.h>

#include <new>
#include <stdexcept>

#include "errors/internal_fault.h"
#include "errors/py_result.h"
#include "errors/thread_exception_state.h"
#include "py_ref.h"

namespace morlit::py {

template <class Body>
PyObject* guarded_entry(Body&& body) noexcept {
  if (!prepare_thread_for_exceptions()) return PyErr_NoMemory();
  try {
    PyResult<PyRef> result = body();
    if (result.ok()) return result.take().release();
    resume_pending_internal_fault();
    return nullptr;
  } catch (const InternalFault& fault) {
    raise_internal_fault_exception(fault.text);
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::length_error&) {
    // A container asked for more than any heap could give.
    PyErr_NoMemory();
  } catch (...) {
    raise_internal_fault_exception("internal fault in the native code of _morlit");
  }
  return nullptr;
}

}  // namespace morlit::py
