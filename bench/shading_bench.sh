#!/usr/bin/env bash
# The shading pages of the pgf manual (function shadings drawn by PostScript calculator
# functions) rendered bare at 72 dpi by the project's MuPDF (its mutool, with the fixes) beside
# Debian's mutool (an older MuPDF: the figure to match). Per page the median of RUNS runs of
# mutool's own page timer, the two taking turns; page 1 is drawn first in each run so that the
# page tree's loading is not counted in a shading page. Our mutool also runs without ICC
# (-N), which is how Debian's is built.
# Usage: bash bench/shading_bench.sh [BUILD_DIR]; RUNS=N sets the repeats, PAGES="a b" the pages,
# OUR_MUTOOL=PATH times another build (an older one, for a before/after figure).
set -euo pipefail
export LC_ALL=C

build_dir=${1:-build}
runs=${RUNS:-5}
pages=${PAGES:-"1196 1197"}
ours=${OUR_MUTOOL:-"$(cd "$build_dir" && pwd)/mupdf/out/mutool"}
[ -x "$ours" ] || { echo "no $ours: build first (make build)" >&2; exit 1; }

. "$(dirname "$0")/../scripts/lib.sh"
install_missing texlive-pictures-doc mupdf-tools
theirs=/usr/bin/mutool
pgf=/usr/share/doc/texlive-doc/generic/pgf/pgfmanual.pdf
[ -f "$pgf" ] || { echo "missing $pgf" >&2; exit 1; }
[ -x "$theirs" ] || { echo "missing $theirs (mupdf-tools)" >&2; exit 1; }

# The milliseconds of PAGE in one run of MUTOOL draw with OPTIONS.
page_ms() {
  local page=$1 tool=$2
  shift 2
  "$tool" draw "$@" -s t -r 72 "$pgf" "1,$page" 2>&1 |
    awk -v p="$page" '$1 == "page" && $3 == p { sub("ms", "", $4); print $4 }'
}
middle() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "mutool: ours $("$ours" -v 2>&1 | head -1 | awk '{print $NF}'), Debian's $("$theirs" -v 2>&1 | head -1 | awk '{print $NF}')"
printf '%-6s %10s %14s %12s %8s\n' page "ours ms" "ours -N ms" "Debian ms" ratio
for page in $pages; do
  a=() n=() d=()
  for _ in $(seq "$runs"); do
    a+=("$(page_ms "$page" "$ours")")
    n+=("$(page_ms "$page" "$ours" -N)")
    d+=("$(page_ms "$page" "$theirs")")
  done
  ma=$(middle "${a[@]}") mn=$(middle "${n[@]}") md=$(middle "${d[@]}")
  [ -n "$ma" ] && [ -n "$md" ] || { echo "page $page: no timing from mutool" >&2; exit 1; }
  printf '%-6s %10s %14s %12s %8s\n' "$page" "$ma" "$mn" "$md" "$(awk -v a="$ma" -v d="$md" 'BEGIN { printf "%.2f", a / d }')"
done
