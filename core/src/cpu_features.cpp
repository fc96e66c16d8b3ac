// Whether the processor has the float16 instructions the engine can use, asked once.
// Racing first callers each ask and store the same answer, so no lock is needed.
#include "cpu_features.h"

#include <atomic>
#include <cstdint>

#include "float16_form.h"

// How the processor is asked: CPUID on x86-64 under every OS; on AArch64 the OS's record of the
// processor's features (ARM64EC code runs on an AArch64 processor, though it defines _M_X64).
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(_M_ARM64EC)
#define MORLIT_ASK_CPUID 1
#if defined(_MSC_VER)  // MSVC and clang-cl
#include <intrin.h>
#else  // GCC and Clang
#include <cpuid.h>
#endif
#elif defined(_WIN32) && (defined(__aarch64__) || defined(_M_ARM64) || defined(_M_ARM64EC))
#define MORLIT_ASK_WINDOWS 1
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// Older SDK and MinGW-w64 headers lack the name of this feature number.
#ifndef PF_ARM_V82_FP16_INSTRUCTIONS_AVAILABLE
#define PF_ARM_V82_FP16_INSTRUCTIONS_AVAILABLE 67
#endif
#elif defined(__aarch64__) && defined(__linux__)
#define MORLIT_ASK_AUXV 1
#include <sys/auxv.h>
#endif

namespace morlit {
namespace detail {

std::atomic<Fp16FormState> fp16_form_state{Fp16FormState::Unknown};

namespace {

std::atomic<Fp16FormState> detected_form{Fp16FormState::Unknown};

#if defined(MORLIT_ASK_CPUID)
// CPUID leaf 1's ECX, or 0 where the processor has no leaf 1.
std::uint32_t cpuid1_ecx() {
#if defined(_MSC_VER)
  int registers[4] = {};
  __cpuid(registers, 0);
  if (registers[0] < 1) return 0;
  __cpuid(registers, 1);
  return static_cast<std::uint32_t>(registers[2]);
#else
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return 0;
  return ecx;
#endif
}

// XCR0, the register state the OS saves; readable only where CPUID reports OSXSAVE.
std::uint64_t xcr0() {
#if defined(_MSC_VER)
  return _xgetbv(0);
#else
  std::uint32_t low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (std::uint64_t{high} << 32) | low;
#endif
}
#endif

bool processor_reports_fp16() {
#if defined(MORLIT_ASK_CPUID)
  constexpr std::uint32_t kOsxsave = 1u << 27;
  const std::uint32_t ecx = cpuid1_ecx();
  return x86_f16c_usable(ecx, (ecx & kOsxsave) != 0 ? xcr0() : 0);
#elif defined(MORLIT_ASK_WINDOWS)
  // Non-zero when the processor has the half-precision arithmetic instructions.
  return IsProcessorFeaturePresent(PF_ARM_V82_FP16_INSTRUCTIONS_AVAILABLE) != 0;
#elif defined(MORLIT_ASK_AUXV)
  return aarch64_fp16_usable(getauxval(AT_HWCAP));
#else
  return false;
#endif
}

Fp16FormState detect() {
  Fp16FormState form = detected_form.load(std::memory_order_relaxed);
  if (form == Fp16FormState::Unknown) {
    form = processor_reports_fp16() ? Fp16FormState::Hardware : Fp16FormState::Software;
    detected_form.store(form, std::memory_order_relaxed);
  }
  return form;
}

}  // namespace

bool x86_f16c_usable(std::uint32_t cpuid1_ecx, std::uint64_t xcr0) {
  constexpr std::uint32_t kF16c = 1u << 29;
  constexpr std::uint32_t kAvx = 1u << 28;
  constexpr std::uint32_t kOsxsave = 1u << 27;
  // VEX-encoded instructions fault unless the OS saves the XMM and YMM state.
  constexpr std::uint64_t kXmmYmmState = 0x6;
  constexpr std::uint32_t kNeeded = kF16c | kAvx | kOsxsave;
  return (cpuid1_ecx & kNeeded) == kNeeded && (xcr0 & kXmmYmmState) == kXmmYmmState;
}

bool aarch64_fp16_usable(unsigned long hwcap) {
  // HWCAP_FPHP: scalar half-precision arithmetic, which the add and subtract forms use.
  constexpr unsigned long kFphp = 1ul << 9;
  return (hwcap & kFphp) != 0;
}

Fp16FormState resolve_fp16_form() {
  Fp16FormState expected = Fp16FormState::Unknown;
  const Fp16FormState answer = detect();
  // A form forced in the meantime stays.
  if (fp16_form_state.compare_exchange_strong(expected, answer, std::memory_order_relaxed)) {
    return answer;
  }
  return expected;
}

}  // namespace detail

bool fp16_hardware_available() {
  return detail::detect() == detail::Fp16FormState::Hardware;
}

bool use_fp16_hardware() {
  return detail::fp16_hardware_form();
}

void force_fp16_form(Fp16Form form) {
  using detail::Fp16FormState;
  Fp16FormState state = detail::detect();
  // Hardware where the processor lacks it stays software: never run an instruction it lacks.
  if (form == Fp16Form::Software) {
    state = Fp16FormState::Software;
  }
  detail::fp16_form_state.store(state, std::memory_order_relaxed);
}

}  // namespace morlit
