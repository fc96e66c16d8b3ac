#!/usr/bin/env bash
# Sets up everything on a Debian 12 machine and runs every test: host packages, the Debian
# testing reference root and the arm64 root inside it, then all stages of scripts/test-all.sh
# (x86-64 in the reference root and on the host, AArch64 under emulation). Exits non-zero on any
# failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-host.sh
scripts/reference-root.sh true
scripts/aarch64-sysroot.sh true
exec scripts/test-all.sh
