# A one-page PDF showing a word in Helvetica, written object by object with its
# cross-reference table: the file the Windows checks open, save and merge.
#   python3 scripts/one_page_pdf.py PATH [WORD]   (WORD: "Bonjour" by default)
# `drawing` is more of the page's content, drawn after the word.
import sys


def write(path, word=b"Bonjour", drawing=b""):
    content = b"BT /F1 24 Tf 72 700 Td (" + word + b") Tj ET" + (b"\n" + drawing if drawing else b"")
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
               b"/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
               b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"]
    out, xref = b"%PDF-1.7\n", b"xref\n0 6\n0000000000 65535 f \n"
    for num, obj in enumerate(objects, 1):
        xref += b"%010d 00000 n \n" % len(out)
        out += b"%d 0 obj\n" % num + obj + b"\nendobj\n"
    start = len(out)
    out += xref + b"trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % start
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    write(sys.argv[1], sys.argv[2].encode() if len(sys.argv) > 2 else b"Bonjour")
