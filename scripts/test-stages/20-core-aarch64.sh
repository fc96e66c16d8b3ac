#!/usr/bin/env bash
# Engine cross-built for AArch64 at the ARMv8.0-A baseline; its tests run under qemu-aarch64,
# once on a processor with every feature qemu emulates (FP16, SVE, SVE2; with qemu's cheaper
# pointer authentication, as the Python stage) and once on a
# Cortex-A53 (ARMv8.0, no FP16: the software float16 forms and the NEON vector target).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/aarch64-core -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DMORLIT_BUILD_PYTHON=OFF -DMORLIT_BUILD_BENCH=OFF
cmake --build build/aarch64-core
for cpu in max,pauth-impdef=on cortex-a53; do
  echo "--- qemu-aarch64 -cpu $cpu"
  QEMU_CPU=$cpu ctest --test-dir build/aarch64-core/core --output-on-failure --no-tests=error -j8
done
