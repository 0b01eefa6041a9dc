#!/usr/bin/env bash
# Cross-builds the libraries that Debian does not package for mingw-w64 (Tcl, Tk, pixman) from
# the tarballs in third_party/, into PREFIX (default build-windows/deps). Each library is built
# once: a stamp holding the tarball's checksum marks it done, so a second run costs nothing.
set -euo pipefail

# Variables given to an outer make (WIN_DIR=…) would reach Tcl's and Tk's makefiles, which use
# some of the same names.
unset MAKEFLAGS MAKEOVERRIDES MFLAGS
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath -m "${1:-$root/build-windows/deps}")
jobs=${JOBS:-4}
host=x86_64-w64-mingw32
work="$prefix/src"
mkdir -p "$work" "$prefix"

# Checks a vendored tarball against its SHA256SUMS and prints its sum.
checked_sum() {
  local dir=$1 tarball=$2
  (cd "$root/third_party/$dir" && sha256sum --quiet -c SHA256SUMS) >&2 ||
    { echo "third_party/$dir/$tarball: checksum mismatch" >&2; exit 1; }
  sha256sum "$root/third_party/$dir/$tarball" | cut -d' ' -f1
}

# Runs "build_NAME" unless the stamp says this tarball was built already.
build_once() {
  local name=$1 dir=$2 tarball=$3
  local sum
  sum=$(checked_sum "$dir" "$tarball")
  if [ "$(cat "$prefix/$name.stamp" 2>/dev/null)" = "$sum" ]; then return; fi
  echo "== building $name for Windows"
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"
  tar -xf "$root/third_party/$dir/$tarball" -C "$work/$name" --strip-components=1
  "build_$name" "$work/$name" >"$work/$name.log" 2>&1 ||
    { tail -40 "$work/$name.log" >&2; echo "building $name failed (log: $work/$name.log)" >&2; exit 1; }
  echo "$sum" >"$prefix/$name.stamp"
}

build_tcl() {
  cd "$1/win"
  ./configure --host=$host --enable-64bit --prefix="$prefix"
  make -j"$jobs"
  make install
}

build_tk() {
  cd "$1/win"
  ./configure --host=$host --enable-64bit --prefix="$prefix" --with-tcl="$work/tcl/win"
  make -j"$jobs"
  make install
}

build_pixman() {
  cd "$1"
  # Debian 12's meson is 1.0: it reads meson_options.txt (not meson.options) and takes one C
  # standard, not a list. Nothing else of 1.3 is needed.
  cp meson.options meson_options.txt
  sed -i -e "s/meson_version : '>= 1.3.0'/meson_version : '>= 1.0.0'/" -e "s/c_std=gnu99,c99/c_std=gnu99/" meson.build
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
  meson setup out --cross-file cross.txt --prefix="$prefix" --libdir=lib --buildtype=release \
    --default-library=static -Dtests=disabled -Ddemos=disabled -Dgtk=disabled -Dlibpng=disabled \
    -Dopenmp=disabled
  ninja -C out -j"$jobs" install
}

build_once tcl tcl tcl8.6.15-source.tar.xz
build_once tk tk tk8.6.15-source.tar.xz
build_once pixman pixman pixman-0.46.5-source.tar.xz
