#!/usr/bin/env bash
# Censoring takes nothing but the censored words: each manual of the corpus is censored for
# WORD with quorel-cli, and on every page the words of the output must be the words of the input
# with the censored occurrences taken out, in the same order (a word holding WORD as a run
# bounded by punctuation, "the," or "(the)", keeps the rest: ",", "(" and ")"). A word printed over a censored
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
def kind(ch):
    cat = unicodedata.category(ch)
    if cat[0] in "LM": return "letter"
    if cat[0] == "N": return "digit"
    return "other"
def is_punct(ch):
    return kind(ch) == "other" and not ch.isspace()
def trim(s):
    b, e = 0, len(s)
    while b < e and is_punct(s[b]): b += 1
    while e > b and is_punct(s[e - 1]): e -= 1
    return s[b:e]
key = unicodedata.normalize("NFC", trim(word) or word)
def joins(a, b):
    return kind(a) == kind(b) and kind(a) in ("letter", "digit")
def left_of(text):
    """The pieces of `text` left once every occurrence of the word is taken out: the censor
    boxes just the word's letters wherever they stand as a run bounded by what cannot continue
    a word."""
    t = unicodedata.normalize("NFC", text)
    pieces, start, at = [], 0, t.find(key)
    while at != -1:
        end = at + len(key)
        if (at == 0 or not joins(t[at - 1], key[0])) and (
                end == len(t) or (not joins(key[-1], t[end]) and
                                  not unicodedata.combining(t[end]))):
            pieces.append(t[start:at])
            start = end
            at = t.find(key, end)
        else:
            at = t.find(key, at + 1)
    pieces.append(t[start:])
    return [x for x in pieces if x]
def censored(w):
    return left_of(w) != [unicodedata.normalize("NFC", w)]
def overlaps(w, boxes):
    return any(w["x0"] < c["x1"] and c["x0"] < w["x1"] and w["y0"] < c["y1"] and c["y0"] < w["y1"]
               for c in boxes)
b, a = pages(before), pages(after)
bad, overprinted = [], 0
for p in sorted(set(b) | set(a)):
    boxes = [w for w in b.get(p, []) if censored(w["text"])]
    # What is left of each word, in order: a word holding the censored one keeps the rest.
    kept = [dict(w, text=piece) for w in b.get(p, []) for piece in left_of(w["text"])]
    got = [unicodedata.normalize("NFC", w["text"]) for w in a.get(p, [])]
    sm = difflib.SequenceMatcher(a=[w["text"] for w in kept], b=got, autojunk=False)
    for op, i0, i1, j0, j1 in sm.get_opcodes():
        if op == "equal":
            continue
        # Letters printed under a box go with it: a word over a censored one may lose them.
        if i1 > i0 and all(overlaps(w, boxes) for w in kept[i0:i1]):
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
