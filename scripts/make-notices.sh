#!/usr/bin/env bash
# Rebuilds THIRD_PARTY_NOTICES.txt (and LICENSE, the AGPL-3.0 text) from the licence files of
# the parts the program ships: the source tarballs of MuPDF, Tcl, Tk and pixman, utf8proc's in
# third_party/utf8proc, and the Debian copyright files of the libraries and fonts taken from Debian. Run it when a part or
# its version changes, and commit the result:
#
#   bash scripts/make-notices.sh VENDOR_FOLDER
set -euo pipefail

vendor=${1:?usage: make-notices.sh VENDOR_FOLDER (holding the mupdf, tcl, tk and pixman tarballs)}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mupdf=mupdf-1.27.2 tcl=tcl8.6.15 tk=tk8.6.15 pixman=pixman-0.46.5
tar -xJf "$vendor/$mupdf-source.tar.xz" -C "$work" "$mupdf/COPYING" "$mupdf/README" \
  "$mupdf/thirdparty/freetype/LICENSE.TXT" "$mupdf/thirdparty/freetype/docs/FTL.TXT" \
  "$mupdf/thirdparty/jbig2dec/LICENSE" "$mupdf/thirdparty/libjpeg/README" \
  "$mupdf/thirdparty/lcms2/COPYING" "$mupdf/thirdparty/mujs/COPYING" \
  "$mupdf/thirdparty/openjpeg/LICENSE" "$mupdf/thirdparty/zlib/LICENSE" \
  "$mupdf/resources/fonts/urw/OFL.txt" "$mupdf/resources/fonts/noto/COPYING" \
  "$mupdf/resources/fonts/droid/NOTICE" "$mupdf/resources/fonts/sil/OFL.txt" \
  "$mupdf/resources/fonts/han/LICENSE.txt"
tar -xJf "$vendor/$tcl-source.tar.xz" -C "$work" "$tcl/license.terms"
tar -xJf "$vendor/$tk-source.tar.xz" -C "$work" "$tk/license.terms"
tar -xJf "$vendor/$pixman-source.tar.xz" -C "$work" "$pixman/COPYING"
utf8proc=utf8proc-2.8.0
tar -xzf "$root/third_party/utf8proc/utf8proc_2.8.0.orig.tar.gz" -C "$work" "$utf8proc/LICENSE.md"

m=$work/$mupdf
deb=/usr/share/doc
for f in "$deb/libharfbuzz0b/copyright" \
  "$deb/nlohmann-json3-dev/copyright" "$deb/libuuid1/copyright" \
  "$deb/fonts-dejavu-core/copyright" "$deb/fonts-droid-fallback/copyright" \
  /usr/share/common-licenses/Apache-2.0; do
  [ -r "$f" ] || { echo "make-notices.sh: missing $f (install the package that holds it)" >&2; exit 1; }
done

cp "$m/COPYING" "$root/LICENSE"

out=$root/THIRD_PARTY_NOTICES.txt
section() {  # title, then what it is and its licence in one paragraph
  printf '\n\n%s\n%s\n\n%s\n' "$1" "$(printf '%*s' "${#1}" '' | tr ' ' '=')" "$2"
}
text() {  # a licence file, verbatim
  printf '\n----- %s -----\n\n' "$1"
  cat "$2"
}
{
  cat <<'HEAD'
Quorel: licence and third-party notices
=======================================

Quorel is free software: you can redistribute it and/or modify it under the
terms of the GNU Affero General Public License as published by the Free
Software Foundation, either version 3 of the License, or (at your option) any
later version (AGPL-3.0-or-later). Its full text is in the file LICENSE,
installed beside this one. Quorel is distributed in the hope that it will be
useful, but WITHOUT ANY WARRANTY; without even the implied warranty of
MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU Affero
General Public License for more details.

Quorel links the MuPDF library, which is itself licensed under the
AGPL-3.0-or-later; the corresponding source of Quorel is offered under the
same licence.

The program ships, links or embeds the parts below. Each keeps its own
licence, reproduced after its entry.
HEAD

  section "MuPDF" "PDF library. Copyright (c) 2006-2023 Artifex Software, Inc. AGPL-3.0-or-later (the same text as LICENSE)."
  text "MuPDF README (licence part)" <(sed -n '/^LICENSE/,$p' "$m/README")

  section "FreeType (through MuPDF)" "Font rendering. Used under the FreeType License (FTL)."
  text "LICENSE.TXT" "$m/thirdparty/freetype/LICENSE.TXT"
  text "FTL.TXT" "$m/thirdparty/freetype/docs/FTL.TXT"

  section "HarfBuzz (through MuPDF)" "Text shaping. Old MIT licence; see the Debian copyright file below."
  text "copyright" "$deb/libharfbuzz0b/copyright"

  section "jbig2dec (through MuPDF)" "JBIG2 decoder. Copyright (C) Artifex Software, Inc. AGPL-3.0-or-later (the same text as LICENSE)."
  text "LICENSE" "$m/thirdparty/jbig2dec/LICENSE"

  section "libjpeg (through MuPDF)" "JPEG codec of the Independent JPEG Group. This software is based in part on the work of the Independent JPEG Group."
  text "README" "$m/thirdparty/libjpeg/README"

  section "Little CMS (lcms2, through MuPDF)" "Colour management. MIT licence."
  text "COPYING" "$m/thirdparty/lcms2/COPYING"

  section "MuJS (through MuPDF)" "Regular expressions of MuPDF's JavaScript engine. ISC licence."
  text "COPYING" "$m/thirdparty/mujs/COPYING"

  section "OpenJPEG (through MuPDF)" "JPEG 2000 codec. BSD 2-clause licence."
  text "LICENSE" "$m/thirdparty/openjpeg/LICENSE"

  section "zlib (through MuPDF)" "Compression. zlib licence."
  text "LICENSE" "$m/thirdparty/zlib/LICENSE"

  section "Tcl" "Scripting language under the user interface. BSD-style licence."
  text "license.terms" "$work/$tcl/license.terms"

  section "Tk" "The user interface toolkit. BSD-style licence."
  text "license.terms" "$work/$tk/license.terms"

  section "pixman" "Picture scaling. MIT licence."
  text "COPYING" "$work/$pixman/COPYING"

  section "utf8proc" "Unicode normalization and case folding of the word matching. MIT licence; the Unicode data tables under the Unicode licence (both below)."
  text "LICENSE.md" "$work/$utf8proc/LICENSE.md"

  section "JSON for Modern C++ (nlohmann-json)" "Preferences and language files. Copyright (c) 2013-2022 Niels Lohmann. MIT licence."
  text "copyright" "$deb/nlohmann-json3-dev/copyright"

  section "libuuid (util-linux)" "Object identifiers. BSD 3-clause licence; see the Debian copyright file below."
  text "copyright" "$deb/libuuid1/copyright"

  section "Fonts built into MuPDF" "The standard PDF faces (URW Base 35, SIL Open Font License 1.1), Noto fonts (SIL Open Font License 1.1), Charis SIL (SIL Open Font License 1.1), Source Han (SIL Open Font License 1.1) and Droid Sans Fallback (Apache License 2.0) are built into the program, as far as its MuPDF build includes them, and may be embedded into saved files."
  text "URW: OFL.txt" "$m/resources/fonts/urw/OFL.txt"
  text "Noto: COPYING" "$m/resources/fonts/noto/COPYING"
  text "SIL: OFL.txt" "$m/resources/fonts/sil/OFL.txt"
  text "Source Han: LICENSE.txt" "$m/resources/fonts/han/LICENSE.txt"
  text "Droid: NOTICE" "$m/resources/fonts/droid/NOTICE"

  section "DejaVu fonts" "Embedded into saved files for characters outside the standard PDF faces. Bitstream Vera and Arev licences; DejaVu changes are in the public domain."
  text "copyright" "$deb/fonts-dejavu-core/copyright"

  section "Droid Sans Fallback" "Embedded into saved files for CJK characters. Apache License 2.0."
  text "copyright" "$deb/fonts-droid-fallback/copyright"

  section "Apache License 2.0" "The licence of the Droid fonts."
  text "Apache-2.0" /usr/share/common-licenses/Apache-2.0
} >"$out"
echo "wrote $out and $root/LICENSE"
