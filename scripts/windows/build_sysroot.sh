#!/usr/bin/env bash
# Cross-builds the third-party libraries of the Windows build from Debian's source packages
# into a sysroot outside the source tree, keyed by every version that goes into it, so a
# second run costs nothing. Progress goes to stderr; the last line on stdout is the sysroot.
#
#   CORVEL_CACHE_DIR  where sysroots live (default /var/cache/corvel)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
cache=${CORVEL_CACHE_DIR:-/var/cache/corvel}
toolchain=$repo/cmake/windows/toolchain.cmake
source_packages=(freetype glfw3 imgui icu curl)
jobs=$(nproc)

log() { echo "windows sysroot: $*" >&2; }

# The newest version of a source package the configured deb-src lines offer, as apt-get
# source would pick it.
source_version() {
  local best="" v
  for v in $(apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}'); do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  [ -n "$best" ] || { log "no source package $1: is the deb-src line in place (scripts/windows/bootstrap.sh)?"; exit 1; }
  echo "$best"
}

declare -A version
manifest=""
for p in "${source_packages[@]}"; do
  version[$p]=$(source_version "$p")
  manifest+="$p=${version[$p]}"$'\n'
done
for p in nlohmann-json3-dev libgtest-dev libcpp-httplib-dev g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev cmake; do
  manifest+="$p=$(dpkg-query -W -f='${Version}' "$p")"$'\n'
done
# Bump when the build steps below change what goes into the sysroot.
recipe=1
manifest+="recipe=$recipe-$(cat "$here"/sysroot/*/CMakeLists.txt | sha256sum | cut -c1-16)"$'\n'
key=$(printf '%s' "$manifest" | sha256sum | cut -c1-16)
sysroot=$cache/windows-sysroot-$key

if [ -f "$sysroot/versions.txt" ]; then
  echo "$sysroot"
  exit 0
fi

mkdir -p "$cache"
# One builder at a time; a second caller waits and then finds the finished sysroot.
exec 9>"$cache/windows-sysroot.lock"
flock 9
if [ -f "$sysroot/versions.txt" ]; then
  echo "$sysroot"
  exit 0
fi

started=$(date +%s)
log "building $sysroot"
partial=$sysroot.partial
work=$(mktemp -d "$cache/windows-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$partial"
mkdir -p "$partial"

cd "$work"
for p in "${source_packages[@]}"; do
  log "fetching $p ${version[$p]}"
  apt-get source -q "$p=${version[$p]}" >"$work/fetch-$p.log" 2>&1 || { cat "$work/fetch-$p.log" >&2; exit 1; }
done
src() { find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }

cmake_build() { # name source-dir [cmake options...]
  local name=$1 dir=$2
  shift 2
  log "building $name"
  local t=$(date +%s)
  cmake -S "$dir" -B "$work/build-$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCORVEL_WINDOWS_SYSROOT="$partial" \
    -DCMAKE_INSTALL_PREFIX="$partial" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -n 60 "$work/$name.log" >&2; log "$name failed"; exit 1; }
  log "built $name in $(($(date +%s) - t)) s"
}

cmake_build freetype "$(src freetype)" \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_build glfw "$(src glfw3)" \
  -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
cmake_build imgui "$here/sysroot/imgui" -DIMGUI_SOURCE="$(src imgui)"
cmake_build icu "$here/sysroot/icu" -DICU_SOURCE="$(src icu)/source"
# HTTP and HTTPS only, TLS through Schannel and the Windows certificate store.
cmake_build curl "$(src curl)" \
  -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF \
  -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
  -DENABLE_UNIX_SOCKETS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCURL_DISABLE_LDAP=ON
cmake_build googletest /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON

# Header-only libraries through folders that hold only them, so no Linux header can leak in.
mkdir -p "$partial/include"
cp -r /usr/include/nlohmann "$partial/include/"
mkdir -p "$partial/lib/cmake/nlohmann_json"
cp /usr/share/cmake/nlohmann_json/*.cmake "$partial/lib/cmake/nlohmann_json/"
mkdir -p "$partial/httplib/include"
cp /usr/include/httplib.h "$partial/httplib/include/"

printf '%s' "$manifest" >"$partial/versions.txt.tmp"
mv "$partial/versions.txt.tmp" "$partial/versions.txt"
rm -rf "$sysroot"
mv "$partial" "$sysroot"
log "done in $(($(date +%s) - started)) s"
echo "$sysroot"
