#!/usr/bin/env bash
# Builds MuPDF from its tarball into a folder of the vendored-library cache, unless that folder
# exists already, then copies its two libraries into the build tree when they differ (called by
# cmake/mupdf.cmake at every build, which names the folder after everything the build depends on).
#
#   build-mupdf.sh ENTRY TARBALL SHA256 LIB_DEST GOAL... -- MAKE [MAKE_ARGUMENT...]
#
# ENTRY receives the sources with third_party/mupdf/patches applied (mupdf-VERSION/: headers,
# resources, third-party headers)
# and out/ (libmupdf.a, libmupdf-third.a, mutool when a goal is `tools`); the object files are
# removed. MAKE is the make program, under which an outer make shares its job slots.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
entry=$1 tarball=$2 sha256=$3 lib_dest=$4
shift 4
goals=()
while [ "$1" != "--" ]; do
  goals+=("$1")
  shift
done
shift

# build MAKE [MAKE_ARGUMENT...] TMP
build() {
  local tmp=${!#} src
  local make_command=("${@:1:$#-1}")
  echo "$sha256  $tarball" | sha256sum --quiet -c - || { echo "$tarball: checksum mismatch" >&2; return 1; }
  tar -xf "$tarball" -C "$tmp"
  src=$(echo "$tmp"/mupdf-*)
  bash "$here/apply-patches.sh" "$src" "$here/../third_party/mupdf/patches"
  "${make_command[@]}" -C "$src" OUT="$tmp/out" "${goals[@]}"
  find "$tmp/out" -name '*.o' -delete
}

build_cached "$entry" build "$@"
# The build tree's view of it: the two libraries copied (see cmake/mupdf.cmake), the sources and
# out/ (mutool) as links, where a tree built before the cache had its own copies.
mkdir -p "$lib_dest"
for lib in libmupdf.a libmupdf-third.a; do
  cmp -s "$entry/out/$lib" "$lib_dest/$lib" || cp "$entry/out/$lib" "$lib_dest/$lib"
done
src=$(echo "$entry"/mupdf-*)
if [ "$(readlink "$lib_dest/out")" != "$entry/out" ]; then
  rm -rf "$lib_dest/out" "$lib_dest/extracted.stamp" "$lib_dest"/mupdf-*
  ln -s "$entry/out" "$lib_dest/out"
  ln -s "$src" "$lib_dest/$(basename "$src")"
fi
