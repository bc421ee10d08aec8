#!/usr/bin/env bash
# Usage: close_smoke.sh CORVEL CLOSE_REQUEST OUTPUT_DIR [ROUNDS]
# Closes the real window the way a researcher does, round after round: an edit, the window
# manager's close request, "Save and close". The window closes while the save's worker is still
# on its way out of the job, and the program takes the window, its GL context and the window
# system down after it; each round must end with exit code 0, nothing on the error stream (the
# debug build's sanitizers report there) and the edit in the vault.
set -euo pipefail

corvel=$1
close_request=$2
out=$3
rounds=${4:-3}
source "$(dirname "$0")/../support/corvel_window.sh"
needs Xvfb xdotool import convert

on_private_display "$out"
vault=$out/data/Corvel/vault.corveldpapi
# Mesa's software driver keeps allocations of its own, reachable only from its globals, and GLX
# unloads it as the window system goes: the sanitizer's leak check at exit, no longer seeing those
# globals, would count them as leaks. Loaded first, the driver stays mapped to the end and only
# the program's own leaks count.
corvel_env=()
driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
[[ -n "$driver" ]] && corvel_env=(LD_PRELOAD="$driver" ASAN_OPTIONS=verify_asan_link_order=0)

press() {
  xdotool mousemove --window "$window" --sync "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
}

for round in $(seq "$rounds"); do
  rm -rf "$out/data" "$out/home"
  mkdir -p "$out/data" "$out/home"
  : >"$out/corvel.err"
  shot=$out/round-$round.png
  launch_corvel "$corvel" "$out"
  screenshot_with_content "$window" "$shot"

  # The first run's start dialog: "Save vault" keeps the sample and writes the vault.
  position=$(wait_for_accent_button 400 180 640 420 "Save vault")
  press $position
  for _ in $(seq 100); do [[ -s "$vault" ]] && break; sleep 0.2; done
  [[ -s "$vault" ]] || fail "round $round: the first save wrote no vault ($shot)"
  saved_size=$(stat -c %s "$vault")

  # An edit in main.tex (the editor fills the left of the centre column), then the close request.
  press 300 700
  xdotool windowfocus --sync "$window"
  xdotool type --delay 40 "closing round $round "
  sleep 0.5
  "$close_request" "$window"
  # The prompt's green button is "Save and close"; a press lost is pressed again.
  position=$(wait_for_accent_button 420 320 600 130 "Save and close")
  for _ in 1 2 3; do
    press $position
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null || break
    position=$(accent_button 420 320 600 130)
    [[ -n "$position" ]] || break  # the save runs; the window closes when it ends
  done
  for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "round $round: the window did not close ($shot)"
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  ((status == 0)) || fail "round $round: Corvel exited with $status: $(tail -n 30 "$out/corvel.err")"
  [[ ! -s "$out/corvel.err" ]] || fail "round $round: error output: $(head -n 30 "$out/corvel.err")"
  [[ "$(stat -c %s "$vault")" != "$saved_size" ]] || fail "round $round: the edit was not saved"
done
echo "ok: $rounds rounds of edit, close request and \"Save and close\" ended cleanly"
