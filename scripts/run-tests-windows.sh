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
jobs=${JOBS:-4}
xvfb_pid=""
xvfb_pids=()
spec=$(mktemp "${TMPDIR:-/tmp}/quorel-displays.XXXXXX")
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for p in "${xvfb_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$WINEPREFIX" "$spec"
}
trap cleanup EXIT

# One display for the prefix's own programs and the tests without windows, and one for each
# ctest slot, for the GUI tests (scripts/wine-run.sh gives a test its slot's).
. "$(dirname "$0")/lib.sh"
start_private_xvfb 150 250
start_display_slots "$jobs" 500 699 "$spec"

# Making the prefix costs some seconds once; a persistent server then starts each test
# process in a fraction of a second.
start=$(date +%s)
wineserver -p
wineboot -i >/dev/null 2>&1
# A crashing test prints Wine's backtrace and ends: the crash dialog on the private display
# would hold it until ctest's timeout.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
echo "Wine prefix ready in $(($(date +%s) - start)) s"

cd "$build_dir"
ctest --output-on-failure -j "$jobs" --timeout 300 --resource-spec-file "$spec" "$@"
