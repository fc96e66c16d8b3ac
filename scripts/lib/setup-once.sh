# shellcheck shell=bash disable=SC2154
# Sourced by the scripts that make an environment on first use and then run commands in it
# (reference-root.sh, aarch64-sysroot.sh). The caller defines log and sets setup_log.

# Runs a setup step with its output in $setup_log, shown only when the step fails.
quietly() {
  "$@" >>"$setup_log" 2>&1 || {
    tail -n 40 "$setup_log" >&2
    log "failed: $* (full log: $setup_log)"
    return 1
  }
}

# hold_when_complete LOCK_FILE IS_COMPLETE MAKE: returns holding a shared lock on LOCK_FILE
# (on descriptor 9, which commands started afterwards inherit), once the check IS_COMPLETE
# succeeds; when it fails, runs MAKE first under an exclusive lock, so that one caller makes
# the environment while the others wait.
hold_when_complete() {
  local is_complete=$2 make=$3
  exec 9>>"$1"
  flock -s 9
  "$is_complete" && return 0
  flock -u 9
  flock -x 9
  if ! "$is_complete"; then
    : >"$setup_log"
    "$make"
  fi
  flock -s 9
}
