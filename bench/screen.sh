#!/usr/bin/env bash
# What reaches the screen, beside the viewers: for the editor, MuPDF's viewer and xpdf (each
# installed when missing), the time from exec to the last change of the X screen before it
# stays still ("sharp"), read from the X server by bench/screen_still.c, on the 2415-page R
# reference manual, pgfmanual (1321 pages) and a one-page file; then, once the first screen is
# still, a scroll step (Page Down, the pointer over the page), a zoom step (each program's own
# zoom-in key) and a zoom step in the middle of the document (after going to its middle page).
# Median of RUNS (default 5) runs, the programs interleaved, in a private Xvfb, each run with a
# new temporary HOME. Ends with the figures side by side and the editor's ratio to the fastest
# viewer, then the Modify tab's first thumbnails of both manuals (quorel_bench, when built).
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

refman=/usr/share/doc/r-doc-pdf/manual/refman.pdf
pgf=/usr/share/doc/texlive-doc/generic/pgf/pgfmanual.pdf
one="$build/mupdf/mupdf-1.27.2/thirdparty/zlib/zlib.3.pdf"
[ -x "$build/quorel" ] || { echo "no $build/quorel: make build first" >&2; exit 1; }

declare -A cmd=([quorel]="$build/quorel" [mupdf]=mupdf [xpdf]=xpdf)
programs=(quorel mupdf xpdf)
# Each program's zoom-in key, and how it goes to page N (a shell line, N replaced).
declare -A zoom_key=([quorel]=ctrl+equal [mupdf]=plus [xpdf]=plus)
declare -A go_to=([quorel]="xdotool key ctrl+g; xdotool type N; xdotool key Return"
  [mupdf]="xdotool type Ng" [xpdf]="xdotool key g; xdotool type N; xdotool key Return")

# The time until the screen is still after `xdotool ARGS...` ("-" when nothing changed).
step() {
  local out
  out=$("$work/screen_still" --quiet 400 --timeout 10000 -- xdotool "$@" 2>/dev/null) || out="-"
  echo "${out%% *}"
}

# One start of program $1 on file $2 of $3 pages: prints "FIRST SCROLL ZOOM MIDDLE_ZOOM" (ms).
one_run() {
  local out pid first scroll zoom middle="-"
  # A home of its own: the editor keeps its zoom in its preferences when it is stopped, and
  # the next start would open at the zoom this run ends with.
  HOME=$(mktemp -d "$work/home.XXXXXX")
  export HOME
  out=$("$work/screen_still" --quiet 600 --timeout 30000 -- ${cmd[$1]} "$2" 2>"$work/err") ||
    { cat "$work/err" >&2; echo "- - - -"; return; }
  first=${out%% *}
  pid=$(awk '/^pid/ {print $2}' "$work/err")
  xdotool mousemove 500 500
  scroll=$(step key Next)
  zoom=$(step key "${zoom_key[$1]}")
  if [ "$3" -gt 2 ]; then
    "$work/screen_still" --quiet 600 --timeout 20000 -- sh -c "${go_to[$1]//N/$(($3 / 2))}" \
      >/dev/null 2>&1 || true
    # The keyboard back to the page, off any text field.
    "$work/screen_still" --quiet 400 --timeout 5000 -- xdotool click 1 >/dev/null 2>&1 || true
    middle=$(step key "${zoom_key[$1]}")
  fi
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  sleep 0.3
  echo "$first $scroll $zoom $middle"
}

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else print v[int((NR + 1) / 2)]}'; }

: >"$work/table"
printf '%-10s %-8s %12s %12s %12s %12s\n' file program "sharp (ms)" "scroll (ms)" "zoom (ms)" \
  "middle (ms)"
for file in "$refman" "$pgf" "$one"; do
  name=$(basename "$file" .pdf)
  pages=$(mutool info "$file" 2>/dev/null | awk '/^Pages:/ {print $2}')
  : >"$work/results"
  for _ in $(seq 1 "$runs"); do
    for p in "${programs[@]}"; do echo "$p $(one_run "$p" "$file" "${pages:-1}")" >>"$work/results"; done
  done
  for p in "${programs[@]}"; do
    line="$name $p"
    for column in 2 3 4 5; do
      line+=" $(awk -v p="$p" -v c="$column" '$1 == p && $c != "-" {print $c}' "$work/results" | median)"
    done
    echo "$line" >>"$work/table"
    # shellcheck disable=SC2086 # the line's words are the columns
    printf '%-10s %-8s %12s %12s %12s %12s\n' $line
  done
done

# The figures side by side: the editor, each viewer, and the editor's time over MuPDF's viewer
# and over the fastest viewer.
figure() {  # label, file, column (3 sharp, 4 scroll, 5 zoom, 6 middle)
  awk -v label="$1" -v f="$2" -v c="$3" '
    function ratio(a, b) { return (a == "-" || b == "" || b == "-" || b == 0) ? "-" : sprintf("%.2f", a / b) }
    $1 == f { v[$2] = $c }
    END {
      best = ""
      for (p in v) if (p != "quorel" && v[p] != "-" && (best == "" || v[p] + 0 < best + 0)) best = v[p]
      printf "%-34s %9s %9s %9s %9s %9s\n", label, v["quorel"], v["mupdf"], v["xpdf"],
             ratio(v["quorel"], v["mupdf"]), ratio(v["quorel"], best)
    }' "$work/table"
}
echo
printf '%-34s %9s %9s %9s %9s %9s\n' "figure (ms)" quorel mupdf xpdf "/mupdf" "/fastest"
figure "first screen sharp, R manual" refman 3
figure "first screen sharp, pgfmanual" pgfmanual 3
figure "start-up, one-page file" zlib.3 3
for f in refman pgfmanual; do
  figure "scroll step, $f" "$f" 4
  figure "zoom step, $f" "$f" 5
  figure "zoom in the middle, $f" "$f" 6
done
if [ -x "$build/quorel_bench" ]; then
  HOME=$(mktemp -d "$work/home.XXXXXX") "$build/quorel_bench" --benchmark_filter=BigSources 2>/dev/null |
    awk '/BM_BigSources/ {for (i = 1; i <= NF; ++i) if ($i ~ /^first_screen_ms=/) {sub("first_screen_ms=", "", $i); printf "%-34s %9.0f\n", "Modify tab, first thumbnails", $i}}'
fi
