#!/usr/bin/env bash
# The merge of long real documents by quorel-cli, beside mutool (the same MuPDF, built with the
# project: the floor) and qpdf: wall time and peak memory (maximum resident set, from
# /usr/bin/time), the median of RUNS runs each, the tools taking turns within each run.
# Usage: bash bench/merge_bench.sh [BUILD_DIR]; RUNS=N sets the repeats, QUOREL_CLI=PATH times
# another quorel-cli (an older build, for a before/after figure).
set -euo pipefail
export LC_ALL=C

build_dir=${1:-build}
runs=${RUNS:-5}
cli=${QUOREL_CLI:-"$(cd "$build_dir" && pwd)/quorel-cli"}
[ -x "$cli" ] || { echo "no $cli: build first (make build)" >&2; exit 1; }
mutool="$(cd "$build_dir" && pwd)/mupdf/out/mutool"
[ -x "$mutool" ] || { echo "no $mutool: build first (make build)" >&2; exit 1; }

. "$(dirname "$0")/../scripts/lib.sh"
install_missing r-doc-pdf texlive-pictures-doc qpdf time

manual=/usr/share/R/doc/manual
pgf=/usr/share/doc/texlive-doc/generic/pgf/pgfmanual.pdf
for f in "$manual/fullrefman.pdf" "$manual/R-exts.pdf" "$manual/R-intro.pdf" "$pgf"; do
  [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "seconds kilobytes" of one run of the command.
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; echo "failed: $*" >&2; exit 1; }
  cat "$work/time"
}
middle() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
pages() { qpdf --show-npages "$1"; }

row() {  # label, expected pages, quorel args..., --mutool args..., --qpdf args...
  local label=$1 expect=$2
  shift 2
  local q=() m=() k=() into=q a
  for a in "$@"; do
    case "$a" in
      --mutool) into=m ;;
      --qpdf) into=k ;;
      *) eval "$into+=(\"\$a\")" ;;
    esac
  done
  local tq=() mq=() tm=() mm=() tk=() mk=() r
  for _ in $(seq "$runs"); do
    read -r t mem < <(measure "$cli" merge -o "$work/q.pdf" "${q[@]}"); tq+=("$t"); mq+=("$mem")
    read -r t mem < <(measure "$mutool" merge -o "$work/m.pdf" "${m[@]}"); tm+=("$t"); mm+=("$mem")
    read -r t mem < <(measure qpdf --empty --pages "${k[@]}" -- "$work/k.pdf"); tk+=("$t"); mk+=("$mem")
  done
  for r in q m k; do
    [ "$(pages "$work/$r.pdf")" = "$expect" ] ||
      { echo "$label: $r.pdf has $(pages "$work/$r.pdf") pages, expected $expect" >&2; exit 1; }
  done
  qpdf --check "$work/q.pdf" >/dev/null || { echo "$label: qpdf --check failed" >&2; exit 1; }
  local a b c x y z
  a=$(middle "${tq[@]}"); b=$(middle "${tm[@]}"); c=$(middle "${tk[@]}")
  x=$(middle "${mq[@]}"); y=$(middle "${mm[@]}"); z=$(middle "${mk[@]}")
  printf '%-40s %5s | %6.2f %6.2f %6.2f %5.2f | %6d %6d %6d %5.2f | %6d %6d\n' "$label" "$expect" \
    "$a" "$b" "$c" "$(awk -v p="$a" -v q="$b" 'BEGIN {print p / q}')" \
    $((x / 1024)) $((y / 1024)) $((z / 1024)) "$(awk -v p="$x" -v q="$y" 'BEGIN {print p / q}')" \
    $(($(stat -c %s "$work/q.pdf") / 1024)) $(($(stat -c %s "$work/m.pdf") / 1024))
}

echo "merge: median of $runs runs; time in s, peak memory (max RSS) in MiB, sizes in KiB;"
echo "ratio = quorel-cli / mutool"
printf '%-40s %5s | %6s %6s %6s %5s | %6s %6s %6s %5s | %6s %6s\n' input pages quorel mutool \
  qpdf ratio quorel mutool qpdf ratio "KiB q" "KiB m"
row "R reference manual + pgfmanual" 3736 "$manual/fullrefman.pdf" "$pgf" \
  --mutool "$manual/fullrefman.pdf" "$pgf" --qpdf "$manual/fullrefman.pdf" "$pgf"
row "R-exts + R-intro + pgfmanual 1-725" 1074 "$manual/R-exts.pdf" "$manual/R-intro.pdf" \
  "$pgf:1-725" --mutool "$manual/R-exts.pdf" "$manual/R-intro.pdf" "$pgf" 1-725 \
  --qpdf "$manual/R-exts.pdf" "$manual/R-intro.pdf" "$pgf" 1-725
