#!/usr/bin/env bash
# Damaged copies of real files through `censor`: each PDF is rewritten with a classic
# cross-reference table (qpdf), then damaged four ways as files are found damaged in the wild:
# the font's entry pointing into another object's stream (as cairo 1.16 writes), every offset
# shifted, the table removed, every offset 0. Each copy is censored for the first word of five
# letters or more on its first page; the job must either fail or leave no copy of the word that
# poppler's pdftotext finds, and keep every page. Prints one line per copy and a total; exits 1
# when a copy kept the word while the sound file loses it, or lost a page.
#
#   bash bench/damaged_corpus.sh [BUILD_DIR] [PDF ...]
#
# Without PDFs: the R manuals of Debian's r-doc-pdf and the first file of each producer among
# the first 400 PDFs under /usr/share/doc.
set -euo pipefail
BUILD=${1:-build}
shift || true
CLI="$BUILD/quorel-cli"
[ -x "$CLI" ] || { echo "no $CLI: build first" >&2; exit 1; }

. "$(dirname "$0")/../scripts/lib.sh"
install_missing qpdf poppler-utils python3 r-doc-pdf

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  files=(/usr/share/doc/r-doc-pdf/manual/R-intro.pdf /usr/share/doc/r-doc-pdf/manual/R-FAQ.pdf)
  while IFS= read -r f; do files+=("$f"); done < <(
    find /usr/share/doc -name '*.pdf' -size -2M 2>/dev/null | sort | head -400 | while read -r f; do
      p=$(pdfinfo "$f" 2>/dev/null | grep -a '^Producer' | cut -c17- | cut -c1-14 || true)
      echo "$p|$f"
    done | sort -t'|' -k1,1 -u | cut -d'|' -f2)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
damage() {  # damage SOUND STEM: writes STEM-into.pdf, -shift, -noxref, -zero
  python3 - "$1" "$2" <<'PY'
import re, sys
src, stem = sys.argv[1], sys.argv[2]
s = open(src, "rb").read()
start = s.rfind(b"\nxref\n") + 1
end = s.find(b"trailer", start)
if start <= 0 or end < 0:
    sys.exit(1)
entries, pos, first, idx = [], s.find(b"\n", start) + 1, 0, 0
while pos < end:
    line_end = s.find(b"\n", pos)
    parts = s[pos:line_end].split()
    if len(parts) == 2:
        first, idx = int(parts[0]), 0
    elif len(parts) == 3 and parts[2] in (b"n", b"f"):
        if parts[2] == b"n":
            entries.append((pos, first + idx))
        idx += 1
    pos = line_end + 1
def put(b, at, v):
    return b[:at] + b"%010d" % v + b[at + 10:]
m = re.search(rb"(\d+) 0 obj[^\n]*\n?(?:(?!endobj).){0,400}?/BaseFont", s, re.S)
font = int(m.group(1)) if m else entries[-1][1]
into, shift, zero = s, s, s
for at, n in entries:
    if n == font:
        into = put(into, at, s.find(b"stream\n") + 9)
    shift = put(shift, at, int(s[at:at + 10]) + 7)
    zero = put(zero, at, 0)
for name, data in (("into", into), ("shift", shift), ("noxref", s[:start] + s[end:]), ("zero", zero)):
    open("%s-%s.pdf" % (stem, name), "wb").write(data)
PY
}
count() { { pdftotext "$1" - 2>/dev/null || true; } | { grep -ow -- "$2" || true; } | wc -l; }

copies=0 clean=0 refused=0 kept=0 status=0
for pdf in "${files[@]}"; do
  stem="$work/$(basename "$pdf" .pdf)"
  qpdf --object-streams=disable "$pdf" "$stem.pdf" 2>/dev/null || [ -s "$stem.pdf" ] || continue
  word=$("$CLI" words --page 1 "$stem.pdf" 2>/dev/null |
    sed -n 's/.*"text":"\([A-Za-z]\{5,\}\)".*/\1/p' | head -1 || true)
  [ -n "$word" ] && damage "$stem.pdf" "$stem" || continue
  pages=$(pdfinfo "$stem.pdf" 2>/dev/null | awk '/^Pages/{print $2}')
  # What the sound file keeps (words set without spaces, say) is not the damage's doing.
  "$CLI" censor -o "$work/sound.pdf" "$stem.pdf" "$word" >/dev/null 2>&1 || true
  sound=$( [ -f "$work/sound.pdf" ] && count "$work/sound.pdf" "$word" || echo 0)
  for v in into shift noxref zero; do
    copies=$((copies + 1))
    rm -f "$work/out.pdf"
    if ! "$CLI" censor -o "$work/out.pdf" "$stem-$v.pdf" "$word" >/dev/null 2>"$work/err"; then
      refused=$((refused + 1))
      echo "$(basename "$stem") $v: refused: $(tail -1 "$work/err" | cut -c1-120)"
      continue
    fi
    left=$(count "$work/out.pdf" "$word")
    out_pages=$(pdfinfo "$work/out.pdf" 2>/dev/null | awk '/^Pages/{print $2}')
    if [ "$out_pages" != "$pages" ] || [ "$left" -gt "$sound" ]; then
      kept=$((kept + 1)) status=1
      echo "$(basename "$stem") $v: '$word' left $left times (sound file: $sound), pages $out_pages of $pages"
    else
      clean=$((clean + 1))
      echo "$(basename "$stem") $v: censored ('$word', $left left as in the sound file)"
    fi
  done
done
echo "total: $copies damaged copies: $clean censored, $refused refused, $kept kept the word or lost pages"
exit $status
