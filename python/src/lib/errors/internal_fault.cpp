#include "errors/internal_fault.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <string>

#include "errors/exception_compat.h"
#include "errors/exception_text.h"
#include "interface_texts.h"

namespace morlit::py {
namespace {

std::atomic<PyObject*> fault_type_cell{nullptr};
std::atomic<bool> fault_reported_before{false};

// Straight to descriptor 2, past any buffering.
void write_stderr(std::string_view text) {
  while (!text.empty()) {
#if defined(_WIN32)
    // The C runtime's _write takes an unsigned count and returns an int.
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(text.size(), 1u << 30));
    const int written = _write(2, text.data(), chunk);
#else
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
#endif
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

[[noreturn]] void end_process(std::string_view text) {
  std::string report = "\nfatal: ";
  report.append(text);
  report.append("\n");
  write_stderr(report);
  std::abort();
}

// type(*args) as a call of the type would make it, but without the call's check of the C
// stack: a fault raised near its end still reaches the caller as the internal-fault exception
// rather than as a RecursionError. Null with the error pending when it cannot be made.
PyRef new_exception(PyTypeObject* type, PyObject* args) {
  PyRef exception = PyRef::steal(type->tp_new(type, args, nullptr));
  if (exception && type->tp_init != nullptr && type->tp_init(exception.get(), args, nullptr) != 0) {
    return PyRef{};
  }
  return exception;
}

}  // namespace

[[noreturn]] void internal_fault(std::string text, const char* file, int line) {
  std::string report = "\nthread '<unnamed>' (";
  report += std::to_string(PyThread_get_thread_native_id());
  report += ") hit an internal fault at ";
  report += file;
  report += ":";
  report += std::to_string(line);
  report += ":\n";
  report += text;
  report += "\n";
  if (!fault_reported_before.exchange(true)) {
    report +=
        "note: for a stack backtrace, run Python under a debugger with a breakpoint on "
        "morlit::py::internal_fault\n";
  }
  write_stderr(report);
  throw InternalFault{std::move(text)};
}

PyStatus make_internal_fault_type() {
  if (fault_type_cell.load(std::memory_order_acquire) != nullptr) return Ok{};
  PyObject* created = PyErr_NewExceptionWithDoc(kInternalFaultTypeName, kInternalFaultTypeDoc,
                                                PyExc_BaseException, nullptr);
  if (created == nullptr) return pending_error();
  PyObject* expected = nullptr;
  if (!fault_type_cell.compare_exchange_strong(expected, created, std::memory_order_acq_rel)) {
    // Made meanwhile by code that ran during the call: keep the first.
    Py_DECREF(created);
  }
  return Ok{};
}

PyObject* internal_fault_type() {
  return fault_type_cell.load(std::memory_order_acquire);
}

bool is_internal_fault_exception(PyObject* exception) {
  PyObject* type = fault_type_cell.load(std::memory_order_acquire);
  return type != nullptr && exception != nullptr &&
         PyObject_TypeCheck(exception, reinterpret_cast<PyTypeObject*>(type));
}

PyRef fetch_python_error() {
  PyRef exception = fetch_raised_exception();
  if (is_internal_fault_exception(exception.get())) resume_internal_fault(std::move(exception));
  return exception;
}

[[noreturn]] void resume_internal_fault(PyRef exception) {
  std::string text = "Unwrapped panic from Python code";
  if (PyRef message = PyRef::steal(PyObject_Str(exception.get()))) {
    text = lossy_utf8(message.get());
  } else {
    PyErr_Clear();
  }
  write_stderr(
      "--- PyO3 is resuming a panic after fetching a PanicException from Python. ---\n"
      "Python stack trace below:\n");
  restore_raised_exception(std::move(exception));
  PyErr_PrintEx(0);
  throw InternalFault{std::move(text)};
}

void resume_pending_internal_fault() {
  PyObject* type = fault_type_cell.load(std::memory_order_acquire);
  if (type == nullptr || !PyErr_ExceptionMatches(type)) return;
  resume_internal_fault(fetch_raised_exception());
}

void raise_internal_fault_exception(std::string_view text) noexcept {
  try {
    PyErr_Clear();
    // Every entry that can fault runs after an import, which made the type.
    PyObject* type = internal_fault_type();
    if (type == nullptr) type = PyExc_SystemError;
    // Only the text's own objects are new. When even they cannot be made, the interpreter's
    // error (a MemoryError) is the call's exception.
    PyRef message = PyRef::steal(
        PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    if (!message) return;
    PyRef args = PyRef::steal(PyTuple_Pack(1, message.get()));
    if (!args) return;
    PyRef exception = new_exception(reinterpret_cast<PyTypeObject*>(type), args.get());
    if (!exception) return;
    PyErr_SetObject(type, exception.get());
  } catch (...) {
    end_process("uncaught panic at ffi boundary");
  }
}

}  // namespace morlit::py
