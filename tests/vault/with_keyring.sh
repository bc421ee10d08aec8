#!/bin/sh
# Runs a test program under a private D-Bus session with its own unlocked gnome-keyring, in a
# throw-away HOME and XDG folders, so no test can reach the user's own keyring or data.
# When the keyring cannot be started, the program still runs and CORVEL_TEST_KEYRING_UNAVAILABLE
# says why, so the keyring tests skip with that reason instead of failing obscurely.
set -u

if [ "${1:-}" = "--inside-session" ]; then
  shift
  log="$CORVEL_TEST_ROOT/keyring.log"
  if printf '%s' "corvel-test-password" |
      gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>"$log"; then
    # The daemon claims its bus name shortly after --unlock returns.
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'; do
      tries=$((tries + 1))
      if [ "$tries" -ge 100 ]; then
        export CORVEL_TEST_KEYRING_UNAVAILABLE="gnome-keyring-daemon never claimed org.freedesktop.secrets"
        break
      fi
      sleep 0.05
    done
  else
    export CORVEL_TEST_KEYRING_UNAVAILABLE="gnome-keyring-daemon --unlock failed: $(cat "$log")"
  fi
  "$@"
  status=$?
  # End the daemon we started, by its own process id.
  pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
      awk '/uint32/ { print $2 }')
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit "$status"
fi

# Listing the tests needs no keyring.
for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done

root=$(mktemp -d "${TMPDIR:-/tmp}/corvel-keyring.XXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT
trap 'exit 130' INT TERM
export CORVEL_TEST_ROOT="$root"
export HOME="$root/home"
export XDG_DATA_HOME="$root/home/.local/share"
export XDG_CONFIG_HOME="$root/home/.config"
export XDG_CACHE_HOME="$root/home/.cache"
export XDG_RUNTIME_DIR="$root/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL SSH_AUTH_SOCK

if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  export CORVEL_TEST_KEYRING_UNAVAILABLE="dbus-run-session or gnome-keyring-daemon is not installed"
  "$@"
  exit $?
fi
dbus-run-session -- "$0" --inside-session "$@"
