# Sourced by the scripts that start the real program on a private display. Each function calls
# fail MESSAGE when the check does not hold.

# needs TOOL...: exits with 77 (the test skipped) when a tool is not installed.
needs() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool, skipping"; exit 77; }
  done
}

# on_private_display OUT: fresh_output OUT, then an Xvfb of the test's own (xvfb_pid, DISPLAY),
# its log in OUT/xvfb.log.
on_private_display() {
  fresh_output "$1"
  source "$(dirname "${BASH_SOURCE[0]}")/private_xvfb.sh"
  start_private_xvfb "$1/xvfb.log" || fail "no display"
}

# fresh_output OUT: an empty OUT with the program's home/ and data/ folders; defines fail and a
# cleanup at exit that ends the program (app_pid) and the display (xvfb_pid).
fresh_output() {
  rm -rf "$1"
  mkdir -p "$1/home" "$1/data"
  xvfb_pid=""
  app_pid=""
  fail() { echo "FAIL: $*" >&2; exit 1; }
  trap 'corvel_window_cleanup' EXIT
}
corvel_window_cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
}

# wait_for_window PID ERRFILE: waits until the window "Corvel" is visible and sets window.
wait_for_window() {
  local pid=$1 errfile=$2
  window=""
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Corvel( .*)?$' 2>/dev/null | head -n1 || true)
    [[ -n "$window" ]] && return 0
    kill -0 "$pid" 2>/dev/null || fail "Corvel exited early: $(cat "$errfile")"
    sleep 0.1
  done
  fail "no window named Corvel appeared"
}

# launch_corvel CORVEL OUT: starts the program on the private display with its home and data
# under OUT (and the VAR=value settings of the array corvel_env, when set), its output added to
# OUT/corvel.out and corvel.err; sets app_pid and, once the window shows, window.
launch_corvel() {
  env ${corvel_env[@]+"${corvel_env[@]}"} HOME="$2/home" XDG_DATA_HOME="$2/data" \
    LIBGL_ALWAYS_SOFTWARE=1 "$1" >>"$2/corvel.out" 2>>"$2/corvel.err" &
  app_pid=$!
  wait_for_window "$app_pid" "$2/corvel.err"
}

# screenshot_with_content WINDOW SHOT: lets the first frames land, then saves the window to SHOT
# until the picture has content; sets colours.
screenshot_with_content() {
  local id=$1 shot=$2 deviation=0
  colours=0
  for _ in $(seq 50); do
    sleep 0.2
    import -window "$id" "$shot" 2>/dev/null || continue
    colours=$(convert "$shot" -format '%k' info:)
    deviation=$(convert "$shot" -format '%[fx:int(standard_deviation*1000)]' info:)
    if ((colours > 50 && deviation > 20)); then return 0; fi
  done
  fail "window looks blank: $colours colours, deviation $deviation/1000"
}

# accent_button LEFT TOP WIDTH HEIGHT: the centre of the accent-green button inside that region
# of the window (screenshot to $shot), as "x y", or nothing while there is none.
accent_button() {
  timeout 20 import -window "$window" "$shot" 2>/dev/null || return 0
  convert "$shot" -crop "$3x$4+$1+$2" +repage txt:- |
    awk -F'[,: ]+' -v x0="$1" -v y0="$2" '/#157A58/ {
        if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1
        if (ymin == "" || $2 < ymin) ymin = $2; if ($2 > ymax) ymax = $2 }
      END { if (min != "" && max - min > 20) print x0 + int((min + max) / 2), y0 + int((ymin + ymax) / 2) }'
}

# wait_for_accent_button LEFT TOP WIDTH HEIGHT WHAT: waits for accent_button there while the
# program (app_pid) runs, and prints it.
wait_for_accent_button() {
  local found=""
  for _ in $(seq 100); do
    found=$(accent_button "$1" "$2" "$3" "$4")
    [[ -n "$found" ]] && break
    kill -0 "$app_pid" 2>/dev/null || fail "Corvel exited before $5"
    sleep 0.2
  done
  [[ -n "$found" ]] || fail "no $5 button ($shot)"
  echo "$found"
}

# check_window_icon WINDOW: the window carries the icon at every size the program embeds.
check_window_icon() {
  local icon
  icon=$(xprop -id "$1" _NET_WM_ICON)
  for size in 16 32 48 64 128; do
    grep -q "Icon ($size x $size)" <<<"$icon" ||
      fail "the window carries no $size px icon: $(head -c 200 <<<"$icon")"
  done
}

# pdf_page_shown SHOT REGION: REGION (WxH+X+Y) of the PDF column, the right half of the central
# area in "Source + PDF", shows a page: white paper with dark marks on the column's grey, where
# the card before any compile has neither. Writes what it measured to $out/measure.txt.
pdf_page_shown() {
  local shot=$1 region=$2 white grey dark
  share() {
    convert "$shot" -crop "$region" +repage -fx "$1 ? 1 : 0" -format '%[fx:int(mean*1000)]' info:
  }
  white=$(share 'r>0.995 && g>0.995 && b>0.995')
  grey=$(share 'abs(r-0.894)<0.02 && abs(g-0.906)<0.02 && abs(b-0.886)<0.02')
  dark=$(share 'r<0.5 && g<0.5 && b<0.5')
  echo "white $white grey $grey dark $dark" >"$out/measure.txt"
  ((white > 300 && grey > 20 && dark > 1))
}
