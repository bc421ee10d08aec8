#!/usr/bin/env bash
# Usage: screens.sh CORVEL_SCREENS OUTPUT_DIR
# Renders each workspace state under a private Xvfb with Mesa's software renderer and converts
# the frames to PNG (OUTPUT_DIR/<state>.png) for looking at.
set -euo pipefail
tool=$1
out=$2
for need in Xvfb xwininfo convert; do
  command -v "$need" >/dev/null || { echo "missing $need"; exit 77; }
done
mkdir -p "$out"
xvfb_pid=""
trap '[[ -z "$xvfb_pid" ]] || kill "$xvfb_pid" 2>/dev/null || true' EXIT
source "$(dirname "$0")/../support/private_xvfb.sh"
start_private_xvfb "$out/xvfb.log"
# Mesa keeps a little memory to the end; not ours to report.
LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 "$tool" "$out"
for ppm in "$out"/*.ppm; do
  convert "$ppm" "${ppm%.ppm}.png" && rm "$ppm"
done
ls "$out"/*.png
