#!/usr/bin/env bash
# Engine build and unit tests in the reference root (Debian testing: current GCC and CMake). The
# build tree, module included, is the one stage 41 tests the module in.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/reference-root.sh bash -euc '
  cmake -S . -B build/reference -G Ninja -DPython_EXECUTABLE=/usr/bin/python3
  cmake --build build/reference
  ctest --test-dir build/reference/core --output-on-failure --no-tests=error -j8
'
