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
# with a private configuration and touches nothing of the host's.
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

has_pinned_tarball() {
  [[ -f $tarball ]] && sha256sum --check --status <<<"$sha256  $tarball"
}

fetch() {
  local apt_dir mirror keyring candidate suite
  mirror=$(debian_mirror)
  # Debian testing's own keyring, which signs testing and unstable; the reference root has it.
  "$checkout/scripts/reference-root.sh" true
  keyring=${MORLIT_REFERENCE_ROOT:-/var/tmp/morlit-reference-root}/usr/share/keyrings/debian-archive-keyring.gpg
  apt_dir=$(mktemp -d "$cache/apt.XXXXXX")
  # Expanded now: the variable is gone when the script exits.
  # shellcheck disable=SC2064
  trap "rm -rf --one-file-system '$apt_dir'" EXIT
  mkdir -p "$apt_dir"/{lists/partial,archives/partial,parts,preferences}
  for suite in testing unstable; do
    echo "deb-src [signed-by=$keyring] $mirror $suite main"
  done >"$apt_dir/sources.list"
  local -a apt=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::Etc::PreferencesParts=$apt_dir/preferences" -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache::Archives=$apt_dir/archives" -o "Acquire::Languages=none"
    -o "Acquire::Check-Valid-Until=false" -o "APT::Sandbox::User=root"
  )
  echo "highway-source: fetching Highway $version's source package from $mirror" >&2
  apt-get -q "${apt[@]}" update >&2
  candidate=$(apt-cache "${apt[@]}" showsrc highway |
    sed -nE "s/^Version: ($version-[^ ]+)$/\1/p" | head -n 1)
  if [[ -z $candidate ]]; then
    echo "highway-source: Debian's archive has no source package of Highway $version;" \
      "download its release tarball (MORLIT_HIGHWAY_URL in cmake/highway.cmake) and pass it" \
      "as MORLIT_HIGHWAY_SOURCE" >&2
    return 1
  fi
  (cd "$apt_dir" && apt-get -q "${apt[@]}" source --download-only "highway=$candidate" >&2)
  mv "$apt_dir/highway_$version.orig.tar.gz" "$tarball.partial"
  sha256sum --check --status <<<"$sha256  $tarball.partial" || {
    echo "highway-source: highway_$version.orig.tar.gz of Debian's $candidate does not have" \
      "the pinned SHA-256" >&2
    return 1
  }
  mv "$tarball.partial" "$tarball"
}

mkdir -p "$cache"
exec 9>>"$cache/highway.lock"
flock -x 9
has_pinned_tarball || fetch
echo "$tarball"
