// The borrow registry this module installs when NumPy has none: which regions of which arrays
// native extensions are reading (shared borrows, counted) or writing (exclusive borrows).
// Other extensions call it through the capsule table, from C, with the interpreter lock held.
#pragma once

#include <Python.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "borrow/key.h"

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
  // count would become 0 is removed, and so is a base without keys. A base has few keys, and
  // registering a new one compares it with all of them anyway: they are a plain list.
  struct KeyCount {
    BorrowKey key;
    std::intptr_t count;
  };
  using Keys = std::vector<KeyCount>;
  using Bases = std::unordered_map<std::uintptr_t, Keys>;

  static Keys::iterator find_key(Keys& keys, const BorrowKey& key);

  // Registers key -> count under the lock; the key is not registered yet, and found_base is the
  // base's entry or end().
  void insert(Bases::iterator found_base, std::uintptr_t base, const BorrowKey& key,
              std::intptr_t count);
  // Removes a registered key, and its base when that was the base's last key, under the lock.
  void erase(Bases::iterator base, Keys::iterator key) noexcept;

  std::mutex lock_;
  Bases bases_;
  // The entry of the last base removed, reused (with its list's storage) by the next new base,
  // so that a borrow taken and ended in every call allocates nothing once the registry is warm.
  Bases::node_type spare_base_;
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
