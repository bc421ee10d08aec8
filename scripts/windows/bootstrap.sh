#!/usr/bin/env bash
# Installs what the Windows build needs beyond scripts/bootstrap.sh's list, and the deb-src lines
# that apt-get source needs for the third-party sources (scripts/windows/build_sysroot.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The deb-src twin of every deb line.
if ! grep -rqsE '^(Types: *deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      as_root tee /etc/apt/sources.list.d/corvel-deb-src.sources >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      as_root tee /etc/apt/sources.list.d/corvel-deb-src.list >/dev/null
  fi
fi
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Sources*' 2>/dev/null | head -n 1)" ]; then
  as_root apt-get update -q
fi

# MinGW-w64 (posix threads), resources, Wine for the tests, the installer, the sources' tools.
bash scripts/bootstrap.sh \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  mingw-w64-x86-64-dev wine64 nsis zip dpkg-dev xz-utils
