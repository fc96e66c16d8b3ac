#!/usr/bin/env bash
# Runs a command with an AArch64 Debian testing root at hand: the arm64 packages of CPython 3.14,
# NumPy 2, pytest, hypothesis and Highway, for cross-building against and for running the
# target's interpreter under qemu-aarch64 -L.
#
#   scripts/aarch64-sysroot.sh [command ...]     (no command: prints the root's path)
#
# The command gets the root's path in MORLIT_AARCH64_SYSROOT. The root lives inside the reference
# root (scripts/reference-root.sh), at <reference root>/opt/morlit-aarch64-sysroot. The first
# call makes it (some 15 seconds): apt resolves the packages for arm64 against an empty package
# status, and dpkg -x unpacks them. No maintainer script runs, so no binfmt handler is needed;
# what those scripts would have made is added by hand: the merged-/usr links, the BLAS and LAPACK
# alternatives, and the compiled Python modules (compiled by the reference root's own CPython,
# as compiling them under emulation takes minutes). Later calls only check a stamp file; a
# changed package list makes the root again.
#
# Concurrent calls are safe: making the root takes an exclusive lock on "<root>.lock", running a
# command holds a shared one.
set -euo pipefail

checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
reference_root=${MORLIT_REFERENCE_ROOT:-/var/tmp/morlit-reference-root}
suite=testing
inner_path=/opt/morlit-aarch64-sysroot
sysroot=$reference_root$inner_path
packages=(python3 python3-dev python3-numpy python3-pytest python3-hypothesis libhwy-dev)

stamp="$sysroot/.morlit-packages"
setup_log="$sysroot.setup.log"
# shellcheck source=scripts/lib/setup-once.sh
source "$checkout/scripts/lib/setup-once.sh"
# shellcheck source=scripts/lib/debian-mirror.sh
source "$checkout/scripts/lib/debian-mirror.sh"

log() { echo "aarch64-sysroot: $*" >&2; }

root_is_complete() {
  [[ -f $stamp && $(<"$stamp") == "${packages[*]}" ]]
}

# A private apt for arm64: its own sources, lists, downloads and an empty package status, so
# that it resolves every dependency and touches nothing of the host's.
write_apt_config() {
  local dir=$1 mirror
  mirror=$(debian_mirror)
  mkdir -p "$dir"/{etc/apt.conf.d,etc/preferences.d,etc/sources.list.d,etc/trusted.gpg.d} \
    "$dir"/lists/partial "$dir"/cache/archives/partial
  : >"$dir/status"
  # The reference root's keyring is Debian testing's own, newer than the host's.
  echo "deb [signed-by=$reference_root/usr/share/keyrings/debian-archive-keyring.gpg]" \
    "$mirror $suite main" >"$dir/etc/sources.list"
  cat >"$dir/apt.conf" <<EOF
#clear APT::Architectures;
APT::Architecture "arm64";
APT::Architectures { "arm64"; };
APT::Install-Recommends "false";
APT::Install-Suggests "false";
Acquire::Check-Valid-Until "false";
Acquire::Languages "none";
Dir::State "$dir";
Dir::State::Lists "$dir/lists";
Dir::State::status "$dir/status";
Dir::Cache "$dir/cache";
Dir::Etc "$dir/etc";
Dir::Etc::SourceList "$dir/etc/sources.list";
Dir::Etc::SourceParts "$dir/etc/sources.list.d";
Dir::Etc::Parts "$dir/etc/apt.conf.d";
Dir::Etc::PreferencesParts "$dir/etc/preferences.d";
Dir::Etc::TrustedParts "$dir/etc/trusted.gpg.d";
EOF
}

make_root() {
  local tmp="$sysroot.partial" apt_dir="$sysroot.apt" deb
  rm -rf --one-file-system "$sysroot" "$tmp" "$apt_dir"
  SECONDS=0
  log "making the arm64 root at $sysroot (log: $setup_log)"
  write_apt_config "$apt_dir"
  quietly env APT_CONFIG="$apt_dir/apt.conf" apt-get -q update
  quietly env APT_CONFIG="$apt_dir/apt.conf" apt-get -q -y install --download-only "${packages[@]}"
  mkdir -p "$tmp"
  for deb in "$apt_dir"/cache/archives/*.deb; do
    quietly dpkg -x "$deb" "$tmp"
  done
  # Debian's merged /usr; the dynamic loader, for one, is named /lib/ld-linux-aarch64.so.1.
  ln -s usr/bin "$tmp/bin"
  ln -s usr/sbin "$tmp/sbin"
  ln -s usr/lib "$tmp/lib"
  # The links update-alternatives would make for the reference BLAS and LAPACK NumPy loads.
  ln -s blas/libblas.so.3 "$tmp/usr/lib/aarch64-linux-gnu/libblas.so.3"
  ln -s lapack/liblapack.so.3 "$tmp/usr/lib/aarch64-linux-gnu/liblapack.so.3"
  # Byte code does not depend on the processor, and both roots have Debian testing's CPython.
  local -a module_dirs=("$tmp"/usr/lib/python3*)
  quietly "$checkout/scripts/reference-root.sh" python3 -m compileall -q -j8 \
    "${module_dirs[@]#"$reference_root"}"
  echo "${packages[*]}" >"$tmp/.morlit-packages"
  mv "$tmp" "$sysroot"
  rm -rf --one-file-system "$apt_dir"
  log "root ready after ${SECONDS}s"
}

# The reference root first: making the arm64 root inside a missing one would block its creation.
"$checkout/scripts/reference-root.sh" true

hold_when_complete "$sysroot.lock" root_is_complete make_root

if [[ $# -eq 0 ]]; then
  echo "$sysroot"
  exit 0
fi
MORLIT_AARCH64_SYSROOT=$sysroot exec "$@"
