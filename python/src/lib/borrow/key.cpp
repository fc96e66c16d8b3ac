#include "borrow/key.h"

#include <numeric>

#include "ndarray/numpy_api.h"

namespace morlit::py {
namespace {

std::uintptr_t magnitude(std::intptr_t value) {
  return value < 0 ? std::uintptr_t{0} - static_cast<std::uintptr_t>(value)
                   : static_cast<std::uintptr_t>(value);
}

}  // namespace

PyObject* borrow_base(PyObject* array) {
  PyObject* current = array;
  for (;;) {
    PyObject* base = numpy::array_fields(current)->base;
    if (base == nullptr) return current;
    if (!numpy::is_ndarray(base)) return base;
    current = base;
  }
}

BorrowKey borrow_key(PyObject* array) {
  const PyArrayObject_fields* fields = numpy::array_fields(array);
  const auto data = reinterpret_cast<std::uintptr_t>(fields->data);
  const int nd = fields->nd;
  if (nd == 0) return BorrowKey{data, data, data, 1};

  std::intptr_t gcd = 0;
  if (nd == 1) {
    gcd = fields->strides[0];
  } else {
    std::uintptr_t folded = 0;
    for (int axis = 0; axis < nd; ++axis)
      folded = std::gcd(folded, magnitude(fields->strides[axis]));
    gcd = static_cast<std::intptr_t>(folded);
  }

  bool empty = false;
  for (int axis = 0; axis < nd; ++axis) empty = empty || fields->dimensions[axis] == 0;
  if (empty) return BorrowKey{data, data, data, gcd};

  // Offsets wrap modulo 2^64 like the addresses they move; the sums stay within the buffer.
  std::uintptr_t start = data;
  std::uintptr_t end = data;
  for (int axis = 0; axis < nd; ++axis) {
    const std::uintptr_t offset = static_cast<std::uintptr_t>(fields->dimensions[axis] - 1) *
                                  static_cast<std::uintptr_t>(fields->strides[axis]);
    if (fields->strides[axis] < 0) {
      start += offset;
    } else {
      end += offset;
    }
  }
  end += static_cast<std::uintptr_t>(
      numpy::descriptor_item_size(reinterpret_cast<PyObject*>(fields->descr)));
  return BorrowKey{start, end, data, gcd};
}

bool borrow_keys_conflict(const BorrowKey& a, const BorrowKey& b) {
  if (a.start == a.end || b.start == b.end) return false;
  if (b.start >= a.end || a.start >= b.end) return false;
  const std::uintptr_t divisor = std::gcd(magnitude(a.gcd), magnitude(b.gcd));
  const std::uintptr_t distance = a.data > b.data ? a.data - b.data : b.data - a.data;
  if (divisor == 0) return distance == 0;
  return distance % divisor == 0;
}

}  // namespace morlit::py
