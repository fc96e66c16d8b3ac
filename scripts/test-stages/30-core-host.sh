#!/usr/bin/env bash
# Engine build and unit tests with the host's Debian 12 compiler (GCC 12): the oldest compiler
# the code must build with. The build tree, module included, is the one stage 40 tests the module
# in.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/host -G Ninja -DCMAKE_CXX_COMPILER=/usr/bin/g++ -DPython_EXECUTABLE=/usr/bin/python3
cmake --build build/host
ctest --test-dir build/host/core --output-on-failure --no-tests=error -j8
