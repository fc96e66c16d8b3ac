// Alignment-safe element loads and stores: NumPy buffers need not be aligned to their
// element size, so every access goes through memcpy, which compiles to a plain move.
#pragma once

#include <cstddef>
#include <cstring>

namespace morlit {

template <class T>
inline T load_element(const void* base, std::size_t index) {
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(base) + index * sizeof(T), sizeof(T));
  return value;
}

template <class T>
inline void store_element(void* base, std::size_t index, T value) {
  std::memcpy(static_cast<unsigned char*>(base) + index * sizeof(T), &value, sizeof(T));
}

}  // namespace morlit
