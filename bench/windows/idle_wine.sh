#!/usr/bin/env bash
# CPU that an idle corvel.exe uses under Wine while the pointer rests: on a top-bar button, on a
# tab, in the editor, and outside the window. Each figure is the process's user and system time
# over SECONDS (default 20), read from /proc; an idle window should use none.
#
# Usage: idle_wine.sh CORVEL_EXE [SECONDS]
set -euo pipefail
corvel=$(realpath "$1")
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
wine_script=$here/../../scripts/windows/wine.sh
work=$(mktemp -d)
wine_dir=$work/wine
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  bash "$wine_script" stop "$wine_dir" || true
  rm -rf "$work"
}
trap cleanup EXIT
bash "$wine_script" start "$wine_dir" >/dev/null
DISPLAY=$(cat "$wine_dir/display")
export DISPLAY

bash "$wine_script" run "$wine_dir" "$corvel" >/dev/null 2>&1 &
app_pid=$!
window=""
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Corvel( .*)?$' 2>/dev/null | head -n1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "no Corvel window" >&2; exit 1; }
# The Wine process that runs corvel.exe (wine.sh execs the loader, which keeps the pid).
sleep 8  # first frames, the full font atlas

cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
measure() { # name x y (window coordinates; negative: outside)
  if (($2 < 0)); then xdotool mousemove 0 0; else xdotool mousemove --window "$window" "$2" "$3"; fi
  sleep 2
  local before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  awk -v n="$1" -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "%-22s %6.2f s of CPU over %d s\n", n, t / hz, s }'
}
# The start dialog covers the middle; the top bar's buttons and tabs stay reachable.
measure "pointer on Chat" 1263 29
measure "pointer on a tab" 340 29
measure "pointer in the editor" 300 700
measure "pointer outside" -1 -1
