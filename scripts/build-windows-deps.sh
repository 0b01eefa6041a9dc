#!/usr/bin/env bash
# Cross-builds the libraries that Debian does not package for mingw-w64 (Tcl, Tk, pixman) from
# the tarballs in third_party/. They are built once into a folder of the vendored-library cache
# (scripts/lib.sh: vendored_cache), named after the tarballs' checksums, their patch series
# (third_party/NAME/patches, pixman's), this script (which holds the build flags) and the
# cross-compilers' versions; PREFIX (default build-windows/deps) is made a link to that folder,
# and PREFIX.key holds its name.
set -euo pipefail

# Variables given to an outer make (WIN_DIR=…) would reach Tcl's and Tk's makefiles, which use
# some of the same names.
unset MAKEFLAGS MAKEOVERRIDES MFLAGS
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
prefix=$(realpath -m -s "${1:-$root/build-windows/deps}")
jobs=${JOBS:-4}
host=x86_64-w64-mingw32
tarballs=(tcl/tcl8.6.15-source.tar.xz tk/tk8.6.15-source.tar.xz pixman/pixman-0.46.5-source.tar.xz)

for t in "${tarballs[@]}"; do
  (cd "$root/third_party/${t%%/*}" && sha256sum --quiet -c SHA256SUMS) >&2 ||
    { echo "third_party/$t: checksum mismatch" >&2; exit 1; }
done
for tool in $host-gcc $host-gcc-posix meson ninja; do
  command -v $tool >/dev/null || { echo "$tool is not installed: run scripts/install-deps.sh --windows" >&2; exit 1; }
done
key=$({
  echo "windows deps cache 1"
  for t in "${tarballs[@]}"; do sha256sum "$root/third_party/$t" | cut -d' ' -f1; done
  sha256sum "${BASH_SOURCE[0]}" | cut -d' ' -f1
  # The patch series, each patch by its name and contents, and the script that applies them.
  for t in "${tarballs[@]}"; do
    series=$root/third_party/${t%%/*}/patches/series
    [ -f "$series" ] || continue
    sha256sum "$series" | cut -d' ' -f1
    sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$series" | while read -r p; do
      echo "$p $(sha256sum "${series%/series}/$p" | cut -d' ' -f1)"
    done
  done
  sha256sum "$root/scripts/apply-patches.sh" | cut -d' ' -f1
  $host-gcc --version
  $host-gcc-posix --version
  meson --version
} | sha256sum | cut -c1-20)
entry="$(vendored_cache)/windows-deps-$key"

# Builds one library from its tarball in $work/NAME, with its patch series applied when it has
# one, its log beside it. (build_NAME runs as a condition, where -e does not hold: each chains
# its steps with &&.)
build_one() {
  local name=$1 tarball=$2
  echo "== building $name for Windows"
  mkdir -p "$work/$name"
  tar -xf "$root/third_party/$tarball" -C "$work/$name" --strip-components=1
  if [ -f "$root/third_party/$name/patches/series" ]; then
    bash "$root/scripts/apply-patches.sh" "$work/$name" "$root/third_party/$name/patches"
  fi
  "build_$name" "$work/$name" >"$work/$name.log" 2>&1 ||
    { tail -40 "$work/$name.log" >&2; echo "building $name failed (log: $work/$name.log)" >&2; return 1; }
}

# build_all TMP: the three libraries installed into TMP, their sources and logs in TMP/src.
build_all() {
  dest=$1
  work="$dest/src"
  mkdir -p "$work"
  build_one tcl "${tarballs[0]}"
  build_one tk "${tarballs[1]}"
  build_one pixman "${tarballs[2]}"
}

build_tcl() {
  cd "$1/win" &&
    ./configure --host=$host --enable-64bit --prefix="$dest" &&
    make -j"$jobs" &&
    make install
}

build_tk() {
  cd "$1/win" &&
    ./configure --host=$host --enable-64bit --prefix="$dest" --with-tcl="$work/tcl/win" &&
    make -j"$jobs" &&
    make install
}

build_pixman() {
  # Debian 12's meson is 1.0: third_party/pixman/patches makes pixman's build files read by it.
  cd "$1" || return 1
  cat >cross.txt <<EOF
[binaries]
c = '$host-gcc-posix'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  meson setup out --cross-file cross.txt --prefix="$dest" --libdir=lib --buildtype=release \
    --default-library=static -Dtests=disabled -Ddemos=disabled -Dgtk=disabled -Dlibpng=disabled \
    -Dopenmp=disabled &&
    ninja -C out -j"$jobs" install
}

build_cached "$entry" build_all
# A folder left by this script before it used the cache gives way to the link.
[ -L "$prefix" ] || rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
ln -sfn "$entry" "$prefix"
[ "$(cat "$prefix.key" 2>/dev/null)" = "$key" ] || echo "$key" >"$prefix.key"
