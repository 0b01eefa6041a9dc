#!/usr/bin/env bash
# Whole-process timings of quorel-cli on real PDFs from Debian packages (the R manuals of
# r-doc-pdf), against mutool (the same engine: the floor) and qpdf, measured in one run.
# Usage: bash bench/cli_bench.sh [BUILD_DIR]   (or `make bench-cli`); RUNS=N sets the repeats,
# MERGE_ONLY=1 stops after the merge table, QUOREL_CLI=PATH times that quorel-cli instead.
set -euo pipefail
export LC_ALL=C  # decimal points in times and in printf

build_dir=${1:-build}
runs=${RUNS:-5}
cli=${QUOREL_CLI:-"$(cd "$build_dir" && pwd)/quorel-cli"}  # QUOREL_CLI: another build to time
[ -x "$cli" ] || { echo "no $cli: build first (make build)" >&2; exit 1; }
# The mutool built with the project's MuPDF: the same engine and version.
mutool="$(cd "$build_dir" && pwd)/mupdf/out/mutool"
[ -x "$mutool" ] || { echo "no $mutool: build first (make build)" >&2; exit 1; }

# The real PDFs and the tools compared; installed only when missing.
packages=(r-doc-pdf qpdf)
. "$(dirname "$0")/../scripts/lib.sh"
install_missing "${packages[@]}"

manual=/usr/share/R/doc/manual
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall time in seconds of one run of the command (its output is discarded).
timed() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; echo "failed: $*" >&2; exit 1; }
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f", b - a}'
}
middle() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Median wall time in seconds of RUNS runs of the command.
median() {
  local times=()
  for _ in $(seq "$runs"); do times+=("$(timed "$@")"); done
  middle "${times[@]}"
}

pages() { qpdf --show-npages "$1"; }
size_kb() { echo $(( $(stat -c %s "$1") / 1024 )); }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

check() {  # the output of quorel-cli must be sound and hold the expected pages
  qpdf --check "$1" >/dev/null || { echo "qpdf --check failed on $1" >&2; exit 1; }
  [ "$(pages "$1")" = "$2" ] || { echo "$1: $(pages "$1") pages, expected $2" >&2; exit 1; }
}

echo "quorel-cli benchmark: median of $runs runs, whole process, wall time"
echo

# ---- merge ----------------------------------------------------------------------------------
R7=("$manual"/R-FAQ.pdf "$manual"/R-admin.pdf "$manual"/R-data.pdf "$manual"/R-exts.pdf
    "$manual"/R-intro.pdf "$manual"/R-ints.pdf "$manual"/R-lang.pdf)

merge_row() {  # label, expected pages, quorel args..., --mutool args..., --qpdf args...
  local label=$1 expect=$2
  shift 2
  local q=() m=() k=() into=q
  for a in "$@"; do
    case "$a" in
      --mutool) into=m ;;
      --qpdf) into=k ;;
      *) eval "$into+=(\"\$a\")" ;;
    esac
  done
  # The tools take turns within each repeat, so that a burst of load on a shared machine
  # slows all of them rather than one.
  local aq=() am=() ak=() tq tm tk
  for _ in $(seq "$runs"); do
    aq+=("$(timed "$cli" merge -o "$work/q.pdf" "${q[@]}")")
    am+=("$(timed "$mutool" merge -o "$work/m.pdf" "${m[@]}")")
    ak+=("$(timed qpdf --empty --pages "${k[@]}" -- "$work/k.pdf")")
  done
  tq=$(middle "${aq[@]}")
  tm=$(middle "${am[@]}")
  tk=$(middle "${ak[@]}")
  check "$work/q.pdf" "$expect"
  [ "$(pages "$work/m.pdf")" = "$expect" ] && [ "$(pages "$work/k.pdf")" = "$expect" ] ||
    { echo "$label: the tools disagree on the page count" >&2; exit 1; }
  printf '%-34s %6s %9.3f %9.3f %9.3f %8s %8s %8s %8s %8s\n' "$label" "$expect" "$tq" "$tm" \
    "$tk" "$(ratio "$tq" "$tm")" "$(ratio "$tq" "$tk")" "$(size_kb "$work/q.pdf")" \
    "$(size_kb "$work/m.pdf")" "$(size_kb "$work/k.pdf")"
}

echo "merge (s; ratio = quorel-cli time / other tool's time; sizes in KB)"
printf '%-34s %6s %9s %9s %9s %8s %8s %8s %8s %8s\n' "input" "pages" "quorel" "mutool" \
  "qpdf" "q/mutool" "q/qpdf" "KB q" "KB m" "KB qpdf"
merge_row "7 R manuals, every page" 677 "${R7[@]}" --mutool "${R7[@]}" --qpdf "${R7[@]}"
merge_row "R-exts 1-50,100-150 + R-intro 10-" 205 \
  "$manual/R-exts.pdf:1-50,100-150" "$manual/R-intro.pdf:10-" \
  --mutool "$manual/R-exts.pdf" 1-50,100-150 "$manual/R-intro.pdf" 10-N \
  --qpdf "$manual/R-exts.pdf" 1-50,100-150 "$manual/R-intro.pdf" 10-z
merge_row "refman 1000- + R-exts" 1652 "$manual/refman.pdf:1000-" "$manual/R-exts.pdf" \
  --mutool "$manual/refman.pdf" 1000-N "$manual/R-exts.pdf" \
  --qpdf "$manual/refman.pdf" 1000-z "$manual/R-exts.pdf"
echo
[ "${MERGE_ONLY:-0}" = 1 ] && exit 0

# ---- censor and save on 300 real pages ------------------------------------------------------
doc="$work/refman-300.pdf"
qpdf --empty --pages "$manual/refman.pdf" 1-300 -- "$doc"
echo "[]" >"$work/none.json"

single_row() {  # label, expected pages, output file, command...
  local label=$1 expect=$2 out=$3
  shift 3
  local t boxes=""
  t=$(median "$@")
  if [ "$out" != "-" ]; then
    check "$out" "$expect"
  fi
  if [ "$1" = "$cli" ] && [ "$2" = "censor" ]; then
    boxes=$("$@" | awk '/^total:/ {print $2}')
  fi
  printf '%-44s %9.3f %8s\n' "$label" "$t" "$boxes"
}

echo "one 300-page real PDF (refman.pdf pages 1-300, $(size_kb "$doc") KB; s)"
printf '%-44s %9s %8s\n' "command" "time" "boxes"
single_row "burn [] (read, rewrite whole: the save floor)" 300 "$work/o.pdf" \
  "$cli" burn -o "$work/o.pdf" "$doc" "$work/none.json"
single_row "censor function value" 300 "$work/o.pdf" \
  "$cli" censor -o "$work/o.pdf" "$doc" function value
single_row "censor the" 300 "$work/o.pdf" "$cli" censor -o "$work/o.pdf" "$doc" the
single_row "censor -i the a of to is" 300 "$work/o.pdf" \
  "$cli" censor -i -o "$work/o.pdf" "$doc" the a of to is
single_row "number" 300 "$work/o.pdf" "$cli" number -o "$work/o.pdf" "$doc"
single_row "words (every page, JSON lines)" 300 - "$cli" words "$doc"
single_row "mutool clean -gg (rewrite, for scale)" 300 "$work/o.pdf" \
  "$mutool" clean -gg "$doc" "$work/o.pdf"
