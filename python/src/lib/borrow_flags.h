// The borrow registry this module installs when NumPy has none: which regions of which arrays
// native extensions are reading (shared borrows, counted) or writing (exclusive borrows).
// Other extensions call it through the capsule table, from C, with the interpreter lock held.
#pragma once

#include <Python.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "borrow_key.h"

namespace morlit::py {

// acquire and acquire_mut return 0, kConflict, kNotWriteable (acquire_mut only) or, when the
// registry could not grow, kOutOfMemory.
inline constexpr int kBorrowConflict = -1;
inline constexpr int kBorrowNotWriteable = -2;
inline constexpr int kBorrowOutOfMemory = -3;

// Where a borrow is registered: the address of the object that owns the array's memory, and
// the array's key.
struct BorrowPlace {
  std::uintptr_t base;
  BorrowKey key;
};

// The place of an array as its layout is now.
BorrowPlace borrow_place(PyObject* array);

class BorrowFlags {
 public:
  // The table's operations: each computes the array's place as its layout is now.
  int acquire(PyObject* array) noexcept { return acquire_at(borrow_place(array)); }
  int acquire_mut(PyObject* array) noexcept;
  void release(PyObject* array) noexcept { release_at(borrow_place(array)); }
  void release_mut(PyObject* array) noexcept;

  // A shared borrow at a place computed once, so that its release ends exactly what was
  // registered even when the array's layout has changed in between.
  int acquire_at(const BorrowPlace& place) noexcept;
  void release_at(const BorrowPlace& place) noexcept;

 private:
  // Per base, the count of each key: n > 0 shared borrows, -1 one exclusive borrow. A key whose
  // count would become 0 is removed, and so is a base without keys.
  using Keys = std::unordered_map<BorrowKey, std::intptr_t, BorrowKeyHash>;

  std::mutex lock_;
  std::unordered_map<std::uintptr_t, Keys> bases_;
};

// The table at the start of the registry capsule, shared by every extension that uses it.
struct BorrowCheckingApi {
  std::uint64_t version;
  void* flags;
  int (*acquire)(void* flags, PyObject* array);
  int (*acquire_mut)(void* flags, PyObject* array);
  void (*release)(void* flags, PyObject* array);
  void (*release_mut)(void* flags, PyObject* array);
};
static_assert(sizeof(BorrowCheckingApi) == 48);

// A new capsule holding a fresh registry, named as the attribute that holds it; the capsule's
// destructor frees the registry.
PyObject* new_borrow_registry_capsule();

// True when the table is one that new_borrow_registry_capsule made.
bool is_own_borrow_registry(const BorrowCheckingApi& api);

inline constexpr const char* kBorrowCapsuleName = "_RUST_NUMPY_BORROW_CHECKING_API";

}  // namespace morlit::py
