#!/usr/bin/env bash
# Censoring takes nothing but the censored words: each manual of the corpus is censored for
# WORD with quorel-cli, and on every page the words of the output must be the words of the input
# with the censored occurrences taken out, in the same order: an occurrence is WORD's letters as
# a run no letter continues, so `(the` keeps its `(`. A word printed over a censored
# one (a margin note running into the text) loses the letters under the box, as it must: words
# whose box overlaps a censored word's box are counted apart, not compared. Prints one line per manual and
# exits 1 when a page differs (its words before and after are shown).
#
#   bash bench/censor_corpus.sh [BUILD_DIR] [WORD]
#
# The corpus is Debian's texlive-humanities-doc (reledmac, eledmac), texlive-pictures-doc
# (VisualPSTricks) and r-doc-pdf manuals, installed when missing.
set -euo pipefail
BUILD=${1:-build}
WORD=${2:-the}
CLI="$BUILD/quorel-cli"
[ -x "$CLI" ] || { echo "no $CLI: build first" >&2; exit 1; }

. "$(dirname "$0")/../scripts/lib.sh"
install_missing texlive-humanities-doc texlive-pictures-doc r-doc-pdf python3

CORPUS=(
  /usr/share/doc/texlive-doc/latex/reledmac/reledmac.pdf
  /usr/share/doc/texlive-doc/latex/eledmac/eledmac.pdf
  /usr/share/doc/texlive-doc/latex/visualpstricks/VisualPSTricks.pdf
  /usr/share/doc/r-doc-pdf/manual/R-intro.pdf
  /usr/share/doc/r-doc-pdf/manual/R-lang.pdf
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for pdf in "${CORPUS[@]}"; do
  [ -f "$pdf" ] || { echo "missing: $pdf" >&2; status=1; continue; }
  name=$(basename "$pdf")
  "$CLI" words "$pdf" > "$work/before.jsonl"
  if ! "$CLI" censor -o "$work/out.pdf" "$pdf" "$WORD" > "$work/report" 2> "$work/err"; then
    echo "$name: censor failed: $(tail -1 "$work/err")"
    status=1
    continue
  fi
  "$CLI" words "$work/out.pdf" > "$work/after.jsonl"
  python3 - "$work/before.jsonl" "$work/after.jsonl" "$WORD" "$name" "$(tail -1 "$work/report")" <<'PY' || status=1
import json, sys, collections, difflib, unicodedata
before, after, word, name, total = sys.argv[1:6]
def pages(path):
    out = collections.defaultdict(list)
    for line in open(path, encoding="utf-8"):
        w = json.loads(line)
        out[w["page"]].append(w)
    return out
def is_punct(ch):
    return unicodedata.category(ch).startswith(("P", "S")) if ord(ch) >= 0x80 else (
        0x21 <= ord(ch) <= 0x2F or 0x3A <= ord(ch) <= 0x40 or 0x5B <= ord(ch) <= 0x60 or
        0x7B <= ord(ch) <= 0x7E)
def trim(s):
    b, e = 0, len(s)
    while b < e and is_punct(s[b]): b += 1
    while e > b and is_punct(s[e - 1]): e -= 1
    return s[b:e]
import re
# An occurrence is WORD's letters as a run that no letter continues on either side (the
# command line's matcher): its letters go, whatever stands around them stays.
occurrence = re.compile(r"(?<![^\W\d_])" + re.escape(trim(word) or word) + r"(?![^\W\d_])")
def parts(w):
    return [p for p in occurrence.split(w) if p]
def overlaps(w, boxes):
    return any(w["x0"] < c["x1"] and c["x0"] < w["x1"] and w["y0"] < c["y1"] and c["y0"] < w["y1"]
               for c in boxes)
b, a = pages(before), pages(after)
bad, overprinted = [], 0
for p in sorted(set(b) | set(a)):
    boxes = [w for w in b.get(p, []) if occurrence.search(w["text"])]
    # What stays of each word, with the box of the word it comes from.
    kept = [dict(w, text=t, cut=t != w["text"]) for w in b.get(p, []) for t in parts(w["text"])]
    got = [w["text"] for w in a.get(p, [])]
    sm = difflib.SequenceMatcher(a=[w["text"] for w in kept], b=got, autojunk=False)
    for op, i0, i1, j0, j1 in sm.get_opcodes():
        if op == "equal":
            continue
        # The same characters split or joined otherwise where a word lost letters inside.
        if "".join(w["text"] for w in kept[i0:i1]) == "".join(got[j0:j1]):
            continue
        # Letters printed under a box go with it: a word over a censored one may lose them (what
        # stays of a censored word itself must stay).
        if i1 > i0 and all(not w["cut"] and overlaps(w, boxes) for w in kept[i0:i1]):
            overprinted += i1 - i0
            continue
        bad.append((p, [w["text"] for w in kept[max(0, i0 - 2):i1 + 2]], got[max(0, j0 - 2):j1 + 2]))
print(f"{name}: {len(b)} pages, {total}; words printed over a censored one that lost letters: "
      f"{overprinted}; other words changed: {len(bad)}")
for p, expected, found in bad[:5]:
    print(f"  page {p + 1}: expected {expected} got {found}")
sys.exit(1 if bad else 0)
PY
done
exit $status
