#!/usr/bin/env bash
# Usage: startup_wine.sh LINUX_CORVEL CORVEL_EXE [RUNS]
# Time from launch until Corvel's window is on screen and shows its interface, for the Linux
# program and for corvel.exe under Wine (warm wineserver), measured the same way from outside:
# the window must be visible and a screenshot of it must hold more than 50 colours. Each run
# starts with a fresh data folder. Prints the median of RUNS (default 5) for each.
set -euo pipefail
linux=$(realpath "$1")
exe=$(realpath "$2")
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
wine_script=$here/../../scripts/windows/wine.sh
work=$(mktemp -d)
trap 'bash "$wine_script" stop "$work/wine" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
bash "$wine_script" start "$work/wine" >/dev/null
DISPLAY=$(cat "$work/wine/display")
export DISPLAY

# Prints milliseconds from launch to a window showing its interface, then ends the program.
one_run() {
  local started pid window="" ms
  rm -rf "$work/home"
  mkdir -p "$work/home"
  started=$(date +%s%N)
  if [[ $1 == linux ]]; then
    HOME=$work/home XDG_DATA_HOME=$work/home/data "$linux" >/dev/null 2>&1 &
  else
    bash "$wine_script" run "$work/wine" "$exe" >/dev/null 2>&1 &
  fi
  pid=$!
  for _ in $(seq 3000); do
    window=$(xdotool search --onlyvisible --name '^Corvel$' 2>/dev/null | head -n1 || true)
    if [[ -n "$window" ]] && import -window "$window" "$work/shot.png" 2>/dev/null &&
      (($(convert "$work/shot.png" -format '%k' info:) > 50)); then
      break
    fi
    sleep 0.01
  done
  ms=$((($(date +%s%N) - started) / 1000000))
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [[ $1 == linux ]] || pkill -f corvel.exe 2>/dev/null || true
  sleep 0.5
  echo "$ms"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
linux_times=()
wine_times=()
for _ in $(seq "$runs"); do
  linux_times+=("$(one_run linux)")
  wine_times+=("$(one_run wine)")
done
echo "linux: ${linux_times[*]} ms, median $(printf '%s\n' "${linux_times[@]}" | median) ms"
echo "wine:  ${wine_times[*]} ms, median $(printf '%s\n' "${wine_times[@]}" | median) ms"
