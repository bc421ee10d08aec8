# Sourced by the scripts that build third-party libraries from Debian's source packages
# (scripts/build_imgui.sh, scripts/windows/build_sysroot.sh). Callers define log() and $work.

# The versions of a source package the configured deb-src lines offer, newest first.
source_versions() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -u |
    sort -r -V
}

# The newest of them, as apt-get source would pick it.
source_version() {
  local best
  best=$(source_versions "$1" | head -n 1)
  [ -n "$best" ] || { log "no source package $1: is the deb-src line in place (scripts/bootstrap.sh)?"; exit 1; }
  echo "$best"
}

# Fetches the newest version the mirror really holds: an index can name an update before its
# files reach the mirror. Prints the version fetched.
fetch_source() { # package [apt-get source options...]
  local p=$1 v
  shift
  for v in $(source_versions "$p"); do
    if apt-get source -q "$@" "$p=$v" >"$work/fetch-$p.log" 2>&1; then
      echo "$v"
      return 0
    fi
  done
  cat "$work/fetch-$p.log" >&2
  log "could not fetch any version of $p"
  return 1
}
