// The float16 capability: reading the processor's reports, caching, and the test hook.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cpu_features.h"
#include "float16_form.h"

namespace morlit {
namespace {

TEST(CpuFeatures, X86NeedsF16cAvxAndSavedYmmState) {
  constexpr std::uint32_t kF16c = 1u << 29, kAvx = 1u << 28, kOsxsave = 1u << 27;
  const struct {
    std::uint32_t ecx;
    std::uint64_t xcr0;
    bool usable;
  } cases[] = {
      {kF16c | kAvx | kOsxsave, 0x7, true},
      {kF16c | kAvx | kOsxsave | 0x1, 0xE7, true},
      {kAvx | kOsxsave, 0x7, false},          // no F16C
      {kF16c | kOsxsave, 0x7, false},         // no AVX
      {kF16c | kAvx, 0x7, false},             // OS does not expose XSAVE
      {kF16c | kAvx | kOsxsave, 0x3, false},  // YMM state not saved
      {kF16c | kAvx | kOsxsave, 0x5, false},  // XMM state not saved
      {0, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::x86_f16c_usable(c.ecx, c.xcr0), c.usable)
        << std::hex << "ecx " << c.ecx << " xcr0 " << c.xcr0;
  }
}

TEST(CpuFeatures, Aarch64NeedsScalarHalfPrecisionArithmetic) {
  EXPECT_TRUE(detail::aarch64_fp16_usable(1ul << 9));
  EXPECT_TRUE(detail::aarch64_fp16_usable((1ul << 9) | (1ul << 10) | 0xFF));
  EXPECT_FALSE(detail::aarch64_fp16_usable(1ul << 10));  // vector only
  EXPECT_FALSE(detail::aarch64_fp16_usable(0xFF));
  EXPECT_FALSE(detail::aarch64_fp16_usable(0));
}

TEST(CpuFeatures, HookForcesAndDetectRestores) {
  const bool available = fp16_hardware_available();
  EXPECT_EQ(use_fp16_hardware(), available);

  force_fp16_form(Fp16Form::Software);
  EXPECT_FALSE(use_fp16_hardware());
  EXPECT_EQ(fp16_hardware_available(), available);  // the processor's answer is untouched

  force_fp16_form(Fp16Form::Hardware);
  EXPECT_EQ(use_fp16_hardware(), available);  // never hardware the processor lacks

  force_fp16_form(Fp16Form::Software);
  force_fp16_form(Fp16Form::Detect);
  EXPECT_EQ(use_fp16_hardware(), available);
}

// The answer agrees with what the kernel tells about the processor, where it tells. Under an
// emulator the list may describe the host instead, with the other architecture's heading.
TEST(CpuFeatures, AgreesWithTheKernelsCpuList) {
#if defined(__x86_64__)
  const std::string heading = "flags";
  const std::string feature = " f16c ";
#elif defined(__aarch64__)
  const std::string heading = "Features";
  const std::string feature = " fphp ";
#else
  const std::string heading;
  const std::string feature;
#endif
  std::cout << "float16 hardware available: " << fp16_hardware_available() << '\n';
  if (heading.empty()) {
    EXPECT_FALSE(fp16_hardware_available());
    return;
  }
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  std::string flags;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind(heading, 0) == 0 && line.find(':') != std::string::npos) {
      flags = line.substr(line.find(':') + 1);
      flags.push_back(' ');
      break;
    }
  }
  if (flags.empty()) {
    GTEST_SKIP() << "/proc/cpuinfo lists no " << heading << " here";
  }
#if defined(__aarch64__)
  EXPECT_EQ(fp16_hardware_available(), flags.find(feature) != std::string::npos) << flags;
#else
  // x86 also needs the OS to save the YMM state, which the list does not show.
  if (fp16_hardware_available()) {
    EXPECT_NE(flags.find(feature), std::string::npos) << flags;
  }
#endif
}

}  // namespace
}  // namespace morlit
