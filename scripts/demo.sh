#!/usr/bin/env bash
# Sets up what it needs and runs a short demonstration in the reference root.
#   - With the extension module (python/CMakeLists.txt) and examples/demo.py: builds the module
#     in build/reference-demo and runs examples/demo.py with the root's Python against it.
#   - Otherwise: builds the engine in build/reference-core and runs its benchmark program in
#     quick mode.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-host.sh

if [[ -f python/CMakeLists.txt && -f examples/demo.py ]]; then
  exec scripts/reference-root.sh bash -euc '
    cmake -S . -B build/reference-demo -G Ninja -DMORLIT_BUILD_TESTS=OFF -DMORLIT_BUILD_BENCH=OFF
    cmake --build build/reference-demo
    module=$(find build/reference-demo -name "_morlit*.so" -print -quit)
    [[ -n $module ]] || { echo "demo: the build made no _morlit module" >&2; exit 1; }
    PYTHONPATH=$(dirname "$module") exec python3 examples/demo.py
  '
fi

exec scripts/reference-root.sh bash -euc '
  if ! compgen -G "core/bench/*.cpp" >/dev/null; then
    echo "demo: nothing to demonstrate yet (no program in core/bench)" >&2
    exit 1
  fi
  cmake -S . -B build/reference-core -G Ninja -DMORLIT_BUILD_PYTHON=OFF
  cmake --build build/reference-core --target morlit_core_bench
  exec build/reference-core/core/bench/morlit_core_bench --quick
'
