#!/usr/bin/env bash
# Runs a test command as N shards side by side, then prints each shard's output in turn and exits
# non-zero when any shard failed:
#
#   scripts/lib/run-shards.sh N LOG_DIR COMMAND...
#
# Shard K of N gets "K/N" for every argument "{shard}" (pytest's --shard, python/tests/conftest.py)
# and GoogleTest's sharding variables, GTEST_SHARD_INDEX=K and GTEST_TOTAL_SHARDS=N. Its output,
# with carriage returns dropped (Windows programs end lines with CR LF), is kept in
# LOG_DIR/shard-K.log. One test process keeps one core busy; the tests are independent.
set -uo pipefail
shards=$1 log_dir=$2
shift 2
mkdir -p "$log_dir"
pids=()
for ((k = 0; k < shards; k++)); do
  command=("${@//\{shard\}/$k/$shards}")
  (
    GTEST_SHARD_INDEX=$k GTEST_TOTAL_SHARDS=$shards "${command[@]}" </dev/null 2>&1 |
      tr -d '\r' >"$log_dir/shard-$k.log"
    exit "${PIPESTATUS[0]}"
  ) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
for ((k = 0; k < shards; k++)); do
  echo "--- shard $k/$shards of: $*"
  cat "$log_dir/shard-$k.log"
done
exit $status
