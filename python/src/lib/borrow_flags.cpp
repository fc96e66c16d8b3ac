#include "borrow_flags.h"

#include <new>

#include "numpy_api.h"

namespace morlit::py {
namespace {

std::uintptr_t base_address(PyObject* array) {
  return reinterpret_cast<std::uintptr_t>(borrow_base(array));
}

// The capsule's block: the table, then the capsule name's storage.
struct CapsuleBlock {
  BorrowCheckingApi api;
  const char* name;
  std::size_t name_capacity;
};

int table_acquire(void* flags, PyObject* array) noexcept {
  return static_cast<BorrowFlags*>(flags)->acquire(array);
}
int table_acquire_mut(void* flags, PyObject* array) noexcept {
  return static_cast<BorrowFlags*>(flags)->acquire_mut(array);
}
void table_release(void* flags, PyObject* array) noexcept {
  static_cast<BorrowFlags*>(flags)->release(array);
}
void table_release_mut(void* flags, PyObject* array) noexcept {
  static_cast<BorrowFlags*>(flags)->release_mut(array);
}

void destroy_capsule(PyObject* capsule) noexcept {
  auto* block = static_cast<CapsuleBlock*>(PyCapsule_GetPointer(capsule, kBorrowCapsuleName));
  if (block == nullptr) {
    PyErr_Clear();
    return;
  }
  delete static_cast<BorrowFlags*>(block->api.flags);
  delete block;
}

}  // namespace

BorrowPlace borrow_place(PyObject* array) {
  return BorrowPlace{base_address(array), borrow_key(array)};
}

int BorrowFlags::acquire_at(const BorrowPlace& place) noexcept {
  const std::uintptr_t base = place.base;
  const BorrowKey& key = place.key;
  try {
    std::lock_guard guard(lock_);
    auto found_base = bases_.find(base);
    if (found_base == bases_.end()) {
      bases_[base].emplace(key, 1);
      return 0;
    }
    Keys& keys = found_base->second;
    if (auto found = keys.find(key); found != keys.end()) {
      if (found->second < 0 || found->second == INTPTR_MAX) return kBorrowConflict;
      ++found->second;
      return 0;
    }
    for (const auto& [other, count] : keys) {
      if (count < 0 && borrow_keys_conflict(key, other)) return kBorrowConflict;
    }
    keys.emplace(key, 1);
    return 0;
  } catch (const std::bad_alloc&) {
    return kBorrowOutOfMemory;
  }
}

int BorrowFlags::acquire_mut(PyObject* array) noexcept {
  if ((numpy::array_fields(array)->flags & numpy::kWriteableFlag) == 0) return kBorrowNotWriteable;
  const std::uintptr_t base = base_address(array);
  const BorrowKey key = borrow_key(array);
  try {
    std::lock_guard guard(lock_);
    auto found_base = bases_.find(base);
    if (found_base == bases_.end()) {
      bases_[base].emplace(key, -1);
      return 0;
    }
    Keys& keys = found_base->second;
    if (keys.contains(key)) return kBorrowConflict;
    for (const auto& [other, count] : keys) {
      if (count != 0 && borrow_keys_conflict(key, other)) return kBorrowConflict;
    }
    keys.emplace(key, -1);
    return 0;
  } catch (const std::bad_alloc&) {
    return kBorrowOutOfMemory;
  }
}

// A release whose key is not registered (another module's array whose layout changed while it
// was borrowed) finds nothing to end and leaves every other registration alone.
void BorrowFlags::release_at(const BorrowPlace& place) noexcept {
  const std::uintptr_t base = place.base;
  const BorrowKey& key = place.key;
  std::lock_guard guard(lock_);
  auto found_base = bases_.find(base);
  if (found_base == bases_.end()) return;
  Keys& keys = found_base->second;
  auto found = keys.find(key);
  // A shared release never ends an exclusive borrow.
  if (found == keys.end() || found->second <= 0) return;
  if (--found->second == 0) {
    keys.erase(found);
    if (keys.empty()) bases_.erase(found_base);
  }
}

void BorrowFlags::release_mut(PyObject* array) noexcept {
  const std::uintptr_t base = base_address(array);
  const BorrowKey key = borrow_key(array);
  std::lock_guard guard(lock_);
  auto found_base = bases_.find(base);
  if (found_base == bases_.end()) return;
  Keys& keys = found_base->second;
  auto found = keys.find(key);
  if (found == keys.end() || found->second >= 0) return;
  keys.erase(found);
  if (keys.empty()) bases_.erase(found_base);
}

bool is_own_borrow_registry(const BorrowCheckingApi& api) {
  return api.acquire == table_acquire;
}

PyObject* new_borrow_registry_capsule() {
  auto* block =
      new CapsuleBlock{BorrowCheckingApi{1, new BorrowFlags, table_acquire, table_acquire_mut,
                                         table_release, table_release_mut},
                       kBorrowCapsuleName, 0};
  PyObject* capsule = PyCapsule_New(block, kBorrowCapsuleName, destroy_capsule);
  if (capsule == nullptr) {
    delete static_cast<BorrowFlags*>(block->api.flags);
    delete block;
  }
  return capsule;
}

}  // namespace morlit::py
