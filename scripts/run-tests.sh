#!/usr/bin/env bash
# Runs the whole test suite through ctest (arguments after the folder go to ctest). Each ctest
# slot gets a private Xvfb of its own for the GUI tests, and the other tests one more when no
# DISPLAY is set; all are stopped afterwards.
set -euo pipefail
build_dir=${1:-build}
shift || true
jobs=${TEST_JOBS:-$(nproc)}

. "$(dirname "$0")/lib.sh"
xvfb_pid=""
xvfb_pids=()
spec=$(mktemp "${TMPDIR:-/tmp}/quorel-displays.XXXXXX")
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for p in "${xvfb_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -f "$spec"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  start_private_xvfb 90 140
fi
start_display_slots "$jobs" 300 499 "$spec"

# Leak reports of sanitizer builds skip the font libraries' process-long caches.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:${LSAN_OPTIONS:-}"
# An undefined behaviour ends the test that made it, with where it happened.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"

cd "$build_dir"
ctest --output-on-failure -j "$jobs" --timeout 300 --resource-spec-file "$spec" "$@"
