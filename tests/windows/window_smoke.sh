#!/usr/bin/env bash
# Usage: window_smoke.sh WINE_DIR CORVEL_EXE CHILD_EXE OUTPUT_DIR
# Runs corvel.exe under Wine on the fixture's Xvfb: the "Corvel" window opens at its size and
# shows something; a compile runs against a stand-in pdflatex.exe on PATH and its page shows in
# the PDF column; the vault saved
# afterwards is a data-protection blob that opens as the document's JSON holding that compile.
set -euo pipefail
wine_dir=$1
corvel=$2
child=$3
out=$4
wine_script=$(cd "$(dirname "$0")/../../scripts/windows" && pwd)/wine.sh
for tool in xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool, skipping"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../support/corvel_window.sh"

rm -rf "$out"
mkdir -p "$out/bin"
# A stand-in TeX engine: under this name the helper writes main.pdf and exits 0.
cp "$child" "$out/bin/pdflatex.exe"
users=$wine_dir/prefix/drive_c/users
user=$(ls "$users" | grep -vx Public | head -n 1)
data=$users/$user/AppData/Roaming/Corvel
rm -rf "$data"

DISPLAY=$(cat "$wine_dir/display")
export DISPLAY
app_pid=""
cleanup() { [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true; }
trap cleanup EXIT

# WINEPATH goes in front of the program's PATH.
WINEPATH="Z:$out/bin" bash "$wine_script" run "$wine_dir" "$corvel" >"$out/corvel.out" 2>"$out/corvel.err" &
app_pid=$!

window=""
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Corvel( .*)?$' 2>/dev/null | head -n1 || true)
  [[ -n "$window" ]] && break
  kill -0 "$app_pid" 2>/dev/null || fail "corvel.exe exited early: $(cat "$out/corvel.err")"
  sleep 0.1
done
[[ -n "$window" ]] || fail "no window named Corvel appeared"

info=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$info")
height=$(awk '/Height:/ {print $2}' <<<"$info")
[[ "$width" == 1440 && "$height" == 920 ]] || fail "window is ${width}x${height}, not 1440x920"

shot="$out/window.png"
colours=0
deviation=0
for _ in $(seq 100); do
  sleep 0.2
  import -window "$window" "$shot" 2>/dev/null || continue
  colours=$(convert "$shot" -format '%k' info:)
  deviation=$(convert "$shot" -format '%[fx:int(standard_deviation*1000)]' info:)
  if (( colours > 50 && deviation > 20 )); then break; fi
done
(( colours > 50 && deviation > 20 )) ||
  fail "window looks blank: $colours colours, deviation $deviation/1000"

# Compile: "Recompile" is the button filled with the accent green in the top bar's right half
# (the green "Corvel" name sits in its left half).
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.5
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}
half=$((width / 2))
read -r left right top bottom < <(convert "$shot" -crop "${half}x60+${half}+0" +repage txt:- |
  awk -F'[,: ]+' -v half="$half" '/#157A58/ {
      $1 += half
      if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1
      if (ymin == "" || $2 < ymin) ymin = $2; if ($2 > ymax) ymax = $2 }
    END { print min, max, ymin, ymax }')
[[ -n "$left" && -n "$bottom" ]] || fail "no Recompile button in the top bar ($shot)"
middle=$(((top + bottom) / 2))
# The compile ends with the log in the document, which makes it unsaved. On a loaded machine
# Wine's first frames can be slow enough to lose a click; one more click is then fair.
built=""
for click_number in 1 2; do
  click $(((left + right) / 2)) "$middle"
  for _ in $(seq 75); do
    import -window "$window" "$out/compiled.png" 2>/dev/null || true
    if [[ -f "$data/latex-build/main.pdf" ]]; then built=yes; break; fi
    sleep 0.2
  done
  [[ -n "$built" ]] && break
  echo "no compile after click $click_number ($out/compiled.png); clicking Recompile again"
done
[[ -n "$built" ]] ||
  fail "no compile ran: no main.pdf in the build folder ($out/compiled.png): $(tail -n 20 "$out/corvel.err")"
# The PDF column shows the compiled page; the start dialog still covers its upper part, so the
# part looked at is below it, where the page's black block is.
paged=""
for _ in $(seq 60); do
  import -window "$window" "$out/page.png" 2>/dev/null || true
  if pdf_page_shown "$out/page.png" "300x220+700+545"; then paged=yes; break; fi
  sleep 0.5
done
[[ -n "$paged" ]] || fail "no page in the PDF column after the compile ($out/page.png): $(cat "$out/measure.txt")"
sleep 1
# "Save changes" sits right of "Recompile".
click $((right + 40)) "$middle"
vault=$data/vault.corveldpapi
for _ in $(seq 100); do [[ -s "$vault" ]] && break; sleep 0.2; done
[[ -s "$vault" ]] || fail "no vault was saved ($out/compiled.png)"
import -window "$window" "$out/saved.png" 2>/dev/null || true

# The vault is the bare blob: the helper unprotects it, parses it strictly and prints the log.
log=$(bash "$wine_script" run "$wine_dir" "$child" vault "Z:$vault" 2>"$out/vault.err") ||
  fail "the vault is not a data-protection blob of the document JSON: $(cat "$out/vault.err")"
grep -q "stand-in TeX engine" <<<"$log" || fail "the saved compile log lacks the engine's output: $log"
kill -0 "$app_pid" 2>/dev/null || fail "corvel.exe died: $(cat "$out/corvel.err")"
echo "ok: window ${width}x${height}, $colours colours ($shot); compiled with pdflatex.exe; vault saved"
