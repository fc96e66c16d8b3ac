#include "errors/thread_exception_state.h"

#include <Python.h>

#include <array>
#include <cstddef>
#include <cstdlib>

namespace morlit::py {
namespace {

// Marks the threads whose exception state exists. The interpreter's thread-specific storage (a
// POSIX key, a Windows TLS index) belongs to the system's threads, not to the runtime's
// thread-local block, and setting it fails with an error code, never by ending the process.
// Created and read under the interpreter lock.
Py_tss_t prepared_marker = Py_tss_NEEDS_INIT;
bool marker_created = false;

bool is_marked() noexcept {
  return marker_created && PyThread_tss_get(&prepared_marker) != nullptr;
}

void mark() noexcept {
  if (!marker_created) {
    // Without a key every call checks again, which is correct, only slower.
    if (PyThread_tss_create(&prepared_marker) != 0) return;
    marker_created = true;
  }
  // A failure leaves the thread unmarked, which costs only the same preparation next time.
  static_cast<void>(PyThread_tss_set(&prepared_marker, &prepared_marker));
}

// The blocks a thread's first throw allocates are small: the thread-local blocks of the C++
// runtime and the unwinder (tens of bytes), the loader's table of them, the exception object.
// Where a freed block can be had again depends on who frees it: glibc keeps small freed blocks in
// a cache of the freeing thread, by exact size class, and without that cache puts them back into
// the arena they came from, where another thread may never look. So the calling thread itself
// takes two blocks of every size up to 1 KiB in 16-byte steps and gives them back just before its
// first throw: that proves it can get them, and leaves free blocks of each such size where its
// own next allocations look. Nothing is held between calls.
class SmallBlockTrial {
 public:
  // Takes every block; false, with nothing held, when the heap cannot give them all.
  bool take() noexcept {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
      blocks_[i] = std::malloc(block_size(i));
      if (blocks_[i] == nullptr) {
        give_back();
        return false;
      }
    }
    return true;
  }

  void give_back() noexcept {
    for (void*& block : blocks_) {
      std::free(block);
      block = nullptr;
    }
  }

 private:
  static constexpr std::size_t kSizes = 64;
  static constexpr std::size_t kCopies = 2;
  // 24, 40, ..., 1032 bytes: with an allocator's 8-byte header, every 16-byte size class.
  static constexpr std::size_t block_size(std::size_t i) { return 16 * (i % kSizes + 1) + 8; }

  std::array<void*, kSizes * kCopies> blocks_{};
};

// One for the process: it is used under the interpreter lock, and a global's blocks escape, so the
// compiler cannot drop the allocations as unused.
SmallBlockTrial trial;

struct FirstException {};

// Out of line, so that the compiler cannot see the throw and its handler together.
[[gnu::noinline]] void throw_first_exception() {
  throw FirstException{};
}

}  // namespace

bool prepare_thread_for_exceptions() noexcept {
  if (is_marked()) return true;
  // Where this thread cannot get the blocks, the throw below could meet an exhausted heap.
  if (!trial.take()) return false;
  trial.give_back();
  // One exception thrown and caught takes every per-thread block a throw needs: the C++
  // runtime's exception state, and the unwinder's own where it has one (newer GCC runtimes do).
  try {
    throw_first_exception();
  } catch (const FirstException&) {
  }
  mark();
  return true;
}

}  // namespace morlit::py
