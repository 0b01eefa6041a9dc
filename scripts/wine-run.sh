#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix (WINEPREFIX, set by run-tests-windows.sh;
# else build-windows/wine), never the user's own ~/.wine. Wine's own chatter is silenced.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The X display ctest gave this test ("id:N,slots:1"), for Wine's display driver, and the prefix
# run-tests-windows.sh made for that slot: one prefix has one foreground window, which tests
# running side by side would take from each other.
. "$root/scripts/lib.sh"
use_ctest_display
if [ -n "$ctest_display" ] && [ -n "${QUOREL_WINE_SLOT_PREFIXES:-}" ]; then
  export WINEPREFIX="$QUOREL_WINE_SLOT_PREFIXES/$ctest_display"
fi
exec wine "$@"
