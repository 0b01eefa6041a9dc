#!/usr/bin/env bash
# Runs the whole test suite through ctest. Without a display, starts a private Xvfb for the
# GUI tests and stops it afterwards.
set -euo pipefail
build_dir=${1:-build}

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  . "$(dirname "$0")/lib.sh"
  start_private_xvfb 90 140
fi

# Leak reports of sanitizer builds skip the font libraries' process-long caches.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:${LSAN_OPTIONS:-}"
# An undefined behaviour ends the test that made it, with where it happened.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"

cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 300
