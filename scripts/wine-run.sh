#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix (WINEPREFIX, set by run-tests-windows.sh;
# else build-windows/wine), never the user's own ~/.wine. Wine's own chatter is silenced.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The X display ctest gave this test ("id:N,slots:1"), for Wine's display driver.
. "$root/scripts/lib.sh"
use_ctest_display
exec wine "$@"
