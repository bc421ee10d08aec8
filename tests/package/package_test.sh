#!/usr/bin/env bash
# Usage: package_test.sh PACKAGE.deb OUTPUT_DIR
# Checks the Debian package with lintian, installs it system-wide, validates the installed
# launcher entry and metadata, starts `corvel` from PATH under a private Xvfb with a private home,
# checks the window has content and carries the icon, then removes the package and checks the
# user's data folder is untouched. Needs root (apt); skips without it or without the package file.
set -euo pipefail

deb=$(realpath -m "$1")
out=$2
skip() { echo "skipping: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -f "$deb" ]] || skip "no package at $deb (build it with: cmake --preset package && cmake --build --preset package && cpack --preset package)"
[[ $(id -u) -eq 0 ]] || skip "installing a package needs root"
for tool in apt-get dpkg-query Xvfb xdotool xwininfo xprop import convert desktop-file-validate appstreamcli flock; do
  command -v "$tool" >/dev/null || skip "missing $tool"
done

rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
# One install at a time on this machine: another checkout may run the same test.
exec {lock}>/tmp/corvel-package-test.lock
flock --timeout 900 "$lock" || fail "another package test held the lock for 15 minutes"

installed_here=0
xvfb_pid=""
app_pid=""
apt() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -q "$@"
}
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  if ((installed_here)); then apt purge corvel >>"$out/apt.log" 2>&1 || true; fi
}
trap cleanup EXIT

# Debian's own checks of the package: errors fail, warnings are listed in lintian.log.
if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 ||
    fail "lintian reports errors: $(cat "$out/lintian.log")"
fi

if dpkg-query -W -f='${Status}' corvel 2>/dev/null | grep -q 'install ok installed'; then
  skip "corvel is already installed on this machine; not replacing it"
fi
apt install --no-install-recommends "$deb" >"$out/apt.log" 2>&1 ||
  fail "apt could not install the package: $(tail -n 20 "$out/apt.log")"
installed_here=1

program=$(command -v corvel) || fail "corvel is not on PATH after installing"
[[ "$program" == /usr/bin/corvel ]] || fail "corvel found at $program, not /usr/bin/corvel"
desktop-file-validate /usr/share/applications/corvel.desktop ||
  fail "the installed launcher entry does not validate"
metainfo=$(dpkg-query -L corvel | grep '^/usr/share/metainfo/.*\.metainfo\.xml$') ||
  fail "the package installs no AppStream metadata"
appstreamcli validate --no-net "$metainfo" >"$out/appstream.log" 2>&1 ||
  fail "the installed metadata does not validate: $(cat "$out/appstream.log")"
for size in 16 32 48 64 128 256 512; do
  [[ -f /usr/share/icons/hicolor/${size}x${size}/apps/corvel.png ]] || fail "no ${size} px icon"
done

# The user's own data, which removing the package must leave alone.
home="$out/home"
data="$home/.local/share/Corvel"
mkdir -p "$data/latex-build"
echo 'a researcher note' >"$data/notes.txt"
echo '\documentclass{article}' >"$data/latex-build/main.tex"

source "$(dirname "$0")/../support/private_xvfb.sh"
source "$(dirname "$0")/../support/corvel_window.sh"
start_private_xvfb "$out/xvfb.log" || fail "no display"
# Found through PATH, with nothing of the caller's session: no bus, no keyring, no XDG folders.
env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" LIBGL_ALWAYS_SOFTWARE=1 \
  corvel >"$out/corvel.out" 2>"$out/corvel.err" &
app_pid=$!

wait_for_window "$app_pid" "$out/corvel.err"

screenshot_with_content "$window" "$out/window.png"

check_window_icon "$window"
# Docks match the window to the launcher entry by its class.
wm_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/corvel.desktop)
xprop -id "$window" WM_CLASS | grep -q "\"$wm_class\"\$" ||
  fail "window class $(xprop -id "$window" WM_CLASS) does not match StartupWMClass=$wm_class"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

snapshot() { (cd "$1" && find . | sort && find . -type f -print0 | sort -z | xargs -0 -r sha256sum); }
before=$(snapshot "$home")
apt purge corvel >>"$out/apt.log" 2>&1 || fail "apt could not remove the package: $(tail -n 20 "$out/apt.log")"
installed_here=0
[[ ! -e /usr/bin/corvel ]] || fail "/usr/bin/corvel is still there after removing the package"
after=$(snapshot "$home")
[[ "$before" == "$after" ]] || fail "removing the package changed the user's data folder"
[[ "$(cat "$data/notes.txt")" == 'a researcher note' ]] || fail "the user's note changed"
echo "ok: installed, ran from PATH ($colours colours), icon shown, removed; data folder untouched"
