// Whether the processor has the float16 instructions the engine can use, asked once.
// Racing first callers each ask and store the same answer, so no lock is needed.
#include "cpu_features.h"

#include <atomic>
#include <cstdint>

#include "float16_form.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#elif defined(__aarch64__) && defined(__linux__)
#include <sys/auxv.h>
#endif

namespace morlit {
namespace detail {

std::atomic<Fp16FormState> fp16_form_state{Fp16FormState::Unknown};

namespace {

std::atomic<Fp16FormState> detected_form{Fp16FormState::Unknown};

bool processor_reports_fp16() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
    return false;
  }
  constexpr unsigned kOsxsave = 1u << 27;
  std::uint64_t xcr0 = 0;
  if ((ecx & kOsxsave) != 0) {
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    xcr0 = (std::uint64_t{high} << 32) | low;
  }
  return x86_f16c_usable(ecx, xcr0);
#elif defined(__aarch64__) && defined(__linux__)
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
