#!/usr/bin/env bash
# Usage: recovery_smoke.sh CORVEL OUTPUT_DIR
# The real program's idle loop writes the recovery copy by itself: Corvel runs under Xvfb, text
# is typed into the main.tex editor, and with no further input the encrypted copy appears beside
# the vault a few seconds later. The program is then killed with SIGKILL; the copy stays,
# holds none of the typed text in the clear, and a fresh start keeps it for the researcher.
set -euo pipefail

corvel=$1
out=$2
source "$(dirname "$0")/../support/corvel_window.sh"
needs Xvfb xdotool import convert

on_private_display "$out"

start_corvel() {
  launch_corvel "$corvel" "$out"
  screenshot_with_content "$window" "$out/window$1.png"
}

kill_corvel() {
  kill -9 "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

copy="$out/data/Corvel/vault.corveldpapi.recovery"
typed="typed just before the kill"

start_corvel 1
# Into the main.tex editor, below its last line (the start dialog sits higher up).
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" --sync 400 800 click 1
sleep 0.3
xdotool type --delay 15 "% $typed"
[[ ! -e "$copy" ]] || fail "the copy was written while typing went on"
# No more input: the loop wakes by itself when the copy falls due.
for _ in $(seq 150); do
  [[ -s "$copy" ]] && break
  sleep 0.1
done
[[ -s "$copy" ]] || fail "no recovery copy appeared after typing stopped"
kill_corvel
[[ -s "$copy" ]] || fail "the recovery copy went with the killed program"
if grep -q "$typed" "$copy"; then fail "the recovery copy holds the text in the clear"; fi

# The next start offers the copy and keeps it until the researcher chooses.
start_corvel 2
# The offer's window takes a frame or two to size itself; this picture is for looking at.
sleep 2
import -window "$window" "$out/offer.png" 2>/dev/null || true
kill -0 "$app_pid" 2>/dev/null || fail "Corvel died on the second start: $(cat "$out/corvel.err")"
[[ -s "$copy" ]] || fail "the second start removed the recovery copy"
kill_corvel
echo "ok: recovery copy $(stat -c %s "$copy") bytes, kept across a kill and a fresh start"
