#!/usr/bin/env bash
# The engine on Windows, as far as a Linux host can show it, built with the pinned Highway from
# its source (scripts/highway-source.sh) and GoogleTest from Debian's source:
#   - cross-built for Windows x86-64 with MinGW-w64's GCC and linked statically; the test program
#     runs under Wine in a fresh prefix, in shards side by side. The loop suites run for every
#     vector target the processor runs, as on Linux;
#   - compiled, not linked, for Windows on AArch64 with clang against MinGW-w64's headers (no
#     AArch64 Windows runtime is at hand): the FP16 query through IsProcessorFeaturePresent,
#     clang's FP16 forms and Highway's NEON code.
set -euo pipefail
cd "$(dirname "$0")/../.."
highway_source=$(scripts/highway-source.sh)
configure=(-G Ninja -DMORLIT_SYSTEM_HIGHWAY=OFF "-DMORLIT_HIGHWAY_SOURCE=$highway_source"
  -DMORLIT_BUILD_PYTHON=OFF -DMORLIT_BUILD_BENCH=OFF)

work=build/windows-core
cmake -S . -B "$work" -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake "${configure[@]}"
cmake --build "$work" --target morlit_core_tests
tests=$work/core/tests/morlit_core_tests.exe

echo "--- Windows on AArch64, compile only (clang --target=aarch64-w64-windows-gnu)"
arm64=build/windows-arm64-core
cmake -S . -B "$arm64" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-w64-windows-gnu.cmake \
  "${configure[@]}" -DMORLIT_BUILD_TESTS=OFF
cmake --build "$arm64" --target morlit_core hwy

# 64-bit Windows keeps the stack 16-byte aligned and GCC cannot realign it for its spill slots,
# so a 32- or 64-byte aligned move to or from the stack could fault. GCC 12 spills with
# unaligned moves; this keeps it so, also for the targets this processor cannot run.
aligned_stack_moves=$(x86_64-w64-mingw32-objdump -d --no-show-raw-insn "$tests" |
  grep -E '\svmov(aps|apd|dqa|dqa32|dqa64|ntps|ntpd|ntdq|ntdqa)\s.*%[yz]mm' |
  grep -E '\(%r[sb]p\)' || true)
if [[ -n $aligned_stack_moves ]]; then
  echo "aligned 32- or 64-byte vector moves on the stack in $tests:" >&2
  head -n 20 <<<"$aligned_stack_moves" >&2
  exit 1
fi

wine=/usr/lib/wine/wine64
# A fresh prefix outside the checkout, removed afterwards: its drive links reach the whole file
# system (z: is /), which nothing that walks the checkout should follow.
wine_home=$(mktemp -d /tmp/morlit-wine.XXXXXX)
trap 'rm -rf --one-file-system "$wine_home"' EXIT
export WINEPREFIX=$wine_home/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
echo "--- $("$wine" --version) in a new prefix"
"$wine" wineboot --init >"$work/wineboot.log" 2>&1 || {
  cat "$work/wineboot.log"
  exit 1
}

# One Wine process per shard of the tests.
shards=8
status=0
scripts/lib/run-shards.sh "$shards" "$work/tests" "$wine" "$tests" --gtest_color=no \
  >"$work/tests.log" || status=1
/usr/lib/wine/wineserver64 -k 2>/dev/null || true

cat "$work/tests.log"
ran=0
for ((k = 0; k < shards; k++)); do
  passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$work/tests/shard-$k.log")
  ran=$((ran + ${passed:-0}))
done
# The per-target suites name their target last: which passed here, and which only compiled.
targets_with() {
  sed -nE "s#^\[ *$1 *\] Targets/[A-Za-z0-9]+\.[A-Za-z0-9]+/([A-Za-z0-9_]+)( .*)?\$#\1#p" \
    "$work"/tests/shard-*.log | { grep -vx ElementLoop || true; } | sort -u
}
echo "--- vector targets run under Wine: $(targets_with OK | paste -sd ' ')"
echo "--- vector targets compiled but not run by this processor:" \
  "$(comm -13 <(targets_with OK) <(targets_with SKIPPED) | paste -sd ' ')"
if [[ $ran -eq 0 ]]; then
  echo "no test passed under Wine" >&2
  status=1
fi
exit $status
