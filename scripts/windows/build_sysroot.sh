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
source_packages=(freetype glfw3 imgui icu curl zlib libpng1.6 libjpeg-turbo openjpeg2 poppler hunspell
  libzip)
# The SyncTeX parser is two files of TeX Live's large source: fetched without unpacking, and
# only those files taken out.
synctex_package=texlive-bin
jobs=$(nproc)

log() { echo "windows sysroot: $*" >&2; }

# apt-get source with a fallback to older versions (source_version, fetch_source).
source "$repo/scripts/debian_source.sh"

declare -A version
manifest=""
for p in "${source_packages[@]}" "$synctex_package"; do
  version[$p]=$(source_version "$p")
  manifest+="$p=${version[$p]}"$'\n'
done
for p in nlohmann-json3-dev libdtl-dev libgtest-dev libcpp-httplib-dev g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev cmake; do
  manifest+="$p=$(dpkg-query -W -f='${Version}' "$p")"$'\n'
done
# Bump when the build steps below change what goes into the sysroot.
recipe=4
manifest+="recipe=$recipe-$(cat "$here"/sysroot/*/* "$repo"/cmake/imgui/* | sha256sum | cut -c1-16)"$'\n'
key=$(printf '%s' "$manifest" | sha256sum | cut -c1-16)
sysroot=$cache/windows-sysroot-$key

begin_build "$sysroot" "$cache/windows-sysroot.lock" "$cache/windows-build.XXXXXX"
mkdir -p "$partial"

cd "$work"
fetched=""
for p in "${source_packages[@]}"; do
  log "fetching $p ${version[$p]}"
  v=$(fetch_source "$p") || exit 1
  fetched+="fetched $p=$v"$'\n'
done
log "fetching $synctex_package ${version[$synctex_package]} (SyncTeX's parser only)"
v=$(fetch_source "$synctex_package" --download-only) || exit 1
fetched+="fetched $synctex_package=$v"$'\n'
mkdir -p "$work/synctex"
tar -xJf "$(ls "$work"/"$synctex_package"_*.orig.tar.xz | head -n 1)" -C "$work/synctex" \
  --strip-components=4 --wildcards '*/texk/web2c/synctexdir/synctex_parser*' \
  '*/texk/web2c/synctexdir/synctex_version.h'
rm -f "$work"/"$synctex_package"_*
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

# Independent builds run side by side, in waves ordered by what each needs.
pids=()
background() { "$@" & pids+=($!); }
wave_done() {
  local pid failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  pids=()
  [ "$failed" -eq 0 ] || exit 1
}

background cmake_build zlib "$here/sysroot/zlib" -DZLIB_SOURCE="$(src zlib)"
background cmake_build glfw "$(src glfw3)" \
  -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
background cmake_build icu "$here/sysroot/icu" -DICU_SOURCE="$(src icu)/source"
# HTTP and HTTPS only, TLS through Schannel and the Windows certificate store.
background cmake_build curl "$(src curl)" \
  -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF \
  -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
  -DENABLE_UNIX_SOCKETS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCURL_DISABLE_LDAP=ON
background cmake_build googletest /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
# No SIMD: its assembly needs NASM, and the PDF view decodes few large JPEGs.
background cmake_build jpeg "$(src libjpeg-turbo)" \
  -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF
background cmake_build openjpeg "$(src openjpeg2)" \
  -DBUILD_CODEC=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_TESTING=OFF -DBUILD_DOC=OFF
background cmake_build iconv "$here/sysroot/iconv"
background cmake_build hunspell "$here/sysroot/hunspell" -DHUNSPELL_SOURCE="$(src hunspell)"
wave_done

# libpng, SyncTeX and libzip need zlib.
background cmake_build libpng "$(src libpng1.6)" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
background cmake_build synctex "$here/sysroot/synctex" -DSYNCTEX_SOURCE="$work/synctex"
# Zips with deflate only; no encryption library (the vault encrypts, zips only carry).
background cmake_build libzip "$(src libzip)" \
  -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
wave_done

# FreeType takes the sysroot's zlib (its own copy of zlib's inflate would clash with it in one
# program) and libpng, for colour emoji stored as PNG pictures (CBDT, as in Noto Color Emoji).
cmake_build freetype "$(src freetype)" \
  -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

# Dear ImGui's FreeType builder and poppler need FreeType.
background cmake_build imgui "$repo/cmake/imgui" -DIMGUI_SOURCE="$(src imgui)"
# poppler with its C++ frontend and its core headers (the PDF checks read object dictionaries);
# its Windows font lookup is chosen by itself.
background cmake_build poppler "$(src poppler)" \
  -DENABLE_UTILS=OFF -DENABLE_CPP=ON -DENABLE_GLIB=OFF -DENABLE_GOBJECT_INTROSPECTION=OFF \
  -DENABLE_QT5=OFF -DENABLE_QT6=OFF -DENABLE_BOOST=OFF -DENABLE_LIBCURL=OFF -DENABLE_CMS=none \
  -DENABLE_NSS3=OFF -DENABLE_DCTDECODER=libjpeg -DENABLE_LIBOPENJPEG=openjpeg2 \
  -DENABLE_UNSTABLE_API_ABI_HEADERS=ON -DBUILD_GTK_TESTS=OFF -DBUILD_QT5_TESTS=OFF \
  -DBUILD_QT6_TESTS=OFF -DBUILD_CPP_TESTS=OFF -DBUILD_MANUAL_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_NSS3=ON -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Cairo=ON -DCMAKE_C_FLAGS=-DOPJ_STATIC -DCMAKE_CXX_FLAGS=-DOPJ_STATIC
wave_done

# Header-only libraries through folders that hold only them, so no Linux header can leak in.
mkdir -p "$partial/include"
cp -r /usr/include/nlohmann "$partial/include/"
mkdir -p "$partial/lib/cmake/nlohmann_json"
cp /usr/share/cmake/nlohmann_json/*.cmake "$partial/lib/cmake/nlohmann_json/"
mkdir -p "$partial/httplib/include"
cp /usr/include/httplib.h "$partial/httplib/include/"
# dtl from Debian's libdtl-dev (its source package is the same headers).
mkdir -p "$partial/dtl/include"
cp -r /usr/include/dtl "$partial/dtl/include/"

# Package files name the folder they were installed to; the sysroot is used under its final name.
{ grep -rlF "$partial" "$partial/lib/cmake" "$partial/lib/pkgconfig" || true; } |
  xargs -r sed -i "s|$partial|$sysroot|g"

printf '%s%s' "$manifest" "$fetched" >"$partial/versions.txt.tmp"
mv "$partial/versions.txt.tmp" "$partial/versions.txt"
rm -rf "$sysroot"
mv "$partial" "$sysroot"
log "done in $(($(date +%s) - started)) s"
echo "$sysroot"
