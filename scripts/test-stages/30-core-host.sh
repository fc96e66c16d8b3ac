#!/usr/bin/env bash
# Engine build and unit tests with the host's Debian 12 compiler (GCC 12): the oldest compiler
# the code must build with.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/host-core -G Ninja -DCMAKE_CXX_COMPILER=/usr/bin/g++ -DMORLIT_BUILD_PYTHON=OFF
cmake --build build/host-core
ctest --test-dir build/host-core/core --output-on-failure --no-tests=error -j8
