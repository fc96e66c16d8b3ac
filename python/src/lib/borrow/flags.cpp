#include "borrow/flags.h"

#include <algorithm>
#include <new>

#include "errors/thread_exception_state.h"
#include "ndarray/numpy_api.h"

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

// Other extensions call the two acquisitions, which may throw std::bad_alloc inside, from
// threads this module may not have seen.
int table_acquire(void* flags, PyObject* array) noexcept {
  if (!prepare_thread_for_exceptions()) return kBorrowOutOfMemory;
  return static_cast<BorrowFlags*>(flags)->acquire(array);
}
int table_acquire_mut(void* flags, PyObject* array) noexcept {
  if (!prepare_thread_for_exceptions()) return kBorrowOutOfMemory;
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

BorrowFlags::Keys::iterator BorrowFlags::find_key(Keys& keys, const BorrowKey& key) {
  return std::find_if(keys.begin(), keys.end(),
                      [&](const KeyCount& entry) { return entry.key == key; });
}

void BorrowFlags::insert(Bases::iterator found_base, std::uintptr_t base, const BorrowKey& key,
                         std::intptr_t count) {
  if (found_base != bases_.end()) {
    found_base->second.push_back(KeyCount{key, count});
    return;
  }
  // A new base gets its key before it is registered: a failed allocation leaves no empty list.
  if (!spare_base_) {
    bases_.emplace(base, Keys{KeyCount{key, count}});
    return;
  }
  // Holds a key only when registering it failed last time.
  spare_base_.mapped().clear();
  spare_base_.mapped().push_back(KeyCount{key, count});
  spare_base_.key() = base;
  bases_.insert(std::move(spare_base_));
}

void BorrowFlags::erase(Bases::iterator base, Keys::iterator key) noexcept {
  Keys& keys = base->second;
  keys.erase(key);
  if (!keys.empty()) return;
  Bases::node_type base_node = bases_.extract(base);
  if (!spare_base_) spare_base_ = std::move(base_node);
}

int BorrowFlags::acquire_at(const BorrowPlace& place) noexcept {
  try {
    std::lock_guard guard(lock_);
    auto found_base = bases_.find(place.base);
    if (found_base != bases_.end()) {
      Keys& keys = found_base->second;
      if (auto found = find_key(keys, place.key); found != keys.end()) {
        if (found->count < 0 || found->count == INTPTR_MAX) return kBorrowConflict;
        ++found->count;
        return 0;
      }
      for (const auto& [other, count] : keys) {
        if (count < 0 && borrow_keys_conflict(place.key, other)) return kBorrowConflict;
      }
    }
    insert(found_base, place.base, place.key, 1);
    return 0;
  } catch (const std::bad_alloc&) {
    return kBorrowOutOfMemory;
  }
}

int BorrowFlags::acquire_mut(PyObject* array) noexcept {
  if ((numpy::array_fields(array)->flags & numpy::kWriteableFlag) == 0) return kBorrowNotWriteable;
  const BorrowPlace place = borrow_place(array);
  try {
    std::lock_guard guard(lock_);
    auto found_base = bases_.find(place.base);
    if (found_base != bases_.end()) {
      // A stored count is never 0: any registration of the same key, or a conflicting one.
      for (const auto& [other, count] : found_base->second) {
        if (other == place.key || borrow_keys_conflict(place.key, other)) return kBorrowConflict;
      }
    }
    insert(found_base, place.base, place.key, -1);
    return 0;
  } catch (const std::bad_alloc&) {
    return kBorrowOutOfMemory;
  }
}

// A release whose key is not registered (another module's array whose layout changed while it
// was borrowed) finds nothing to end and leaves every other registration alone.
void BorrowFlags::release_at(const BorrowPlace& place) noexcept {
  std::lock_guard guard(lock_);
  auto found_base = bases_.find(place.base);
  if (found_base == bases_.end()) return;
  auto found = find_key(found_base->second, place.key);
  // A shared release never ends an exclusive borrow.
  if (found == found_base->second.end() || found->count <= 0) return;
  if (--found->count == 0) erase(found_base, found);
}

void BorrowFlags::release_mut(PyObject* array) noexcept {
  const BorrowPlace place = borrow_place(array);
  std::lock_guard guard(lock_);
  auto found_base = bases_.find(place.base);
  if (found_base == bases_.end()) return;
  auto found = find_key(found_base->second, place.key);
  if (found == found_base->second.end() || found->count >= 0) return;
  erase(found_base, found);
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
