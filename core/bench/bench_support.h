// Timing and reporting shared by the benchmarks: best-of-n wall time, and every figure set
// against memcpy of as many bytes as the larger of the run's source and destination, timed in
// the same run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace morlit::bench {

struct Config {
  std::vector<std::size_t> sizes;  // element counts
  bool quick = false;
};

// Repetitions for a run of n elements: more for small runs, whose times are short and noisy.
inline int repetitions(const Config& config, std::size_t n) {
  if (config.quick) return 3;
  return n <= 1'000'000 ? 20 : 6;
}

template <class Body>
double best_seconds(int reps, Body&& body) {
  double best = 1e300;
  for (int r = 0; r < reps; ++r) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed.count() < best) best = elapsed.count();
  }
  return best;
}

// Makes the compiler treat the bytes at p as read, so that a copy into them is never dropped.
inline void keep_written(const void* p) {
#if defined(__GNUC__) || defined(__clang__)  // GCC and Clang, clang-cl included
  asm volatile("" : : "r"(p) : "memory");
#else  // MSVC, which has no inline assembly on x86-64 or AArch64
  // The pointer escapes to a volatile, and a signal fence lets no write move past this point.
  static const void* volatile escaped;
  escaped = p;
  std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

// memcpy of `bytes` bytes between two buffers of their own (faulted in before timing).
inline double memcpy_seconds(std::size_t bytes, int reps) {
  const std::vector<unsigned char> source(bytes, 2);
  std::vector<unsigned char> copy(bytes, 1);
  return best_seconds(reps, [&] {
    std::memcpy(copy.data(), source.data(), bytes);
    keep_written(copy.data());
  });
}

inline void print_header(const char* title) {
  std::printf("\n%s\n%-46s %10s %-8s %10s %9s %10s\n", title, "conversion", "elements", "form",
              "Melem/s", "src GB/s", "x memcpy");
}

inline void print_row(const std::string& name, std::size_t n, const std::string& form,
                      std::size_t source_bytes, double seconds, double memcpy_time) {
  std::printf("%-46s %10zu %-8s %10.1f %9.2f %10.2f\n", name.c_str(), n, form.c_str(),
              static_cast<double>(n) / seconds / 1e6,
              static_cast<double>(source_bytes) / seconds / 1e9, memcpy_time / seconds);
}

inline void print_failure(const std::string& name, std::size_t n, const char* what) {
  std::printf("%-46s %10zu  FAILED: %s\n", name.c_str(), n, what);
}

void run_kernel_benchmarks(const Config& config);
void run_loop_benchmarks(const Config& config);

}  // namespace morlit::bench
