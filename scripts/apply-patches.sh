#!/usr/bin/env bash
# Applies a vendored library's patch series to its unpacked sources:
#
#   apply-patches.sh SOURCE_DIR PATCH_DIR
#
# PATCH_DIR/series names the patches in order, one a line (blank lines and # comments aside).
# Each must apply exactly where it was made: with no fuzz, no offset, not reversed, not already
# applied. A patch that does not, a name in the series with no file, or a .patch file the series
# does not name stops with an error: a fix is never lost silently (as when a new tarball's text
# differs, or a patch was added but not listed).
set -euo pipefail
src=${1:?usage: apply-patches.sh SOURCE_DIR PATCH_DIR}
dir=${2:?usage: apply-patches.sh SOURCE_DIR PATCH_DIR}
command -v patch >/dev/null || { echo "patch is not installed: run scripts/install-deps.sh" >&2; exit 1; }
[ -f "$dir/series" ] || { echo "$dir/series is missing" >&2; exit 1; }

mapfile -t names < <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$dir/series")
for f in "$dir"/*.patch; do
  [ -e "$f" ] || continue
  printf '%s\n' "${names[@]}" | grep -qxF "$(basename "$f")" ||
    { echo "$f is not named in $dir/series" >&2; exit 1; }
done
for name in "${names[@]}"; do
  [ -f "$dir/$name" ] || { echo "$dir/series names $name, which is not there" >&2; exit 1; }
  set +e
  out=$(patch -d "$src" -p1 --forward --fuzz=0 --batch --no-backup-if-mismatch -r - <"$dir/$name" 2>&1)
  status=$?
  set -e
  if [ "$status" -ne 0 ] || grep -qE 'offset|fuzz|[Rr]eversed|already applied' <<<"$out"; then
    printf '%s\n' "$out" >&2
    echo "$dir/$name does not apply exactly to $src" >&2
    exit 1
  fi
done
