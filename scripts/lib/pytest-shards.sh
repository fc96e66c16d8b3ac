#!/usr/bin/env bash
# Runs a pytest command as N shards side by side, each with "--shard K/N" appended (every N-th
# collected test, see python/tests/conftest.py), then prints each shard's output in turn, with its
# closing line, and exits non-zero when any shard failed:
#
#   scripts/lib/pytest-shards.sh N LOG_DIR COMMAND...
#
# One pytest process keeps one core busy; the suite's tests are independent of each other.
set -uo pipefail
shards=$1 log_dir=$2
shift 2
mkdir -p "$log_dir"
pids=()
for ((k = 0; k < shards; k++)); do
  "$@" --shard "$k/$shards" >"$log_dir/pytest-shard-$k.log" 2>&1 </dev/null &
  pids+=($!)
done
status=0
for k in "${!pids[@]}"; do
  wait "${pids[$k]}" || status=1
done
for ((k = 0; k < shards; k++)); do
  echo "--- pytest shard $k/$shards: $*"
  cat "$log_dir/pytest-shard-$k.log"
done
exit $status
