#!/usr/bin/env bash
# Engine build and unit tests in the reference root (Debian testing: current GCC and CMake).
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/reference-root.sh bash -euc '
  cmake -S . -B build/reference-core -G Ninja -DMORLIT_BUILD_PYTHON=OFF
  cmake --build build/reference-core
  ctest --test-dir build/reference-core/core --output-on-failure --no-tests=error -j8
'
