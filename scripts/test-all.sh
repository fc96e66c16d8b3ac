#!/usr/bin/env bash
# Runs every test stage: each executable scripts/test-stages/NN-name.sh, in name order, and
# stops at the first stage that fails, exiting non-zero.
#
# A stage is a standalone bash script (set -euo pipefail) that can also be run by itself:
#   - it starts with  cd "$(dirname "$0")/../.."  to work from the checkout's top;
#   - it builds what it tests in a directory under build/ (two stages that test the same build,
#     engine and module, share its tree);
#   - it runs one test runner (ctest, pytest, or a GoogleTest program run directly) that fails
#     on any failed test and also when it ran no test (ctest --no-tests=error; pytest's exit
#     code 5 is a failure; a GoogleTest stage checks that its programs passed some test);
#   - inside the reference root it runs as  scripts/reference-root.sh bash -euc '...'.
# Numbering: 0x the build's configuration, 1x-3x engine (C++) tests, 4x and later the Python
# module; keep the NN unique.
# A stage that is not executable is skipped.
#
# Each stage's output is shown and kept in build/test-logs/<stage>.log. At the end the
# runners' closing lines of every stage are repeated ("N% tests passed, ..." from ctest,
# "N passed ... in Ns" from pytest, "[  PASSED  ] N tests." and the counts of skipped and failed
# tests from a GoogleTest program), then one line adding them up: "total: N passed, N failed".
# GoogleTest's lines count only in a stage without ctest, whose --output-on-failure repeats
# them for each failed test.
set -uo pipefail

cd "$(dirname "$0")/.."
log_dir=build/test-logs
mkdir -p "$log_dir"

summary=()
passed=0 failed=0 skipped=0
status=0
ran=0

# Adds one runner's closing line to the totals; ignores lines of any other shape. GoogleTest's
# lines count when the second argument is "gtest"; of its "[  FAILED  ]" lines only the count
# before "listed below" is a closing line, not those naming one test each.
count_closing_line() {
  local line=$1 runner=${2:-} n
  if [[ $runner == gtest && $line =~ ^\[\ \ PASSED\ \ \]\ ([0-9]+)\ tests?\.$ ]]; then
    passed=$((passed + BASH_REMATCH[1]))
  elif [[ $runner == gtest && $line =~ ^\[\ \ FAILED\ \ \]\ ([0-9]+)\ tests?,\ listed\ below:$ ]]; then
    failed=$((failed + BASH_REMATCH[1]))
  elif [[ $runner == gtest && $line =~ ^\[\ \ SKIPPED\ \]\ ([0-9]+)\ tests?,\ listed\ below:$ ]]; then
    skipped=$((skipped + BASH_REMATCH[1]))
  elif [[ $line =~ ^[0-9]+%\ tests\ passed,\ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  elif [[ $line =~ (^|[=\ ])[0-9]+\ (passed|failed|skipped|errors?|no\ tests\ ran).*\ in\ [0-9.]+s ]]; then
    for n in $(grep -oE '(^|[ =])[0-9]+ passed\b' <<<"$line" | grep -oE '[0-9]+'); do
      passed=$((passed + n))
    done
    for n in $(grep -oE '(^|[ =])[0-9]+ (failed|errors?)\b' <<<"$line" | grep -oE '[0-9]+'); do
      failed=$((failed + n))
    done
    for n in $(grep -oE '(^|[ =])[0-9]+ skipped\b' <<<"$line" | grep -oE '[0-9]+'); do
      skipped=$((skipped + n))
    done
  else
    return 1
  fi
}

for stage in scripts/test-stages/[0-9][0-9]-*.sh; do
  [[ -f $stage && -x $stage ]] || continue
  name=$(basename "$stage" .sh)
  ran=$((ran + 1))
  echo "=== stage $name ==="
  start=$SECONDS
  "$stage" </dev/null 2>&1 | tee "$log_dir/$name.log"
  rc=${PIPESTATUS[0]}
  if [[ $rc -eq 0 ]]; then
    summary+=("stage $name: ok ($((SECONDS - start))s)")
  else
    summary+=("stage $name: FAILED with exit code $rc ($((SECONDS - start))s)")
  fi
  runner=gtest
  if grep -qE '^[0-9]+% tests passed, ' "$log_dir/$name.log"; then runner=ctest; fi
  while IFS= read -r line; do
    if count_closing_line "$line" "$runner"; then summary+=("  $line"); fi
  done <"$log_dir/$name.log"
  if [[ $rc -ne 0 ]]; then
    status=1
    break
  fi
done

if [[ $ran -eq 0 ]]; then
  summary+=("no executable stage in scripts/test-stages")
  status=1
fi

echo
echo "=== summary ==="
printf '%s\n' "${summary[@]}"
if [[ $skipped -gt 0 ]]; then
  echo "total: $passed passed, $failed failed, $skipped skipped"
else
  echo "total: $passed passed, $failed failed"
fi
exit $status
