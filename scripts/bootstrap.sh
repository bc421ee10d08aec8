#!/usr/bin/env bash
# Installs every Debian package Corvel needs to build, run and test, and any more named as
# arguments, and the deb-src lines through which scripts/build_imgui.sh fetches Dear ImGui's
# source (Debian's library holds 16-bit characters; Corvel's is built with 32-bit ones).
# Idempotent: installs only what is missing, refreshes package lists only when needed.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config git ca-certificates
  # window, GUI, fonts (Dear ImGui from its source package: scripts/build_imgui.sh; the
  # colour emoji face is found through fontconfig)
  libglfw3-dev libgl-dev libgl1-mesa-dri libfreetype-dev libstb-dev xz-utils
  fonts-inter fonts-jetbrains-mono fonts-noto-color-emoji
  # fallback glyphs found through fontconfig: its headers, and CJK faces for the tests
  libfontconfig-dev fonts-noto-cjk
  # core libraries
  nlohmann-json3-dev libcurl4-openssl-dev libsodium-dev libsecret-1-dev libicu-dev
  # PDF pages, text and metadata (and poppler's core, whose object dictionaries the checks read);
  # SyncTeX; spelling with its dictionaries; word diffs; zips
  libpoppler-cpp-dev libpoppler-private-dev libsynctex-dev libhunspell-dev hunspell-en-us hunspell-en-gb
  libdtl-dev libzip-dev
  # fuzz targets: clang 16 reads libstdc++ 12's <expected> (clang 14 cannot); libFuzzer
  clang-16 libclang-rt-16-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  dbus dbus-x11 gnome-keyring
  # TeX programs the compile tests run
  texlive-latex-base texlive-latex-recommended texlive-xetex texlive-luatex
  texlive-bibtex-extra latexmk biber latexdiff
  # ZapfDingbats, which hyperref needs under XeLaTeX
  texlive-fonts-recommended
  # ulem, which the marks of latexdiff's changes PDF need (underline, strike-out)
  texlive-plain-generic
  # reads the text of compiled PDFs in the compile tests
  poppler-utils
  # real-window smoke tests (Xlib for the close test's window-manager request)
  xvfb x11-utils xdotool imagemagick libx11-dev
  # checks of the Debian package, its launcher entry and metadata
  lintian desktop-file-utils appstream
  # CPack's Debian generator: dpkg-shlibdeps, and file to find the programs it reads
  dpkg-dev file
)
# A caller may name more packages (scripts/windows/bootstrap.sh does).
packages+=("$@")

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The deb-src twin of every deb line, and the source lists.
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

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all ${#packages[@]} packages present"
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_install() { as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"; }

# Refresh the lists first only when they are absent or a day old; otherwise try as they are
# and refresh once if the install cannot find something.
lists=/var/lib/apt/lists
if [ -z "$(find "$lists" -maxdepth 1 -name '*_Packages*' -mtime -1 2>/dev/null | head -n 1)" ]; then
  as_root apt-get update -q
  apt_install
elif ! apt_install; then
  as_root apt-get update -q
  apt_install
fi
