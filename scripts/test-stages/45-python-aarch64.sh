#!/usr/bin/env bash
# The extension module cross-built for AArch64 at the ARMv8.0 baseline with the host's cross
# compiler, against the CPython 3.14 and NumPy 2 of the arm64 root that scripts/aarch64-sysroot.sh
# makes, and the whole pytest suite run against it by that root's interpreter under qemu-aarch64:
# once on a Cortex-A53 (no FP16 arithmetic) and once on qemu's "max" processor (FP16, SVE). "max"
# gets qemu's cheaper pointer authentication algorithm: the default one makes every function of
# Debian's arm64 binaries several times slower to emulate.
# MORLIT_EMULATED makes the suite skip the tests that start a new interpreter.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/aarch64-sysroot.sh bash -euc '
  sysroot=$MORLIT_AARCH64_SYSROOT
  work=build/py-aarch64
  # From the root: the configuration script of its Python (a shell script, so it runs here) and
  # the NumPy headers where Debian puts them.
  python_config=$sysroot/usr/bin/aarch64-linux-gnu-python3-config
  python_include=$("$python_config" --includes | grep -oE "^-I[^ ]+" | cut -c3-)
  python_soabi=$("$python_config" --extension-suffix | sed -E "s/^\.(.*)\.so$/\1/")
  cmake -S . -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu-sysroot.cmake \
    -DMORLIT_AARCH64_SYSROOT="$sysroot" -DPython_INCLUDE_DIR="$python_include" \
    -DPython_SOABI="$python_soabi" \
    -DMORLIT_NUMPY_INCLUDE_DIR="$sysroot/usr/lib/aarch64-linux-gnu/python3-numpy/numpy/_core/include" \
    -DMORLIT_BUILD_TESTS=OFF -DMORLIT_BUILD_BENCH=OFF
  cmake --build "$work" --target _morlit

  # Each processor runs the suite in four shards, the eight processes side by side: one
  # emulated interpreter keeps only one core busy. Each processor'"'"'s output follows in turn.
  cpus=(cortex-a53 max,pauth-impdef=on)
  pids=()
  for cpu in "${cpus[@]}"; do
    MORLIT_EMULATED=qemu-aarch64 PYTHONPATH="$work/python" scripts/lib/run-shards.sh 4 \
      "$work/${cpu%%,*}" qemu-aarch64 -cpu "$cpu" -L "$sysroot" "$sysroot/usr/bin/python3" \
      -m pytest -p no:cacheprovider -rs python/tests --shard {shard} \
      >"$work/pytest-${cpu%%,*}.log" 2>&1 &
    pids+=($!)
  done
  status=0
  for pid in "${pids[@]}"; do
    wait "$pid" || status=1
  done
  for cpu in "${cpus[@]}"; do
    cat "$work/pytest-${cpu%%,*}.log"
  done
  exit $status
'
