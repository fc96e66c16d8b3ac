// Input and output runs that share memory.
//
// The engine converts element i of the source into element i of the destination in index
// order (block kernels read a whole block before storing it). That is only safe on shared
// memory when both runs start at the same address with the same element width: each element is
// then read before it is overwritten. Any other overlap would read elements already replaced by
// converted ones, so the conversion must read from a copy of the input.
#pragma once

#include <cstddef>
#include <memory>

namespace morlit::py {

struct ByteRun {
  const void* data;
  std::size_t count;  // elements
  std::size_t width;  // bytes per element

  std::size_t bytes() const { return count * width; }
};

// True when `source` must be copied before converting it into `destination`.
bool needs_source_copy(const ByteRun& source, const ByteRun& destination);

// A private copy of a run's bytes (heap exhaustion throws std::bad_alloc).
std::unique_ptr<unsigned char[]> copy_bytes(const ByteRun& run);

}  // namespace morlit::py
