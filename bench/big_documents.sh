#!/usr/bin/env bash
# The page view and the Modify tab on two big real documents (the R reference manual of
# r-doc-pdf, 2415 pages, and the pgfmanual of texlive-pictures-doc, 1321 pages), each
# benchmark in a process of its own so that its peak memory is its own.
# Usage: bash bench/big_documents.sh [BUILD_DIR]   (or `make bench-big`)
set -euo pipefail

build_dir=${1:-build}
bench="$(cd "$build_dir" && pwd)/quorel_bench"
[ -x "$bench" ] || { echo "no $bench: build first (make build)" >&2; exit 1; }

packages=(r-doc-pdf texlive-pictures-doc)
. "$(dirname "$0")/../scripts/lib.sh"
install_missing "${packages[@]}"

# Without DISPLAY each run starts its own Xvfb, whose peak the tour reports too.
for filter in BigDocumentTour BigSources 'UpdateViewCached/|DragMotion'; do
  env -u DISPLAY "$bench" --benchmark_filter="$filter"
done
