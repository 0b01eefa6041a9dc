#!/usr/bin/env bash
# The patches of a vendored library (third_party/LIBRARY/patches) as a git branch on its
# released sources, and back:
#
#   vendor-patches.sh unpack LIBRARY DIR        the tarball unpacked into DIR/NAME-VERSION, a git
#                                               repository: branch `pristine` holds the release,
#                                               branch `patched` one commit per patch on top of it
#   vendor-patches.sh export LIBRARY DIR [OUT]  the commits pristine..patched of that repository
#                                               written as OUT (default third_party/LIBRARY/patches):
#                                               NNNN-subject.patch files and their series
#
# Edit, add or reorder patches as commits on `patched` (git commit, git rebase -i), then export.
# Unpacking and exporting with no change gives the same files again. A new release is a rebase:
# third_party/mupdf/README.md says how.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: vendor-patches.sh unpack LIBRARY DIR | export LIBRARY DIR [OUT]"
action=${1:?$usage} lib=${2:?$usage} dir=${3:?$usage}
vendor=$root/third_party/$lib
[ -f "$vendor/SHA256SUMS" ] || { echo "no vendored library $lib (third_party/$lib/SHA256SUMS)" >&2; exit 1; }
tarball=$vendor/$(awk '/-source\.tar\./ {print $2; exit}' "$vendor/SHA256SUMS")
command -v git >/dev/null || { echo "git is not installed: run scripts/install-deps.sh" >&2; exit 1; }

# The repository's own identity and no conversion of line ends (MuPDF's .gitattributes asks for
# text=auto, which would change files with CRLF ends).
git_in() { git -C "$1" -c user.name="Quorel developers" -c user.email=quorel-developers@invalid "${@:2}"; }

case "$action" in
  unpack)
    (cd "$vendor" && sha256sum --quiet -c SHA256SUMS) || { echo "$tarball: checksum mismatch" >&2; exit 1; }
    mkdir -p "$dir"
    top=$(basename "$tarball")
    top=${top%-source.tar.*}
    [ ! -e "$dir/$top" ] || { echo "$dir/$top exists already" >&2; exit 1; }
    tar -xf "$tarball" -C "$dir"
    [ -d "$dir/$top" ] || { echo "$tarball does not unpack into $top/" >&2; exit 1; }
    repo=$dir/$top
    git init -q -b pristine "$repo"
    echo '* -text' >"$repo/.git/info/attributes"
    git_in "$repo" add -A -f .
    git_in "$repo" commit -q -m "$top, as released"
    git_in "$repo" checkout -q -b patched
    names=()
    [ ! -f "$vendor/patches/series" ] ||
      mapfile -t names < <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$vendor/patches/series")
    for name in "${names[@]}"; do
      git_in "$repo" am -q "$vendor/patches/$name"
    done
    echo "$repo: branch pristine = $top, branch patched = ${#names[@]} patches"
    ;;
  export)
    out=${4:-$vendor/patches}
    repo=$(echo "$dir"/"$lib"-*/.git)
    repo=${repo%/.git}
    [ -d "$repo/.git" ] || { echo "no unpacked $lib in $dir (vendor-patches.sh unpack first)" >&2; exit 1; }
    mkdir -p "$out"
    rm -f "$out"/*.patch
    git_in "$repo" format-patch -q --zero-commit --no-signature -N --filename-max-length=72 \
      -o "$out" pristine..patched
    {
      echo "# The order in which scripts/apply-patches.sh applies the patches, each to the sources"
      echo "# left by those above it. Written by scripts/vendor-patches.sh export."
      (cd "$out" && LC_ALL=C ls -- *.patch)
    } >"$out/series"
    echo "$out: $(grep -c '\.patch$' "$out/series") patches"
    ;;
  *)
    echo "$usage" >&2
    exit 1
    ;;
esac
