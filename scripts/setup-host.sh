#!/usr/bin/env bash
# Installs on the host (Debian 12) what a task needs, from Debian's packages:
#
#   scripts/setup-host.sh [tests]       everything the test stages need (the default): native
#                                       and AArch64 cross compilers, Highway for both
#                                       architectures (arm64 through multiarch), qemu-user to run
#                                       AArch64 tests, debootstrap for the reference root,
#                                       GoogleTest sources, and Debian's Python 3.11 with NumPy,
#                                       pytest and hypothesis (/usr/bin/python3); for the Windows
#                                       stage MinGW-w64's GCC, Wine to run its programs, and
#                                       clang for the AArch64 Windows compile
#   scripts/setup-host.sh reference-root
#                                       what making the reference root needs: debootstrap (the
#                                       demonstration builds there and needs nothing else)
#
# Does nothing, quickly, when everything is installed; runs apt-get update only when it must.
set -euo pipefail

case ${1:-tests} in
  tests)
    packages=(
      debootstrap qemu-user g++ g++-aarch64-linux-gnu cmake ninja-build libgtest-dev googletest
      python3-numpy python3-pytest python3-hypothesis python3-dev libhwy-dev libhwy-dev:arm64
      g++-mingw-w64-x86-64-posix wine64 clang
    )
    ;;
  reference-root) packages=(debootstrap) ;;
  *)
    echo "usage: $0 [tests|reference-root]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [[ $status == ii* ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup-host: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  dpkg --add-architecture arm64
fi
apt-get -q -o DPkg::Lock::Timeout=300 update
apt-get -q -y -o DPkg::Lock::Timeout=300 install --no-install-recommends "${missing[@]}" </dev/null
