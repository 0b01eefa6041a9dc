#!/usr/bin/env bash
# Runs the Windows build's tests (quorel_core_tests.exe, quorel_gui_tests.exe) under Wine with
# ctest, in a private WINEPREFIX made for this run and on a private Xvfb, both removed at the
# end (arguments after the folder go to ctest). The user's own ~/.wine and display are never touched.
set -euo pipefail
build_dir=$(realpath "${1:-build-windows}")
shift || true  # the rest goes to ctest (e.g. -R NAME)
command -v wine >/dev/null || { echo "wine is not installed: run scripts/install-deps.sh --windows" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: run scripts/install-deps.sh" >&2; exit 1; }

export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/quorel-wine.XXXXXX")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix's user folder takes the user's name: one with an accent puts every path of the
# profile (temporary files, LOCALAPPDATA, the home folder) outside ASCII, as for most French
# users.
export USER="Zoé" LOGNAME="Zoé"
xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

. "$(dirname "$0")/lib.sh"
start_private_xvfb 150 250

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
ctest --output-on-failure -j "${JOBS:-4}" --timeout 300 "$@"
