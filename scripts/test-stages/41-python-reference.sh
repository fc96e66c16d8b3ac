#!/usr/bin/env bash
# The extension module built in the reference root (CPython 3.14, NumPy 2) and the whole pytest
# suite run against it.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/reference-root.sh bash -euc '
  cmake -S . -B build/py-reference -G Ninja -DPython_EXECUTABLE=/usr/bin/python3 \
    -DMORLIT_BUILD_TESTS=OFF -DMORLIT_BUILD_BENCH=OFF
  cmake --build build/py-reference --target _morlit
  PYTHONPATH=build/py-reference/python python3 -m pytest -p no:cacheprovider python/tests
'
