#include "ndarray/overlap.h"

#include <cstdint>
#include <cstring>

namespace morlit::py {

bool needs_source_copy(const ByteRun& source, const ByteRun& destination) {
  if (source.bytes() == 0 || destination.bytes() == 0) return false;
  const auto source_start = reinterpret_cast<std::uintptr_t>(source.data);
  const auto destination_start = reinterpret_cast<std::uintptr_t>(destination.data);
  const bool overlap = source_start < destination_start + destination.bytes() &&
                       destination_start < source_start + source.bytes();
  if (!overlap) return false;
  return source_start != destination_start || source.width != destination.width;
}

std::unique_ptr<unsigned char[]> copy_bytes(const ByteRun& run) {
  auto copy = std::make_unique_for_overwrite<unsigned char[]>(run.bytes());
  std::memcpy(copy.get(), run.data, run.bytes());
  return copy;
}

}  // namespace morlit::py
