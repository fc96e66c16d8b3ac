// The cached choice between the hardware and the software float16 forms. After the first
// float16 operation every test of it is one relaxed load.
#pragma once

#include <atomic>
#include <cstdint>

namespace morlit::detail {

enum class Fp16FormState : std::uint8_t { Unknown, Software, Hardware };

// The form in force; Unknown until the first operation asks the processor.
extern std::atomic<Fp16FormState> fp16_form_state;

// Asks the processor (once), installs the answer unless a test forced a form meanwhile,
// and returns the form in force.
Fp16FormState resolve_fp16_form();

inline bool fp16_hardware_form() {
  Fp16FormState form = fp16_form_state.load(std::memory_order_relaxed);
  if (form == Fp16FormState::Unknown) [[unlikely]] {
    form = resolve_fp16_form();
  }
  return form == Fp16FormState::Hardware;
}

// Reading of the raw processor reports, kept apart from the queries so tests can feed them.
// x86-64: cpuid leaf 1 ECX, and XCR0 (meaningful only when ECX says OSXSAVE).
bool x86_f16c_usable(std::uint32_t cpuid1_ecx, std::uint64_t xcr0);
// Linux AArch64: the AT_HWCAP word.
bool aarch64_fp16_usable(unsigned long hwcap);

}  // namespace morlit::detail
