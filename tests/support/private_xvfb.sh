# Sourced by the scripts that need a display of their own. start_private_xvfb LOG starts Xvfb on
# a display number the server picks itself, waits until it answers a client, exports DISPLAY and
# sets xvfb_pid (the caller kills it). Returns 1 with a message when no server came up.
# -noreset: by default the server resets when its last client leaves, and a client that connects
# during the reset is turned away.
start_private_xvfb() {
  # Two servers starting at once on a shared machine can pick the same number; the loser exits
  # with "server already running", so try again.
  for _ in 1 2 3; do
    start_private_xvfb_once "$1" && return 0
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  return 1
}

start_private_xvfb_once() {
  local log=$1 fd display=""
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1600x1000x24 -nolisten tcp -noreset >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    read -r -t 0.2 -u "$fd" display && break || true
    kill -0 "$xvfb_pid" 2>/dev/null || break
  done
  exec {fd}>&-
  [[ -n "$display" ]] || { echo "Xvfb did not start: $(cat "$log")" >&2; return 1; }
  export DISPLAY=":$display"
  # The number is written as the server starts listening; a client may still be turned away
  # for a moment, so wait until one gets through.
  for _ in $(seq 100); do
    xwininfo -root >/dev/null 2>&1 && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "Xvfb on $DISPLAY does not answer: $(cat "$log")" >&2
  return 1
}
