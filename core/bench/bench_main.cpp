// morlit_core_bench: throughput of the block kernels and of a sample of element loops, each
// against memcpy of the same source bytes. --quick runs a short subset.
#include <cstdio>
#include <cstring>

#include "bench_support.h"

int main(int argc, char** argv) {
  morlit::bench::Config config;
  config.sizes = {1'000'000, 10'000'000};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      config.quick = true;
      config.sizes = {1'000'000};
    } else {
      std::fprintf(stderr, "usage: %s [--quick]\n", argv[0]);
      return 2;
    }
  }
  std::printf(
      "x memcpy: the conversion's speed over memcpy's of as many bytes as the larger of the "
      "run's source and destination (best of several runs)\n");
  morlit::bench::run_kernel_benchmarks(config);
  morlit::bench::run_loop_benchmarks(config);
  return 0;
}
