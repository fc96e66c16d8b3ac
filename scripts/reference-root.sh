#!/usr/bin/env bash
# Runs a command inside the reference environment: a Debian testing root (CPython 3.14,
# NumPy 2, current GCC) made with debootstrap outside the checkout.
#
#   scripts/reference-root.sh [command ...]     (no command: an interactive bash)
#
# The root lives at ${MORLIT_REFERENCE_ROOT:-/var/tmp/morlit-reference-root}. The first call
# installs debootstrap on the host when it is missing and creates the root (about a minute)
# from the host's own Debian mirror (scripts/lib/debian-mirror.sh);
# later calls only install packages that are missing. The checkout holding this script is
# bind-mounted at its own path inside the root, so absolute paths (CMake caches, build
# directories) are the same inside and out. The command starts in the current
# directory when that lies inside the checkout, else at the checkout's top.
#
# Mounts are made in a private mount namespace (unshare), so they vanish with the command
# however it ends; nothing is left mounted on the host. This needs root (CAP_SYS_ADMIN).
#
# The command gets a clean environment: PATH, HOME, LANG, TERM, plus CI, MORLIT_*, the
# sanitizer option variables and PYTEST_ADDOPTS when set.
#
# Concurrent calls are safe: creating or completing the root takes an exclusive lock on
# "<root>.lock", running a command holds a shared one.
set -euo pipefail

root=${MORLIT_REFERENCE_ROOT:-/var/tmp/morlit-reference-root}
suite=testing
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
packages=(
  python3 python3-dev python3-numpy python3-pytest python3-hypothesis python3-pip python3-venv
  python3-scikit-build-core python3-packaging g++ binutils cmake ninja-build googletest libgtest-dev
  libhwy-dev
)

setup_log="$root.setup.log"
# shellcheck source=scripts/lib/setup-once.sh
source "$checkout/scripts/lib/setup-once.sh"
# shellcheck source=scripts/lib/debian-mirror.sh
source "$checkout/scripts/lib/debian-mirror.sh"

log() { echo "reference-root: $*" >&2; }

# Fast completeness check from the host, reading the root's dpkg database directly.
root_is_complete() {
  [[ -x $root/usr/bin/apt-get && -f $root/etc/apt/apt.conf.d/90morlit ]] || return 1
  local status
  status=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Abbrev}\n' \
    "${packages[@]}" 2>/dev/null) || return 1
  [[ $(grep -c '^ii' <<<"$status") -eq ${#packages[@]} ]]
}

# Runs a command chrooted in $1 with /proc, /dev and /sys mounted, in a private mount namespace.
run_in_root() {
  local dir=$1
  shift
  unshare --mount --propagation private -- bash -euc '
    dir=$1 checkout=$2 workdir=$3
    shift 3
    mount -t proc proc "$dir/proc"
    mount --rbind /dev "$dir/dev"
    mount --rbind /sys "$dir/sys"
    mkdir -p "$dir$checkout"
    mount --bind "$checkout" "$dir$checkout"
    cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
    exec chroot "$dir" /bin/sh -c "cd \"\$0\" && exec \"\$@\"" "$workdir" "$@"
  ' bash "$dir" "$checkout" "$(inner_workdir)" "$@"
}

inner_workdir() {
  local here
  here=$(pwd -P)
  if [[ $here == "$checkout" || $here == "$checkout"/* ]]; then
    echo "$here"
  else
    echo "$checkout"
  fi
}

clean_env() {
  local -a env=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
    LANG=C.UTF-8 "TERM=${TERM:-dumb}")
  local name
  for name in $(compgen -e); do
    case $name in
      CI | MORLIT_* | ASAN_OPTIONS | UBSAN_OPTIONS | LSAN_OPTIONS | PYTEST_ADDOPTS)
        env+=("$name=${!name}")
        ;;
    esac
  done
  printf '%s\0' "${env[@]}"
}

apt_in_root() {
  run_in_root "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    LANG=C.UTF-8 apt-get -q -y "${@:2}"
}

configure_apt() {
  local dir=$1
  # The mirror may serve a Release file past its Valid-Until date; the signature is still checked.
  cat >"$dir/etc/apt/apt.conf.d/90morlit" <<'EOF'
Acquire::Check-Valid-Until "false";
Acquire::Languages "none";
APT::Install-Recommends "false";
APT::Install-Suggests "false";
Dpkg::Options { "--force-unsafe-io"; };
EOF
}

create_root() {
  local tmp="$root.partial" mirror
  mirror=$(debian_mirror)
  if [[ -e $root ]] && ! rmdir "$root" 2>/dev/null; then
    log "$root exists but holds no Debian root; remove it or set MORLIT_REFERENCE_ROOT"
    return 1
  fi
  rm -rf --one-file-system "$tmp"
  "$checkout/scripts/setup-host.sh" reference-root
  SECONDS=0
  log "creating Debian $suite root at $root (log: $setup_log)"
  # debootstrap mounts /proc and /sys in the target; a private namespace drops them on any exit.
  quietly unshare --mount --propagation private -- \
    debootstrap --variant=minbase --components=main "$suite" "$tmp" "$mirror"
  log "debootstrap took ${SECONDS}s"
  configure_apt "$tmp"
  echo "deb $mirror $suite main" >"$tmp/etc/apt/sources.list"
  quietly apt_in_root "$tmp" update
  quietly apt_in_root "$tmp" install "${packages[@]}"
  quietly apt_in_root "$tmp" clean
  mv "$tmp" "$root"
  log "root ready after ${SECONDS}s"
}

complete_root() {
  log "installing missing packages in $root (log: $setup_log)"
  configure_apt "$root"
  quietly apt_in_root "$root" update
  quietly apt_in_root "$root" install "${packages[@]}"
  quietly apt_in_root "$root" clean
}

make_root() {
  if [[ -x $root/usr/bin/apt-get ]]; then complete_root; else create_root; fi
}

mkdir -p "$(dirname "$root")"
hold_when_complete "$root.lock" root_is_complete make_root

[[ $# -gt 0 ]] || set -- bash
mapfile -d '' env_vars < <(clean_env)
run_in_root "$root" env -i "${env_vars[@]}" "$@"
