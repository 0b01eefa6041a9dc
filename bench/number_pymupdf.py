# The peer of `quorel-cli number` in bench/number_bench.sh: PyMuPDF stamping the same text
# ("N/total", Helvetica 11 points, grey, 30 points from the bottom-left corner) on every page and
# saving the whole file compressed, with unused objects removed.
# Usage: python3 number_pymupdf.py IN OUT
import sys

import fitz

source, output = sys.argv[1], sys.argv[2]
doc = fitz.open(source)
total = doc.page_count
for index, page in enumerate(doc):
    page.insert_text((30, page.rect.height - 30), f"{index + 1}/{total}", fontname="helv",
                     fontsize=11, color=(0.4, 0.4, 0.4))
doc.save(output, garbage=1, deflate=True)
