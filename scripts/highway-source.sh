#!/usr/bin/env bash
# Prints the path of the pinned Highway release's source tarball, taken from Debian's archive on
# first use: Debian's source package of that release carries the upstream tarball unchanged, so
# it has the SHA-256 that cmake/highway.cmake pins. Builds that may not download pass the path
# as MORLIT_HIGHWAY_SOURCE.
#
#   scripts/highway-source.sh
#
# The tarball is kept in ${MORLIT_SOURCE_CACHE:-build/sources} of the checkout, which the
# reference root sees at the same path (scripts/reference-root.sh). The archive is the
# host's own Debian mirror (scripts/lib/debian-mirror.sh); the source package is looked up in
# Debian testing and unstable, whichever still has a revision of the pinned release. apt runs
# with a private configuration and touches nothing of the host's. The archive is verified with
# the host's keyring, or, where that cannot verify it, with Debian testing's own keyring from
# the reference environment (scripts/reference-root.sh), which is then made first; only that
# needs root.
set -euo pipefail

checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
cache=${MORLIT_SOURCE_CACHE:-$checkout/build/sources}
# shellcheck source=scripts/lib/debian-mirror.sh
source "$checkout/scripts/lib/debian-mirror.sh"

pinned() {
  sed -nE "s/^set\($1 ([^ )]+)\)$/\1/p" "$checkout/cmake/highway.cmake"
}
version=$(pinned MORLIT_HIGHWAY_VERSION)
sha256=$(pinned MORLIT_HIGHWAY_SHA256)
[[ -n $version && -n $sha256 ]] || {
  echo "highway-source: no pinned version in cmake/highway.cmake" >&2
  exit 1
}
tarball="$cache/highway_$version.orig.tar.gz"
host_keyring=/usr/share/keyrings/debian-archive-keyring.gpg
reference_keyring=${MORLIT_REFERENCE_ROOT:-/var/tmp/morlit-reference-root}/usr/share/keyrings/debian-archive-keyring.gpg

has_pinned_tarball() {
  [[ -f $tarball ]] && sha256sum --check --status <<<"$sha256  $tarball"
}

# Looks the pinned release up in Debian testing and unstable with apt, verifying the archive
# with the given keyring, and downloads its tarball into $apt_dir. Returns 2 when the keyring
# cannot verify the archive, 1 on any other failure. fetch and this function run where a failure
# does not end the script (after ||), so each step checks its own.
fetch_with_keyring() {
  local keyring=$1 mirror=$2 candidate suite update_log update_status
  rm -rf --one-file-system "${apt_dir:?}"/*
  mkdir -p "$apt_dir"/{lists/partial,archives/partial,parts,preferences}
  for suite in testing unstable; do
    echo "deb-src [signed-by=$keyring] $mirror $suite main"
  done >"$apt_dir/sources.list"
  local -a apt=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::Etc::PreferencesParts=$apt_dir/preferences" -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache::Archives=$apt_dir/archives" -o "Dir::Cache::pkgcache=$apt_dir/pkgcache.bin"
    -o "Dir::Cache::srcpkgcache=$apt_dir/srcpkgcache.bin" -o "Acquire::Languages=none"
    -o "Acquire::Check-Valid-Until=false" -o "APT::Sandbox::User=root"
  )
  update_log="$apt_dir/update.log"
  apt-get -q "${apt[@]}" update 2>&1 | tee "$update_log" >&2
  update_status=${PIPESTATUS[0]}
  # apt names a signature it cannot check (an unknown, expired or revoked key) this way.
  if grep -qE 'NO_PUBKEY|EXPKEYSIG|REVKEYSIG|BADSIG|is not signed' "$update_log"; then
    return 2
  fi
  [[ $update_status -eq 0 ]] || return 1
  candidate=$(apt-cache "${apt[@]}" showsrc highway |
    sed -nE "s/^Version: ($version-[^ ]+)$/\1/p" | head -n 1)
  # apt only warns when it cannot reach the mirror, and the lookup then finds nothing.
  if [[ -z $candidate ]] && grep -q 'Failed to fetch' "$update_log"; then
    echo "highway-source: apt could not fetch Debian's source indexes from $mirror (above);" \
      "check the network, or set MORLIT_DEBIAN_MIRROR to a reachable Debian mirror" >&2
    return 1
  fi
  if [[ -z $candidate ]]; then
    echo "highway-source: Debian's archive has no source package of Highway $version;" \
      "download its release tarball (MORLIT_HIGHWAY_URL in cmake/highway.cmake) and pass it" \
      "as MORLIT_HIGHWAY_SOURCE" >&2
    return 1
  fi
  (cd "$apt_dir" && apt-get -q "${apt[@]}" source --download-only "highway=$candidate" >&2) ||
    return 1
  mv "$apt_dir/highway_$version.orig.tar.gz" "$tarball.partial" || return 1
  sha256sum --check --status <<<"$sha256  $tarball.partial" || {
    echo "highway-source: highway_$version.orig.tar.gz of Debian's $candidate does not have" \
      "the pinned SHA-256" >&2
    return 1
  }
  mv "$tarball.partial" "$tarball" || return 1
}

fetch() {
  local mirror status=0
  # Called where a failure does not end the script: each step checks its own.
  mirror=$(debian_mirror) || return 1
  # Global, for the exit trap that removes it.
  apt_dir=$(mktemp -d "$cache/apt.XXXXXX")
  trap 'rm -rf --one-file-system "$apt_dir"' EXIT
  echo "highway-source: fetching Highway $version's source package from $mirror" >&2
  # The host's own keyring verifies testing and unstable too as long as their signing keys
  # are ones it knows; Debian 12's does.
  if [[ -f $host_keyring ]]; then
    fetch_with_keyring "$host_keyring" "$mirror" || status=$?
    [[ $status -ne 2 ]] && return $status
    echo "highway-source: the host's keyring ($host_keyring) cannot verify Debian testing's" \
      "archive; taking Debian testing's own keyring from the reference environment" >&2
  else
    echo "highway-source: the host has no Debian archive keyring ($host_keyring); taking" \
      "Debian testing's from the reference environment" >&2
  fi
  "$checkout/scripts/reference-root.sh" true || return 1
  status=0
  fetch_with_keyring "$reference_keyring" "$mirror" || status=$?
  if [[ $status -eq 2 ]]; then
    echo "highway-source: Debian testing's keyring cannot verify its archive either" >&2
  fi
  return $status
}

mkdir -p "$cache"
exec 9>>"$cache/highway.lock"
flock -x 9
has_pinned_tarball || fetch
echo "$tarball"
