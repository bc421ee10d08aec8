#!/usr/bin/env bash
# Re-renders the icon's pictures from corvel.svg after the drawing changes (the pictures are kept
# in the repository so a build needs neither tool). Needs rsvg-convert (librsvg2-bin) and
# icotool (icoutils).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256 512; do
  rsvg-convert --width "$size" --height "$size" corvel.svg --output "corvel-$size.png"
done
# Windows shows 16 to 48 from bitmaps and the large size from an embedded PNG.
icotool --create --output corvel.ico corvel-16.png corvel-32.png corvel-48.png corvel-64.png \
  --raw=corvel-256.png
