#!/usr/bin/env bash
# Builds the extension module in the reference root (build/reference-demo) and runs
# examples/demo.py with the root's Python against it. The root has every build tool; the host
# needs only what makes the root (scripts/setup-host.sh reference-root, which
# scripts/reference-root.sh runs when it creates the root).
set -euo pipefail
cd "$(dirname "$0")/.."

exec scripts/reference-root.sh bash -euc '
  cmake -S . -B build/reference-demo -G Ninja -DMORLIT_BUILD_TESTS=OFF -DMORLIT_BUILD_BENCH=OFF
  cmake --build build/reference-demo
  module=$(find build/reference-demo -name "_morlit*.so" -print -quit)
  [[ -n $module ]] || { echo "demo: the build made no _morlit module" >&2; exit 1; }
  PYTHONPATH=$(dirname "$module") exec python3 examples/demo.py
'
