# Shell helpers shared by the install, test and benchmark scripts. Source it; it defines
# functions only.

# install_missing PACKAGE...: installs the Debian packages not installed yet (through sudo when
# not root); does nothing, not even `apt-get update`, when all are there.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# start_private_xvfb FIRST LAST: starts an Xvfb on the first free display number in FIRST..LAST,
# exports DISPLAY and sets xvfb_pid (the caller stops it). Fails when none starts.
start_private_xvfb() {
  local n
  xvfb_pid=""
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -e "/tmp/.X11-unix/X$n" ]; then
      export DISPLAY=":$n"
      return 0
    fi
    xvfb_pid=""
  done
  echo "could not start Xvfb" >&2
  return 1
}

# start_display_slots COUNT FIRST LAST SPEC: starts up to COUNT Xvfb servers on free display
# numbers in FIRST..LAST, adds their pids to the array xvfb_pids (the caller stops them), their
# numbers to the array display_slots, and writes the ctest resource spec file SPEC naming them
# as resources of type "display", one slot each: a test with RESOURCE_GROUPS display:1 gets one
# to itself. Fails when none starts.
start_display_slots() {
  local count=$1 first=$2 last=$3 spec=$4 n pid started=() ids=()
  display_slots=()
  for n in $(seq "$first" "$last"); do
    [ ${#started[@]} -ge "$count" ] && break
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    pid=$!
    xvfb_pids+=("$pid")
    started+=("$n:$pid")
  done
  # Started side by side, then waited for: a number another program took meanwhile is dropped.
  for n in "${started[@]}"; do
    pid=${n#*:} n=${n%%:*}
    for _ in $(seq 1 200); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$pid" 2>/dev/null; then
      ids+=("{\"id\": \"$n\", \"slots\": 1}")
      display_slots+=("$n")
    fi
  done
  if [ ${#ids[@]} -eq 0 ]; then
    echo "could not start Xvfb" >&2
    return 1
  fi
  local IFS=,
  echo "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"display\": [${ids[*]}]}]}" >"$spec"
}

# use_ctest_display: exports DISPLAY=:N and sets ctest_display=N when ctest gave this process
# display N from the resource file of start_display_slots (CTEST_RESOURCE_GROUP_0_DISPLAY=
# "id:N,slots:1"); else leaves DISPLAY and sets ctest_display empty.
use_ctest_display() {
  local given=${CTEST_RESOURCE_GROUP_0_DISPLAY:-} id
  ctest_display=""
  case "$given" in
    *id:*)
      id=${given#*id:}
      ctest_display=${id%%,*}
      export DISPLAY=":$ctest_display"
      ;;
  esac
}

# vendored_cache: the folder that keeps the vendored libraries once built, outside any checkout
# and shared by all of them (QUOREL_CACHE_DIR, else the user's cache folder).
vendored_cache() {
  echo "${QUOREL_CACHE_DIR:-${XDG_CACHE_HOME:-${HOME:?}/.cache}/quorel}"
}

# build_cached ENTRY COMMAND...: makes sure the folder ENTRY exists and is complete. When it does
# not, runs COMMAND... TMP, which must build everything into the new empty folder TMP beside
# ENTRY, then renames TMP to ENTRY. A lock makes a second build of the same entry wait for the
# first instead of doing the work twice, and the rename makes an entry appear whole or not at
# all: a build that fails or is killed halfway leaves only a temporary folder, removed by the
# next build of that entry.
build_cached() {
  local entry=$1 lock tmp rc
  shift
  mkdir -p "$(dirname "$entry")"
  exec {lock}>"$entry.lock"
  flock "$lock"
  if [ -d "$entry" ]; then
    touch "$entry"  # the time of its last use
  else
    rm -rf "$entry".tmp.*
    tmp=$(mktemp -d "$entry.tmp.XXXXXX")
    chmod 755 "$tmp"
    # In a subshell of its own with -e: a failing step stops the build (a condition around the
    # subshell would turn -e off inside it).
    set +e
    (
      set -e
      "$@" "$tmp"
    )
    rc=$?
    set -e
    if [ "$rc" -ne 0 ]; then
      rm -rf "$tmp"
      exec {lock}>&-
      return "$rc"
    fi
    mv -T "$tmp" "$entry"
    prune_unused "$entry"
  fi
  exec {lock}>&-
}

# prune_unused ENTRY: deletes the other folders of ENTRY's kind (its name but the last part) that
# no build used for 30 days, each under its lock, so that none goes while a build takes it up.
prune_unused() {
  local entry=$1 old lock
  for old in "${entry%-*}"-*; do
    case "$old" in "$entry" | *.tmp.* | *.lock) continue ;; esac
    [ -d "$old" ] && [ -n "$(find "$old" -maxdepth 0 -mtime +30)" ] || continue
    exec {lock}>"$old.lock"
    if flock -n "$lock" && [ -n "$(find "$old" -maxdepth 0 -mtime +30)" ]; then
      rm -rf "$old"
    fi
    exec {lock}>&-
  done
}
