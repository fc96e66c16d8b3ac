// Which processor features the engine may use, asked once per process.
#pragma once

namespace morlit {

// True when the processor converts (and, on AArch64, adds) float16 in hardware.
// The first call asks the processor; later calls read the cached answer.
bool fp16_hardware_available();

// True when the float16 operations take their hardware form: the processor has it and no
// test has forced the software form.
bool use_fp16_hardware();

// Test hook: force the software or the hardware form (the latter only where available),
// or go back to the processor's answer.
enum class Fp16Form { Detect, Software, Hardware };
void force_fp16_form(Fp16Form form);

}  // namespace morlit
