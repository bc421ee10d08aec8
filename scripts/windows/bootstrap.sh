#!/usr/bin/env bash
# Installs what the Windows build needs beyond scripts/bootstrap.sh's list (which also puts in
# the deb-src lines that scripts/windows/build_sysroot.sh fetches its sources through).
set -euo pipefail
cd "$(dirname "$0")/../.."

# MinGW-w64 (posix threads), resources, Wine for the tests, the installer, the sources' tools.
bash scripts/bootstrap.sh \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  mingw-w64-x86-64-dev wine64 nsis zip dpkg-dev xz-utils
