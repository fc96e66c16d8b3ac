#include "errors/thread_exception_state.h"

#include <Python.h>

#include <cstdlib>
#include <exception>

namespace morlit::py {
namespace {

// Marks the threads whose exception state exists. The interpreter's thread-specific storage (a
// POSIX key, a Windows TLS index) belongs to the system's threads, not to the runtime's
// thread-local block, and setting it fails with an error code, never by ending the process.
// Created and read under the interpreter lock.
Py_tss_t prepared_marker = Py_tss_NEEDS_INIT;
bool marker_created = false;

// Far more than the runtime's thread-local block and the loader's record of it (tens of bytes):
// a block of this size taken and given back leaves that much free for the allocation that follows.
constexpr std::size_t kHeadroomBytes = 16 * 1024;

bool is_marked() noexcept {
  return marker_created && PyThread_tss_get(&prepared_marker) != nullptr;
}

void mark() noexcept {
  if (!marker_created) {
    // Without a key every call checks the heap again, which is correct, only slower.
    if (PyThread_tss_create(&prepared_marker) != 0) return;
    marker_created = true;
  }
  // A failure leaves the thread unmarked, which costs only the same check next time.
  static_cast<void>(PyThread_tss_set(&prepared_marker, &prepared_marker));
}

}  // namespace

bool prepare_thread_for_exceptions() noexcept {
  if (is_marked()) return true;
  void* headroom = std::malloc(kHeadroomBytes);
  if (headroom == nullptr) return false;
  std::free(headroom);
  // Reads the thread's exception state, which allocates it on first use. The result is kept in a
  // volatile so that the call, declared pure, cannot be dropped.
  volatile int uncaught = std::uncaught_exceptions();
  static_cast<void>(uncaught);
  mark();
  return true;
}

}  // namespace morlit::py
