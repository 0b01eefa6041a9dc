#!/usr/bin/env bash
# Runs the Windows build's tests (quorel_core_tests.exe, quorel_gui_tests.exe) under Wine with
# ctest, in a private WINEPREFIX made for this run and on private Xvfbs (one for each ctest slot
# and one for the rest), all removed at the end (arguments after the folder go to ctest). The
# user's own ~/.wine and display are never touched.
set -euo pipefail
build_dir=$(realpath "${1:-build-windows}")
shift || true  # the rest goes to ctest (e.g. -R NAME)
command -v wine >/dev/null || { echo "wine is not installed: run scripts/install-deps.sh --windows" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: run scripts/install-deps.sh" >&2; exit 1; }

export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/quorel-wine.XXXXXX")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The GUI tests under Wine mostly wait for their windows: at least 4 side by side, at most 8.
jobs=${JOBS:-$(n=$(nproc); [ "$n" -lt 4 ] && n=4; [ "$n" -gt 8 ] && n=8; echo "$n")}
# The GUI tests' prefixes, one per display slot (scripts/wine-run.sh picks a test's).
export QUOREL_WINE_SLOT_PREFIXES
QUOREL_WINE_SLOT_PREFIXES=$(mktemp -d "${TMPDIR:-/tmp}/quorel-wine-slots.XXXXXX")
xvfb_pid=""
xvfb_pids=()
display_slots=()
spec=$(mktemp "${TMPDIR:-/tmp}/quorel-displays.XXXXXX")
cleanup() {
  wineserver -k 2>/dev/null || true
  for n in "${display_slots[@]}"; do
    WINEPREFIX="$QUOREL_WINE_SLOT_PREFIXES/$n" wineserver -k 2>/dev/null || true
  done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for p in "${xvfb_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$WINEPREFIX" "$QUOREL_WINE_SLOT_PREFIXES" "$spec"
}
trap cleanup EXIT

# One display for the prefix's own programs and the tests without windows, and one for each
# ctest slot, for the GUI tests.
. "$(dirname "$0")/lib.sh"
start_private_xvfb 150 250
start_display_slots "$jobs" 500 699 "$spec"

# make_prefix PREFIX DISPLAY: making a prefix costs some seconds once; a persistent server then
# starts each test process in a fraction of a second.
make_prefix() {
  export WINEPREFIX=$1 DISPLAY=$2
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot -i >/dev/null 2>&1
  # A crashing test prints Wine's backtrace and ends: the crash dialog on the private display
  # would hold it until ctest's timeout.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}
start=$(date +%s)
making=()
for n in "${display_slots[@]}"; do
  (make_prefix "$QUOREL_WINE_SLOT_PREFIXES/$n" ":$n") &
  making+=($!)
done
make_prefix "$WINEPREFIX" "$DISPLAY"
for p in "${making[@]}"; do wait "$p"; done
echo "Wine prefixes ready in $(($(date +%s) - start)) s"

cd "$build_dir"
ctest --output-on-failure -j "$jobs" --timeout 300 --resource-spec-file "$spec" "$@"
