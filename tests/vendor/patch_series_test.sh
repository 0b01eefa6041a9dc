#!/usr/bin/env bash
# The vendored libraries' patch series (third_party/*/patches, applied by scripts/apply-patches.sh).
#
#   patch_series_test.sh regenerates   each series is exactly what scripts/vendor-patches.sh
#                                      exports from its branch on the release: the patches are
#                                      format-patch output of commits, so an upgrade is a rebase
#   patch_series_test.sh strict        a patch that does not apply exactly where it was made, or a
#                                      series out of step with its folder, stops the build
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in git patch diff tar; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is not installed: run scripts/install-deps.sh" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

regenerates() {
  local lib
  for lib in mupdf pixman; do
    [ -f "$root/third_party/$lib/patches/series" ] || { fail "$lib: no third_party/$lib/patches/series"; continue; }
    bash "$root/scripts/vendor-patches.sh" unpack $lib "$work/$lib" >/dev/null 2>"$work/$lib.log" ||
      { cat "$work/$lib.log" >&2; fail "$lib: the series does not apply as commits (git am)"; continue; }
    bash "$root/scripts/vendor-patches.sh" export $lib "$work/$lib" "$work/$lib-out" >/dev/null
    diff -ru "$root/third_party/$lib/patches" "$work/$lib-out" >&2 ||
      fail "$lib: the patches differ from their branch exported (scripts/vendor-patches.sh export)"
  done
}

strict() {
  local src=$work/src case patches
  # f.txt: 30 numbered lines; the patches change line 15.
  mkdir -p "$src"
  seq 1 30 >"$src/f.txt"
  sed 's/^15$/fifteen/' "$src/f.txt" >"$work/changed.txt"
  diff -u --label a/f.txt --label b/f.txt "$src/f.txt" "$work/changed.txt" >"$work/good.patch" || true
  sed 's/^ 13$/ thirteen/' "$work/good.patch" >"$work/fuzzy.patch"

  # case: what is in the folder, what is done to f.txt first, whether it must apply
  run_case() {
    local name=$1 setup=$2 expect=$3 status
    rm -rf "$src" "$work/p"
    mkdir -p "$src" "$work/p"
    seq 1 30 >"$src/f.txt"
    eval "$setup"
    set +e
    bash "$root/scripts/apply-patches.sh" "$src" "$work/p" >"$work/out" 2>&1
    status=$?
    set -e
    if [ "$expect" = applies ]; then
      [ "$status" -eq 0 ] && grep -qx fifteen "$src/f.txt" || { cat "$work/out" >&2; fail "$name: did not apply"; }
    else
      [ "$status" -ne 0 ] || fail "$name: accepted"
      grep -q "$expect" "$work/out" || { cat "$work/out" >&2; fail "$name: no message saying \"$expect\""; }
    fi
  }
  run_case "a patch made on these sources" \
    'cp "$work/good.patch" "$work/p/0001-a.patch"; echo 0001-a.patch >"$work/p/series"' applies
  run_case "a patch whose context differs" \
    'cp "$work/fuzzy.patch" "$work/p/0001-a.patch"; echo 0001-a.patch >"$work/p/series"' \
    "does not apply exactly"
  run_case "a patch that would apply two lines further down" \
    'cp "$work/good.patch" "$work/p/0001-a.patch"; echo 0001-a.patch >"$work/p/series"; { echo x; echo y; seq 1 30; } >"$src/f.txt"' \
    "does not apply exactly"
  run_case "a patch applied already" \
    'cp "$work/good.patch" "$work/p/0001-a.patch"; echo 0001-a.patch >"$work/p/series"; cp "$work/changed.txt" "$src/f.txt"' \
    "does not apply exactly"
  run_case "a series naming a patch that is not there" \
    'printf "# comment\n\n0001-a.patch\n" >"$work/p/series"' "not there"
  run_case "a patch the series does not name" \
    'cp "$work/good.patch" "$work/p/0001-a.patch"; : >"$work/p/series"' "not named"
  run_case "no series" 'cp "$work/good.patch" "$work/p/0001-a.patch"' "series is missing"
}

case "${1:-}" in
  regenerates | strict) "$1" ;;
  *) echo "usage: patch_series_test.sh regenerates|strict" >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "ok"
