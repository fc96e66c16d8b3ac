// Every call into the module from outside (Python's calls of its functions and its import,
// other extensions' calls of its borrow registry) may end in a C++ throw, and heap exhaustion
// is the likeliest reason for one. A throw needs the calling thread's exception state in the
// C++ runtime (and, with newer GCC runtimes, the unwinder's), kept in thread-local storage. On
// ELF platforms these libraries, loaded with this module after the interpreter started, have
// their thread-local blocks allocated by the dynamic loader on first use in each thread, and
// the loader ends the process when that allocation fails. So each outside call makes that state
// exist before anything can throw, while it can still decline the call.
#pragma once

namespace morlit::py {

// Makes sure the calling thread's C++ exception state exists. False when it did not exist yet
// and the memory for it cannot be guaranteed: the caller must then fail without throwing (as
// MemoryError, or its own out-of-memory result). Needs the interpreter lock. Cheap once a
// thread has passed: one lookup of a per-thread marker.
bool prepare_thread_for_exceptions() noexcept;

}  // namespace morlit::py
