# Sourced by the scripts that build third-party libraries from Debian's source packages
# (scripts/build_imgui.sh, scripts/windows/build_sysroot.sh). Callers define log(); $work is
# set by begin_build.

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

# Begins the build of PREFIX, or, when it is finished already (its versions.txt is written
# last), prints PREFIX and ends the script. Builds hold LOCK, one at a time: a second caller
# waits and then finds the finished build. Sets started, partial (PREFIX.partial, emptied: the
# build goes there and is moved into place at its end) and work, a new folder made from
# TEMPLATE (mktemp -d) and removed when the script ends, an interrupted build too.
begin_build() { # prefix lock template
  if [ -f "$1/versions.txt" ]; then
    echo "$1"
    exit 0
  fi
  mkdir -p "$(dirname "$2")"
  exec 9>"$2"
  flock 9
  if [ -f "$1/versions.txt" ]; then
    echo "$1"
    exit 0
  fi
  started=$(date +%s)
  log "building $1"
  partial=$1.partial
  work=$(mktemp -d "$3")
  trap 'rm -rf "$work"' EXIT
  trap 'exit 1' INT TERM
  rm -rf "$partial"
}
