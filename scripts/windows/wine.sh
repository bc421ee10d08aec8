#!/usr/bin/env bash
# Runs the Windows test programs under Wine, in a prefix and on a display of their own.
#   wine.sh start DIR              a fresh prefix in DIR, a persistent wineserver, a private Xvfb
#   wine.sh run DIR PROGRAM ARGS   runs PROGRAM there (its exit code is the program's)
#   wine.sh stop DIR               ends the wineserver and the Xvfb
# A persistent wineserver makes each program start in a fraction of a second instead of seconds.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
command=$1
dir=$2
shift 2
export WINEPREFIX=$dir/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko download prompt: nothing here needs them. No menu builder: it would turn the
# prefix's Start-menu shortcuts and file types into launchers, icons and menus in the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A home of its own, so nothing Wine does on the desktop's behalf (folder links, caches) reaches
# the real one.
export HOME=$dir/home XDG_DATA_HOME=$dir/home/.local/share XDG_CONFIG_HOME=$dir/home/.config \
  XDG_CACHE_HOME=$dir/home/.cache

stop() {
  if [[ -d "$WINEPREFIX" ]]; then "$wineserver" -k 2>/dev/null || true; fi
  if [[ -f "$dir/xvfb.pid" ]]; then kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true; fi
  rm -f "$dir/xvfb.pid"
}

case $command in
start)
  [[ -x "$wine" ]] || { echo "wine64 is missing (scripts/windows/bootstrap.sh installs it)" >&2; exit 1; }
  stop  # whatever an interrupted run left behind
  rm -rf "$dir"
  mkdir -p "$dir"
  source "$here/../../tests/support/private_xvfb.sh"
  start_private_xvfb "$dir/xvfb.log"
  echo "$xvfb_pid" >"$dir/xvfb.pid"
  echo "$DISPLAY" >"$dir/display"
  started=$(date +%s)
  mkdir -p "$WINEPREFIX" "$HOME"
  "$wineserver" -p </dev/null >/dev/null 2>&1
  "$wine" wineboot --init </dev/null >"$dir/wineboot.log" 2>&1
  echo "wine prefix ready in $(($(date +%s) - started)) s: $WINEPREFIX on $DISPLAY"
  ;;
run)
  DISPLAY=$(cat "$dir/display")
  export DISPLAY
  exec "$wine" "$@"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: wine.sh start|run|stop DIR ..." >&2
  exit 2
  ;;
esac
