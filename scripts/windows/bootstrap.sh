#!/usr/bin/env bash
# Installs the Debian packages the Windows build needs (beyond scripts/bootstrap.sh's).
# Idempotent: installs only what is missing, refreshes package lists only when needed.
set -euo pipefail

packages=(
  # MinGW-w64 (posix threads), resources, Wine for the tests, the installer, and apt-get source
  # for the third-party sources (scripts/windows/build_sysroot.sh)
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev wine64 nsis zip dpkg-dev xz-utils
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The Windows sysroot is built from Debian's source packages: the deb-src twin of every deb line.
src_list=/etc/apt/sources.list.d/corvel-deb-src.sources
need_update=0
if ! grep -rqsE '^(Types: *deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      as_root tee "$src_list" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      as_root tee /etc/apt/sources.list.d/corvel-deb-src.list >/dev/null
  fi
  need_update=1
fi
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Sources*' 2>/dev/null | head -n 1)" ]; then
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  [ "$need_update" -eq 0 ] || as_root apt-get update -q
  echo "bootstrap: all ${#packages[@]} packages present"
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_install() { as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"; }

# Refresh the lists first only when they are absent or a day old; otherwise try as they are
# and refresh once if the install cannot find something.
lists=/var/lib/apt/lists
if [ "$need_update" -eq 1 ] ||
  [ -z "$(find "$lists" -maxdepth 1 -name '*_Packages*' -mtime -1 2>/dev/null | head -n 1)" ]; then
  as_root apt-get update -q
  apt_install
elif ! apt_install; then
  as_root apt-get update -q
  apt_install
fi
