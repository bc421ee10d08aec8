#!/usr/bin/env bash
# Usage: emoji_smoke.sh CORVEL OUTPUT_DIR
# Emoji typed into the real window are drawn in colour from the installed colour emoji face
# (fonts-noto-color-emoji): Corvel runs under Xvfb, a row of grinning faces is typed into the
# main.tex editor, and the window then shows many more yellow pixels than before, where a box
# or U+FFFD would add only grey ones.
set -euo pipefail

corvel=$1
out=$2
source "$(dirname "$0")/../support/corvel_window.sh"
needs Xvfb xdotool import convert fc-list
fc-list ':color=true' family | grep -q . || { echo "no colour emoji font installed, skipping"; exit 77; }

on_private_display "$out"

launch_corvel "$corvel" "$out"
screenshot_with_content "$window" "$out/before.png"

# Pixels of the picture that are the emoji's yellow: strong red and green, little blue (each
# channel thresholded, the three masks met; a per-pixel -fx takes seconds on a loaded machine).
yellow() {
  convert "$1" -colorspace sRGB \
    \( -clone 0 -channel R -separate +channel -threshold 85% \) \
    \( -clone 0 -channel G -separate +channel -threshold 60% \) \
    \( -clone 0 -channel B -separate +channel -threshold 35% -negate \) \
    -delete 0 -evaluate-sequence min -format '%[fx:int(mean*w*h+0.5)]' info:
}
before=$(yellow "$out/before.png")

# Into the main.tex editor, below its last line (the start dialog sits higher up).
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" --sync 400 800 click 1
sleep 0.3
xdotool type --delay 40 "% 😀😀😀😀😀😀"
# The glyphs are built on a worker and swapped in between frames. One face at the editor's size
# is about 90 yellow pixels; a loaded X server may drop some of the typed characters, so one
# picture's worth is the proof.
after=$before
for _ in $(seq 50); do
  sleep 0.2
  import -window "$window" "$out/after.png" 2>/dev/null || continue
  after=$(yellow "$out/after.png")
  ((after - before >= 60)) && break
done
kill -0 "$app_pid" 2>/dev/null || fail "Corvel died: $(cat "$out/corvel.err")"
((after - before >= 60)) ||
  fail "typed emoji added $((after - before)) yellow pixels (before $before), not a colour picture"
echo "ok: the typed emoji added $((after - before)) yellow pixels"
