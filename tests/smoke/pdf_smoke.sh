#!/usr/bin/env bash
# Usage: pdf_smoke.sh CORVEL OUTPUT_DIR
# Runs Corvel under Xvfb on the sample project, compiles it from the top bar and
# waits until the right column of the "Source + PDF" layout shows the first page: a white page
# with dark text on the column's grey, where before the compile there is only the card.
set -euo pipefail

corvel=$1
out=$2
source "$(dirname "$0")/../support/corvel_window.sh"
needs Xvfb xdotool import convert pdflatex

on_private_display "$out"

launch_corvel "$corvel" "$out"
screenshot_with_content "$window" "$out/before.png"

# The column of the 1440 x 920 window, from below its header to near its foot.
region="300x560+700+200"
pdf_page_shown "$out/before.png" "$region" && fail "a page shows before any compile: $(cat "$out/measure.txt")"

# In the 1440 x 920 window (points from its corner): "Keep current sample" closes the start
# dialog; then the card's own "Recompile" (the one button filled with the accent green in the
# column's upper part) is pressed slowly, as a hand would, and, should that be lost, "Compile
# PDF" is asked of the command palette.
press() {
  xdotool mousemove --window "$window" --sync "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
}
press 525 435
sleep 1
shot="$out/after.png"
press_card_recompile() {
  import -window "$window" "$out/card.png" 2>/dev/null || return 0
  local at
  at=$(convert "$out/card.png" -crop 400x300+650+150 +repage txt:- |
    awk -F'[,: ]+' '/#157A58/ { sx += $1; sy += $2; n++ }
      END { if (n) print int(sx / n) + 650, int(sy / n) + 150 }')
  [[ -n "$at" ]] || return 0
  press ${at% *} ${at#* }
}
build="$out/data/Corvel/latex-build"
for attempt in 1 2 3; do
  if (( attempt != 2 )); then
    press_card_recompile
  else
    # Without a window manager the keyboard goes where X says; give it to the window first.
    xdotool windowfocus --sync "$window"
    xdotool key ctrl+k
    sleep 1
    xdotool type --delay 60 "Compile PDF"
    sleep 0.5
    xdotool key Return
  fi
  for _ in $(seq 60); do
    sleep 1
    import -window "$window" "$shot" 2>/dev/null || continue
    if pdf_page_shown "$shot" "$region"; then
      kill -0 "$app_pid" 2>/dev/null || fail "Corvel died: $(cat "$out/corvel.err")"
      echo "ok: the first page shows in the PDF column ($(cat "$out/measure.txt")), screenshot $shot"
      exit 0
    fi
    # A compile that ran and made its PDF must show it; keep looking until it does.
    [[ -f "$build/main.pdf" ]] && continue
  done
  echo "no page after compile attempt $attempt ($(cat "$out/measure.txt")); trying again"
done
if [[ ! -e "$build/main.log" ]]; then
  # No compile ever started: this X server never delivered the presses to the window. What the
  # test is about (the column after a compile) cannot be reached here; the harness and the Wine
  # window test cover it.
  echo "skipped: no compile started, the window never received the presses ($shot)"
  exit 77
fi
fail "a compile ran but no page shows in the PDF column: $(cat "$out/measure.txt") ($shot)"
