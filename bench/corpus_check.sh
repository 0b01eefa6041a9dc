#!/usr/bin/env bash
# The corpus check of the save path on real manuals (Debian's r-doc-pdf, texlive-pictures-doc,
# gnuplot-doc and python-reportlab-doc, installed when missing): soft masks and shadings (pgf),
# hairlines and Type 3 fonts (PSTricks, gnuplot), text scaling and spacing (ReportLab), and
# clipping (genealogytree). Every page gets one 4-pt censure box in an empty corner, the file is
# burned and saved, and the saved file must render the same outside the boxes at 50 dpi and
# give no poppler warning the input did not give. With VALGRIND=1 the burn runs under valgrind
# (quorel-cli burn), which must report nothing. A box over nothing leaves the page's content as
# it was; with MARK=1 a 1-pt mark is burned under each box first, so that every page is rewritten
# by the redaction and the check is of that rewrite. One line per file; exit status 1 when one
# fails.
# Usage: bash bench/corpus_check.sh [BUILD_DIR]   (or `make bench-corpus`)
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd)
check="$build_dir/quorel_corpus_check"
[ -x "$check" ] || { echo "no $check: build first (make build)" >&2; exit 1; }

packages=(r-doc-pdf texlive-pictures-doc gnuplot-doc python-reportlab-doc poppler-utils)
[ "${VALGRIND:-0}" = 1 ] && packages+=(valgrind)
. "$(dirname "$0")/../scripts/lib.sh"
install_missing "${packages[@]}"

files=(/usr/share/R/doc/manual/*.pdf
  /usr/share/doc/texlive-doc/latex/genealogytree/genealogytree.pdf
  /usr/share/doc/texlive-doc/latex/pgfplots/pgfplots.pdf
  /usr/share/doc/texlive-doc/generic/pgf/pgfmanual.pdf
  /usr/share/doc/texlive-doc/latex/visualpstricks/VisualPSTricks.pdf
  /usr/share/doc/gnuplot/gnuplot.pdf
  /usr/share/doc/python-reportlab-doc/reportlab-userguide.pdf)
mark=()
[ "${MARK:-0}" = 1 ] && mark=(--mark)
burn=()
[ "${VALGRIND:-0}" = 1 ] && burn=(valgrind -q --error-exitcode=9 "$build_dir/quorel-cli" burn)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for f in "${files[@]}"; do
  "$check" "${mark[@]}" "$f" "$work/$(basename "$f" .pdf)" "${burn[@]}" || status=1
  rm -rf "${work:?}/$(basename "$f" .pdf)"
done
exit $status
