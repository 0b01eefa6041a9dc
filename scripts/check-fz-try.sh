#!/usr/bin/env bash
# Fails when a `return` or a C++ `throw` sits inside an fz_try block: fz_try is setjmp, and
# leaving its block any other way than by its end or `break` leaves MuPDF's exception stack
# pointing into a dead frame (the next MuPDF error then jumps there). Comments and literals are
# skipped; the fz_try block is the brace block after it (this code base always writes one).
# Usage: check-fz-try.sh DIR...   (C and C++ sources and headers under each DIR)
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 DIR..." >&2; exit 2; }
files=$(find "$@" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) | sort)
[ -n "$files" ] || { echo "no sources under $*" >&2; exit 2; }
# shellcheck disable=SC2086
awk '
  FNR == 1 { depth = 0; open_at = -1; pending = 0 }
  {
    line = $0
    sub(/\/\/.*/, "", line)                  # line comments
    gsub(/"([^"\\]|\\.)*"/, "\"\"", line)    # string literals
    gsub(/'"'"'([^'"'"'\\]|\\.)*'"'"'/, "0", line)  # character literals
    if (line ~ /(^|[^A-Za-z0-9_])fz_try[ \t]*\(/) pending = 1
    n = length(line)
    for (i = 1; i <= n; i++) {
      ch = substr(line, i, 1)
      if (ch == "{") {
        depth++
        if (pending && open_at < 0) { open_at = depth; pending = 0 }
      } else if (ch == "}") {
        if (depth == open_at) open_at = -1
        depth--
      }
    }
    if (open_at >= 0 && line ~ /(^|[^A-Za-z0-9_])(return|throw|co_return|goto)([^A-Za-z0-9_]|$)/) {
      printf "%s:%d: leaves an fz_try block: %s\n", FILENAME, FNR, $0
      bad++
    }
  }
  END {
    if (bad) { printf "%d exit(s) from fz_try blocks\n", bad; exit 1 }
  }
' $files
