#!/usr/bin/env bash
# Engine cross-built for AArch64 (NEON and FP16 paths); its tests run under qemu-aarch64 -cpu max
# through the toolchain file's emulator setting.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/aarch64-core -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DMORLIT_BUILD_PYTHON=OFF -DMORLIT_BUILD_BENCH=OFF
cmake --build build/aarch64-core
ctest --test-dir build/aarch64-core/core --output-on-failure --no-tests=error -j8
