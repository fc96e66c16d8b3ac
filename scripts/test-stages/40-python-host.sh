#!/usr/bin/env bash
# The extension module built against Debian 12's CPython 3.11 and NumPy 1.24 (/usr/bin/python3),
# and the whole pytest suite run against it.
set -euo pipefail
cd "$(dirname "$0")/../.."
# The build tree of stage 30, configured alike: after it, only the module is left to build.
cmake -S . -B build/host -G Ninja -DCMAKE_CXX_COMPILER=/usr/bin/g++ -DPython_EXECUTABLE=/usr/bin/python3
cmake --build build/host --target _morlit
PYTHONPATH=build/host/python scripts/lib/run-shards.sh 4 build/host/pytest \
  /usr/bin/python3 -m pytest -p no:cacheprovider python/tests --shard {shard}
