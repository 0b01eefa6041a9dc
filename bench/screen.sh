#!/usr/bin/env bash
# What reaches the screen, beside the viewers: for the editor, MuPDF's viewer and xpdf (each
# installed when missing), the time from exec to the last change of the X screen before it
# stays still ("sharp"), read from the X server by bench/screen_still.c, on the 2415-page R
# reference manual, pgfmanual (1321 pages) and a one-page file; then a scroll step (Page Down,
# the pointer over the page) once the first screen is still. Median of RUNS (default 5) runs,
# the programs interleaved, each in a private Xvfb and a temporary HOME.
# Usage: bash bench/screen.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
runs=${RUNS:-5}
. "$root/scripts/lib.sh"
install_missing r-doc-pdf texlive-pictures-doc mupdf xpdf xdotool libx11-dev libxext-dev

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cc -O2 -o "$work/screen_still" "$root/bench/screen_still.c" -lX11 -lXext
start_private_xvfb 300 340
export HOME="$work/home"
mkdir -p "$HOME"

refman=/usr/share/doc/r-doc-pdf/manual/refman.pdf
pgf=/usr/share/doc/texlive-doc/generic/pgf/pgfmanual.pdf
one="$build/mupdf/mupdf-1.27.2/thirdparty/zlib/zlib.3.pdf"
[ -x "$build/quorel" ] || { echo "no $build/quorel: make build first" >&2; exit 1; }

declare -A cmd=([quorel]="$build/quorel" [mupdf]=mupdf [xpdf]=xpdf)
programs=(quorel mupdf xpdf)

# One start of program $1 on file $2: prints "FIRST_MS SCROLL_MS".
one_run() {
  local out pid first step
  out=$("$work/screen_still" --quiet 600 --timeout 30000 -- ${cmd[$1]} "$2" 2>"$work/err") ||
    { cat "$work/err" >&2; echo "- -"; return; }
  first=${out%% *}
  pid=$(awk '/^pid/ {print $2}' "$work/err")
  xdotool mousemove 500 500
  step=$("$work/screen_still" --quiet 400 --timeout 10000 -- xdotool key Next 2>/dev/null) || step="-"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  sleep 0.3
  echo "$first ${step%% *}"
}

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else print v[int((NR + 1) / 2)]}'; }

printf '%-10s %-8s %12s %12s\n' file program "sharp (ms)" "scroll (ms)"
for file in "$refman" "$pgf" "$one"; do
  : >"$work/results"
  for _ in $(seq 1 "$runs"); do
    for p in "${programs[@]}"; do echo "$p $(one_run "$p" "$file")" >>"$work/results"; done
  done
  for p in "${programs[@]}"; do
    first=$(awk -v p="$p" '$1 == p && $2 != "-" {print $2}' "$work/results" | median)
    scroll=$(awk -v p="$p" '$1 == p && $3 != "-" {print $3}' "$work/results" | median)
    printf '%-10s %-8s %12s %12s\n' "$(basename "$file" .pdf)" "$p" "$first" "$scroll"
  done
done
