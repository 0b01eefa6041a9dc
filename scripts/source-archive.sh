#!/usr/bin/env bash
# The corresponding source of a build, as the AGPL asks of whoever ships the program: every file
# of the source tree that git knows of or would take (its changes not yet committed included),
# with the vendored tarballs of third_party/, in one archive whose files sit in NAME/.
#
#   bash scripts/source-archive.sh OUT.tar.gz
#
# Without git (a tree unpacked from such an archive), the tree itself less its build folders.
set -euo pipefail
out=$(realpath -m "${1:?usage: source-archive.sh OUT.tar.gz}")
root=$(cd "$(dirname "$0")/.." && pwd)
name=$(basename "$out" .tar.gz)
list=$(mktemp)
trap 'rm -f "$list"' EXIT
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Deleted but not yet committed files are listed by git and gone from the tree.
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
  done | sort -z >"$list"
else
  find . -path ./build -prune -o -path './build-*' -prune -o -type f -printf "%P\0" | sort -z >"$list"
fi
mkdir -p "$(dirname "$out")"
# Same bytes for the same tree: fixed order, owner and times.
tar --null -T "$list" --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 \
  --transform "s,^,$name/," -czf "$out.tmp"
mv "$out.tmp" "$out"
