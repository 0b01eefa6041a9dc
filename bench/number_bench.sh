#!/usr/bin/env bash
# Numbering every page of the R reference manual (r-doc-pdf, 2415 pages): `quorel-cli number`
# (which reads the written file back and proves it) against PyMuPDF (python3-fitz) stamping the
# same text and saving, in interleaved runs; wall time and peak memory, medians.
# Usage: bash bench/number_bench.sh [BUILD_DIR]   (or `make bench-number`); RUNS=N sets the runs.
set -euo pipefail
export LC_ALL=C

build_dir=${1:-build}
runs=${RUNS:-5}
cli="$(cd "$build_dir" && pwd)/quorel-cli"
[ -x "$cli" ] || { echo "no $cli: build first (make build)" >&2; exit 1; }
. "$(dirname "$0")/../scripts/lib.sh"
install_missing r-doc-pdf python3-fitz qpdf time
# Debian's interpreter: the one python3-fitz is installed for, whatever else is on the PATH.
python=/usr/bin/python3
peer="$(cd "$(dirname "$0")" && pwd)/number_pymupdf.py"
"$python" -c "import fitz" || { echo "PyMuPDF does not load in $python" >&2; exit 1; }

manual=/usr/share/R/doc/manual/refman.pdf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pages=$(qpdf --show-npages "$manual")

# "SECONDS KB" of one run (GNU time: elapsed wall time and peak resident set).
measured() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; echo "failed: $*" >&2; exit 1; }
  cat "$work/time"
}
middle() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
check() {  # the result must be sound, with every page
  qpdf --check "$1" >/dev/null || { echo "qpdf --check failed on $1" >&2; exit 1; }
  [ "$(qpdf --show-npages "$1")" = "$pages" ] || { echo "$1: pages missing" >&2; exit 1; }
}

q_times=() q_mem=() p_times=() p_mem=()
for _ in $(seq "$runs"); do
  read -r t m < <(measured "$cli" number -o "$work/q.pdf" "$manual")
  q_times+=("$t") q_mem+=("$m")
  read -r t m < <(measured "$python" "$peer" "$manual" "$work/p.pdf")
  p_times+=("$t") p_mem+=("$m")
done
check "$work/q.pdf"
check "$work/p.pdf"

qt=$(middle "${q_times[@]}") qm=$(middle "${q_mem[@]}")
pt=$(middle "${p_times[@]}") pm=$(middle "${p_mem[@]}")
echo "number, every page of refman.pdf ($pages pages): median of $runs interleaved runs"
printf '%-28s %8s %9s %9s\n' "program" "time s" "peak MiB" "out KiB"
printf '%-28s %8.2f %9d %9d\n' "quorel-cli number" "$qt" $((qm / 1024)) \
  $(($(stat -c %s "$work/q.pdf") / 1024))
printf '%-28s %8.2f %9d %9d\n' "PyMuPDF $("$python" -c 'import fitz; print(fitz.VersionBind)')" \
  "$pt" $((pm / 1024)) $(($(stat -c %s "$work/p.pdf") / 1024))
awk -v a="$qt" -v b="$pt" 'BEGIN {printf "quorel / PyMuPDF: %.2f in time\n", a / b}'
