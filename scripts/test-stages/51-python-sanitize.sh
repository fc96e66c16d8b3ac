#!/usr/bin/env bash
# In the reference root: the extension module built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the whole pytest suite run against it. Any report fails the
# run (the reports go to files, since pytest captures standard error); leak detection is off,
# as the interpreter keeps memory until it exits. The vector code is built for three targets
# only, 128-, 256- and 512-bit (SSE2, AVX2, AVX3_SPR): the suite exercises only the one this
# processor picks, and the engine stages test every target; each target left out saves minutes of
# instrumented compiling.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/reference-root.sh bash -euc '
  cmake -S . -B build/py-sanitize -G Ninja -DPython_EXECUTABLE=/usr/bin/python3 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORLIT_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS=-DHWY_DISABLED_TARGETS=HWY_SSSE3+HWY_SSE4+HWY_AVX3+HWY_AVX3_DL+HWY_AVX3_ZEN4+HWY_AVX10_2 \
    -DMORLIT_BUILD_TESTS=OFF -DMORLIT_BUILD_BENCH=OFF
  cmake --build build/py-sanitize --target _morlit
  reports=$PWD/build/py-sanitize/reports
  rm -rf "$reports" && mkdir -p "$reports"
  # The interpreter does not link the C++ runtime: preloading it with the sanitizer runtime
  # lets the sanitizer find the exception functions it wraps.
  export LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libstdc++.so.6)"
  export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1:log_path=$reports/asan
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan
  status=0
  PYTHONPATH=build/py-sanitize/python scripts/lib/run-shards.sh 4 build/py-sanitize/pytest \
    python3 -m pytest -p no:cacheprovider python/tests --shard {shard} || status=$?
  if compgen -G "$reports/*" >/dev/null; then
    cat "$reports"/*
    echo "sanitizer reports: $(ls "$reports")" >&2
    status=1
  fi
  exit $status
'
