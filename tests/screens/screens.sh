#!/usr/bin/env bash
# Usage: screens.sh CORVEL_SCREENS OUTPUT_DIR
# Renders each workspace state under a private Xvfb with Mesa's software renderer and converts
# the frames to PNG (OUTPUT_DIR/<state>.png) for looking at.
set -euo pipefail
tool=$1
out=$2
for need in Xvfb convert; do
  command -v "$need" >/dev/null || { echo "missing $need"; exit 77; }
done
mkdir -p "$out"
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1600x1000x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
display=""
for _ in $(seq 50); do
  read -r -t 0.2 -u "$fd" display && break || true
done
[[ -n "$display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
# Mesa keeps a little memory to the end; not ours to report.
DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 "$tool" "$out"
for ppm in "$out"/*.ppm; do
  convert "$ppm" "${ppm%.ppm}.png" && rm "$ppm"
done
ls "$out"/*.png
