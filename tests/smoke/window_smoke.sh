#!/usr/bin/env bash
# Usage: window_smoke.sh CORVEL OUTPUT_DIR
# Runs Corvel under Xvfb with Mesa's software renderer and a fresh data folder, waits for the
# "Corvel" window, checks its size and minimum size, screenshots it and checks the picture has
# content, and that the window carries its icon. Also checks that without a display the program
# says why and exits with 1.
set -euo pipefail

corvel=$1
out=$2
source "$(dirname "$0")/../support/corvel_window.sh"
needs Xvfb xdotool xwininfo xprop import convert

fresh_output "$out"

# No display: a clear message and exit code 1.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$out/home" XDG_DATA_HOME="$out/data" \
  "$corvel" >"$out/nodisplay.out" 2>"$out/nodisplay.err"
code=$?
set -e
[[ $code -eq 1 ]] || fail "without a display the exit code was $code"
grep -q '^Error: .' "$out/nodisplay.err" || fail "no 'Error: ' line: $(cat "$out/nodisplay.err")"

source "$(dirname "$0")/../support/private_xvfb.sh"
start_private_xvfb "$out/xvfb.log" || fail "no display"

launch_corvel "$corvel" "$out"

info=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$info")
height=$(awk '/Height:/ {print $2}' <<<"$info")
[[ "$width" == 1440 && "$height" == 920 ]] || fail "window is ${width}x${height}, not 1440x920"
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'minimum size: 1040 by 720' ||
  fail "minimum size hint missing: $(xprop -id "$window" WM_NORMAL_HINTS)"
check_window_icon "$window"

shot="$out/window.png"
screenshot_with_content "$window" "$shot"
# Once drawn, the title names the document (the sample, in a fresh data folder).
title=$(xdotool getwindowname "$window")
[[ "$title" == "Corvel — Sleep, attention, and adaptive study planning" ]] ||
  fail "window title is \"$title\""

kill -0 "$app_pid" 2>/dev/null || fail "Corvel died after drawing: $(cat "$out/corvel.err")"
# An idle window keeps running; nothing was written to the console.
[[ ! -s "$out/corvel.err" && ! -s "$out/corvel.out" ]] ||
  fail "unexpected console output: $(cat "$out/corvel.out" "$out/corvel.err")"
echo "ok: window ${width}x${height}, $colours colours, screenshot $shot"
