#!/usr/bin/env bash
# What the Windows zip carries, read back from the zip itself: the two programs with what they
# need to run, the licence, notices naming every library the Windows build links, the short
# LISEZMOI.txt / README.txt, nothing of the build (static or test libraries, the Linux install
# prefix); and beside the zip the source archive that the notices name.
#
#   bash scripts/check-windows-zip.sh DIST_FOLDER QUOREL_VERSION
set -euo pipefail
dist=$(realpath "${1:?usage: check-windows-zip.sh DIST_FOLDER VERSION}")
version=${2:?usage: check-windows-zip.sh DIST_FOLDER VERSION}
for tool in unzip strings; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: run scripts/install-deps.sh --windows" >&2; exit 1; }
done
zip="$dist/Quorel-$version-windows-x64.zip" source="$dist/Quorel-$version-source.tar.gz"
errors=0
fail() {
  echo "check-windows-zip: $*" >&2
  errors=$((errors + 1))
}
[ -f "$zip" ] || { echo "check-windows-zip: no $zip" >&2; exit 1; }

listing=$(unzip -Z1 "$zip")
for f in quorel.exe quorel-cli.exe tcl86.dll tk86.dll zlib1.dll LICENSE THIRD_PARTY_NOTICES.txt \
  LISEZMOI.txt README.txt lib/tcl8.6/init.tcl lib/tk8.6/tk.tcl lang/ fonts/DejaVuSans.ttf \
  fonts/DroidSansFallbackFull.ttf; do
  grep -qxF "Quorel/$f" <<<"$listing" || fail "Quorel/$f is not in the zip"
done
# Only what the programs need: no library of the build, no test framework.
unwanted=$(grep -E '\.(a|lib|o|obj|pdb)$|gtest|gmock|googletest|CMake|\.cmake$' <<<"$listing" || true)
if [ -n "$unwanted" ]; then fail "the zip carries build files: $(tr '\n' ' ' <<<"$unwanted")"; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
notices="$work/Quorel/THIRD_PARTY_NOTICES.txt"
# Every library the Windows build links, and the fonts it ships, with its licence text.
for part in "MuPDF" "FreeType" "jbig2dec" "libjpeg" "Little CMS" "MuJS" "OpenJPEG" "zlib" "Tcl" \
  "Tk" "pixman" "utf8proc" "JSON for Modern C++" "zlib (zlib1.dll, through Tcl)" "mingw-w64 runtime" \
  "GCC runtime libraries" "Fonts built into MuPDF" "DejaVu fonts" "Droid Sans Fallback"; do
  grep -q "^$part" "$notices" || fail "the notices have no section for $part"
done
for text in "FreeType Project LICENSE" "Independent JPEG Group" "GCC RUNTIME LIBRARY EXCEPTION" \
  "GNU GENERAL PUBLIC LICENSE" "SIL OPEN FONT LICENSE" "Apache License"; do
  grep -qi "$text" "$notices" || fail "the notices lack the text '$text'"
done
# HarfBuzz and libuuid are Linux's: the Windows build links neither.
if grep -q "^HarfBuzz\|^libuuid" "$notices"; then
  fail "the notices name a library the Windows build does not link"
fi
grep -q "Quorel-$version-source.tar.gz" "$notices" || fail "the notices do not name the source archive"
cmp -s "$work/Quorel/LICENSE" <(tar -xzOf "$source" "Quorel-$version-source/LICENSE" 2>/dev/null) ||
  fail "LICENSE differs from the source's, or there is no source archive $source"
grep -q "GNU AFFERO GENERAL PUBLIC LICENSE" "$work/Quorel/LICENSE" || fail "LICENSE is not the AGPL"
grep -q "LOCALAPPDATA" "$work/Quorel/LISEZMOI.txt" || fail "LISEZMOI.txt does not say where the preferences go"

# The corresponding source: the program's, its build and the vendored tarballs with their patches.
if [ -f "$source" ]; then
  sources=$(tar -tzf "$source")
  for f in CMakeLists.txt src/main.cpp src/gui/tk/tcl_text.cpp cmake/windows.cmake \
    scripts/build-windows-deps.sh scripts/apply-patches.sh third_party/mupdf/patches/series \
    third_party/pixman/patches/series third_party/mupdf/mupdf-1.27.2-source.tar.xz \
    third_party/tcl/tcl8.6.15-source.tar.xz third_party/tk/tk8.6.15-source.tar.xz; do
    grep -qxF "Quorel-$version-source/$f" <<<"$sources" || fail "the source archive lacks $f"
  done
  if grep -q "/build-windows/\|/build/" <<<"$sources"; then fail "the source archive carries a build folder"; fi
fi

# Nothing of the system that built it: no Linux install prefix in the programs.
for exe in quorel.exe quorel-cli.exe; do
  if strings "$work/Quorel/$exe" | grep -q "/share/quorel"; then
    fail "$exe holds a Linux path to its resources"
  fi
done

[ "$errors" -eq 0 ] || exit 1
echo "$(basename "$zip"): $(wc -c <"$zip") bytes, $(wc -l <<<"$listing") entries; $(basename "$source"): $(wc -c <"$source") bytes"
