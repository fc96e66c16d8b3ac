#!/usr/bin/env bash
# The extension module built against Debian 12's CPython 3.11 and NumPy 1.24 (/usr/bin/python3),
# and the whole pytest suite run against it.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/py-host -G Ninja -DPython_EXECUTABLE=/usr/bin/python3 \
  -DMORLIT_BUILD_TESTS=OFF -DMORLIT_BUILD_BENCH=OFF
cmake --build build/py-host --target _morlit
PYTHONPATH=build/py-host/python /usr/bin/python3 -m pytest -p no:cacheprovider python/tests
