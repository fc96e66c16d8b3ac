// What the shared borrow registry knows of an array: the object that owns its memory and the
// byte region its elements reach.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace morlit::py {

struct BorrowKey {
  std::uintptr_t start;  // lowest byte reached
  std::uintptr_t end;    // one past the highest byte reached
  std::uintptr_t data;   // the array's data pointer
  std::intptr_t gcd;     // of the byte strides (signed with one axis)

  friend bool operator==(const BorrowKey&, const BorrowKey&) = default;
};

struct BorrowKeyHash {
  std::size_t operator()(const BorrowKey& key) const noexcept {
    std::size_t hash = std::hash<std::uintptr_t>{}(key.start);
    for (const std::uintptr_t part : {key.end, key.data, static_cast<std::uintptr_t>(key.gcd)}) {
      hash ^= std::hash<std::uintptr_t>{}(part) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    }
    return hash;
  }
};

// The owner of the array's memory: follow the chain of array bases to the first object that is
// not an array (or to an array without a base).
PyObject* borrow_base(PyObject* array);

BorrowKey borrow_key(PyObject* array);

// Whether two borrows of one base may touch the same byte. Regions that do not overlap, or an
// empty region, never conflict; overlapping regions conflict unless their data pointers differ
// by something the strides' gcd does not divide (where 0 divides only 0).
bool borrow_keys_conflict(const BorrowKey& a, const BorrowKey& b);

}  // namespace morlit::py
