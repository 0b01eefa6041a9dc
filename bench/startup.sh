#!/usr/bin/env bash
# The editor's start-up on a document, the Linux build next to the Windows folder under Wine on
# the same machine: the time from the start to the window titled with the file, and the
# program's resident memory a second later (for Wine, the Windows process itself; the
# wineserver shared by all Wine programs is counted apart). Median of RUNS (default 5) each.
# Usage: bash bench/startup.sh [BUILD_DIR] [WINDOWS_BUILD_DIR] [FILE.pdf]
# Default file: zlib's manual in the MuPDF sources (one page of text).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux=$(realpath "${1:-$root/build}")
windows=$(realpath "${2:-$root/build-windows}")
file=$(realpath "${3:-$linux/mupdf/mupdf-1.27.2/thirdparty/zlib/zlib.3.pdf}")
runs=${RUNS:-5}
for f in "$linux/quorel" "$windows/dist/Quorel/quorel.exe" "$file"; do
  [ -e "$f" ] || { echo "no $f: make build and make windows first" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool is not installed: run scripts/install-deps.sh --windows" >&2; exit 1; }

. "$root/scripts/lib.sh"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/quorel-bench-wine.XXXXXX")
home=$(mktemp -d)
xvfb_pid="" pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$home"
}
trap cleanup EXIT
start_private_xvfb 260 300
wineserver -p
wineboot -i >/dev/null 2>&1
name=$(basename "$file")

# One start: prints "SECONDS RSS_KIB".
measure() {
  local t0 t1 window="" title
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 600); do
    window=$(xdotool search --name "^Quorel" 2>/dev/null | head -1) || true
    if [ -n "$window" ]; then
      title=$(xdotool getwindowname "$window" 2>/dev/null) || true
      case "$title" in *"$name") break ;; esac
    fi
    sleep 0.02
  done
  t1=$(date +%s%N)
  sleep 1
  local rss
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  sleep 0.5
  echo "$(((t1 - t0) / 1000000)) $rss"
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

report() {  # label, then the command
  local label=$1 results=""
  shift
  "$@" >/dev/null 2>&1 & # a first start fills the file caches
  local first=$!
  sleep 5
  kill "$first" 2>/dev/null || true
  wait "$first" 2>/dev/null || true
  for _ in $(seq 1 "$runs"); do results+="$(measure "$@")"$'\n'; done
  printf '%-28s start-up %5s ms   resident %6s KiB (median of %s)\n' "$label" \
    "$(printf '%s' "$results" | cut -d' ' -f1 | median)" \
    "$(printf '%s' "$results" | cut -d' ' -f2 | median)" "$runs"
}

HOME=$home report "Linux" "$linux/quorel" "$file"
report "Windows under Wine" wine "$windows/dist/Quorel/quorel.exe" "$(winepath -w "$file")"
server=$(pgrep -n wineserver) && echo "wineserver resident: $(awk '/VmRSS/ {print $2}' "/proc/$server/status") KiB"
