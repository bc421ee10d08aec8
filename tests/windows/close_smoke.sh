#!/usr/bin/env bash
# Usage: close_smoke.sh WINE_DIR CORVEL_EXE OUTPUT_DIR [ROUNDS]
# Closes corvel.exe the way a researcher does, round after round: an edit, Alt+F4, "Save and
# close". The window closes while the save's worker is still on its way out of the job; each
# round must end with exit code 0, no fault report from Wine, and the edit in the vault.
set -euo pipefail
wine_dir=$1
corvel=$2
out=$3
rounds=${4:-10}
wine_script=$(cd "$(dirname "$0")/../../scripts/windows" && pwd)/wine.sh
source "$(dirname "$0")/../support/corvel_window.sh"
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool, skipping"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
users=$wine_dir/prefix/drive_c/users
user=$(ls "$users" | grep -vx Public | head -n 1)
data=$users/$user/AppData/Roaming/Corvel
vault=$data/vault.corveldpapi
DISPLAY=$(cat "$wine_dir/display")
export DISPLAY
app_pid=""
cleanup() { [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true; }
trap cleanup EXIT

# Every X call is bounded: a stuck one fails the round instead of the whole run.
x() { timeout 20 "$@"; }
click() {
  x xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.3
  x xdotool mousedown 1
  sleep 0.2
  x xdotool mouseup 1
  sleep 0.3
}

for round in $(seq "$rounds"); do
  rm -rf "$data"
  shot=$out/round-$round.png
  bash "$wine_script" run "$wine_dir" "$corvel" >"$out/corvel-$round.out" 2>"$out/corvel-$round.err" &
  app_pid=$!
  window=""
  for _ in $(seq 600); do
    window=$(x xdotool search --onlyvisible --name '^Corvel( .*)?$' 2>/dev/null | head -n1 || true)
    [[ -n "$window" ]] && break
    kill -0 "$app_pid" 2>/dev/null || fail "round $round: corvel.exe exited early"
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "round $round: no window named Corvel appeared"

  # The first run's start dialog, in the middle of the window: "Save vault" keeps the sample.
  position=$(wait_for_accent_button 400 180 640 420 "round $round: Save vault")
  read -r px py <<<"$position"
  click "$px" "$py"
  for _ in $(seq 100); do [[ -s "$vault" ]] && break; sleep 0.2; done
  [[ -s "$vault" ]] || fail "round $round: the first save wrote no vault ($shot)"
  saved_size=$(stat -c %s "$vault")

  # An edit in main.tex (the editor fills the left of the centre column), then Alt+F4.
  click 300 700
  x xdotool type --delay 40 "closing round $round "
  sleep 0.5
  x xdotool key alt+F4
  # The prompt sits in the middle of the window; "Save and close" is its green button. Wine on a
  # loaded machine now and then loses a click: while the prompt stays, it is clicked again.
  position=$(wait_for_accent_button 420 320 600 130 "round $round: Save and close")
  for _ in 1 2 3; do
    read -r px py <<<"$position"
    click "$px" "$py"
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null || break
    position=$(accent_button 420 320 600 130)
    [[ -n "$position" ]] || break  # the save runs; the window closes when it ends
  done
  status=0
  for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "round $round: the window did not close ($shot)"
  wait "$app_pid" || status=$?
  app_pid=""
  if grep -qiE 'page fault|unhandled exception|backtrace' "$out/corvel-$round.err"; then
    fail "round $round: Wine reported a fault: $(head -n 20 "$out/corvel-$round.err")"
  fi
  ((status == 0)) || fail "round $round: corvel.exe exited with $status: $(tail -n 20 "$out/corvel-$round.err")"
  [[ "$(stat -c %s "$vault")" != "$saved_size" ]] || fail "round $round: the edit was not saved"
done
echo "ok: $rounds rounds of edit, Alt+F4 and \"Save and close\" ended cleanly"
