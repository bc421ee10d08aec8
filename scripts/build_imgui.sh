#!/usr/bin/env bash
# Builds Dear ImGui for Linux from Debian's source package with 32-bit characters
# (cmake/imgui/CMakeLists.txt) into a folder outside the source tree, keyed by every version
# that goes into it, so a second run costs nothing. cmake/ui.cmake runs it while configuring.
# Progress goes to stderr; the last line on stdout is the folder (a CMake package prefix).
#
#   CORVEL_CACHE_DIR  where built libraries live (default /var/cache/corvel when it is writable,
#                     else ~/.cache/corvel)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${CORVEL_CACHE_DIR:-}" ]; then
  cache=$CORVEL_CACHE_DIR
elif mkdir -p /var/cache/corvel 2>/dev/null && [ -w /var/cache/corvel ]; then
  cache=/var/cache/corvel
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/corvel
fi

log() { echo "imgui: $*" >&2; }
source "$repo/scripts/debian_source.sh"

manifest="imgui=$(source_version imgui)"$'\n'
for p in g++ cmake libfreetype-dev libglfw3-dev; do
  manifest+="$p=$(dpkg-query -W -f='${Version}' "$p")"$'\n'
done
manifest+="recipe=$(cat "$repo"/cmake/imgui/* "$0" | sha256sum | cut -c1-16)"$'\n'
key=$(printf '%s' "$manifest" | sha256sum | cut -c1-16)
prefix=$cache/imgui-$key

begin_build "$prefix" "$cache/imgui.lock" "$cache/imgui-build.XXXXXX"
cd "$work"
v=$(fetch_source imgui) || exit 1
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'imgui-*' | head -n 1)
# Optimised and without the program's sanitizers or warnings, as Debian's library was.
cmake -S "$repo/cmake/imgui" -B "$work/build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$partial" -DIMGUI_SOURCE="$source_dir" >"$work/build.log" 2>&1 &&
  cmake --build "$work/build" >>"$work/build.log" 2>&1 &&
  cmake --install "$work/build" >>"$work/build.log" 2>&1 ||
  { tail -n 60 "$work/build.log" >&2; log "build failed"; exit 1; }
# The package files name the folder they were installed to; the library is used under its final name.
{ grep -rlF "$partial" "$partial/lib/cmake" || true; } | xargs -r sed -i "s|$partial|$prefix|g"
printf '%sfetched imgui=%s\n' "$manifest" "$v" >"$partial/versions.txt"
rm -rf "$prefix"
mv "$partial" "$prefix"
log "done in $(($(date +%s) - started)) s"
echo "$prefix"
