// The five block kernels, through the entry point and through each form the build has.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "vector/kernel_forms.h"

namespace morlit::bench {
namespace {

using kernels::Kernel;

struct KernelCase {
  Kernel kernel;
  std::uint8_t mode;
  const char* mode_name;
  double low, high;  // source values, inside what converts without an error
};

// Source bytes of n values drawn from [low, high).
std::vector<unsigned char> source_bytes(Kernel kernel, std::size_t n, double low, double high) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> values(low, high);
  std::vector<unsigned char> bytes(n * kernels::source_width(kernel));
  for (std::size_t i = 0; i < n; ++i) {
    const double v = values(random);
    if (kernels::source_width(kernel) == 4) {
      const auto f = static_cast<float>(v);
      std::memcpy(bytes.data() + 4 * i, &f, 4);
    } else {
      std::memcpy(bytes.data() + 8 * i, &v, 8);
    }
  }
  return bytes;
}

}  // namespace

void run_kernel_benchmarks(const Config& config) {
  print_header("block kernels");
  std::vector<KernelCase> cases = {
      {Kernel::Float32ToUint8Clamp, 0, "nearest-even", -20.0, 280.0},
      {Kernel::Float64ToUint8Clamp, 0, "nearest-even", -20.0, 280.0},
      {Kernel::Float64ToInt32Checked, 0, "nearest-even", -2e9, 2e9},
      {Kernel::Float64ToInt32Clamp, 0, "nearest-even", -3e9, 3e9},
      {Kernel::Float64ToFloat32, 1, "checked", -1e30, 1e30},
  };
  if (!config.quick) {
    cases.push_back({Kernel::Float32ToUint8Clamp, 3, "towards-negative", -20.0, 280.0});
    cases.push_back({Kernel::Float64ToInt32Checked, 2, "towards-positive", -2e9, 2e9});
    cases.push_back({Kernel::Float64ToFloat32, 0, "clamp", -1e30, 1e30});
  }
  const std::vector<kernels::KernelForm> forms = kernels::kernel_forms();
  for (const std::size_t n : config.sizes) {
    const int reps = repetitions(config, n);
    for (const KernelCase& c : cases) {
      const std::string name = std::string(kernels::kernel_name(c.kernel)) + " " + c.mode_name;
      const std::vector<unsigned char> src = source_bytes(c.kernel, n, c.low, c.high);
      std::vector<unsigned char> dst(n * kernels::target_width(c.kernel), 1);
      const double copy_time = memcpy_seconds(std::max(src.size(), dst.size()), reps);
      for (const kernels::KernelForm& form : forms) {
        // The scalar drivers alone are slow; one size is enough to show them.
        if (config.quick && !form.entry_point) continue;
        if (!form.entry_point && form.loops == nullptr && n > config.sizes.front()) continue;
        CastResult result;
        const double seconds = best_seconds(reps, [&] {
          result = kernels::run_kernel(c.kernel, form, src.data(), n, dst.data(), n, c.mode);
        });
        if (result) {
          print_failure(name, n, "unexpected conversion error");
          continue;
        }
        print_row(name, n, form.entry_point ? "entry" : form.name, src.size(), seconds, copy_time);
      }
    }
  }
}

}  // namespace morlit::bench
