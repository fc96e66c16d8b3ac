#!/usr/bin/env bash
# The extension module built in the reference root (CPython 3.14, NumPy 2) and the whole pytest
# suite run against it.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/reference-root.sh bash -euc '
  # The build tree of stage 10, configured alike: after it, only the module is left to build.
  cmake -S . -B build/reference -G Ninja -DPython_EXECUTABLE=/usr/bin/python3
  cmake --build build/reference --target _morlit
  PYTHONPATH=build/reference/python scripts/lib/run-shards.sh 4 build/reference/pytest \
    python3 -m pytest -p no:cacheprovider python/tests --shard {shard}
'
