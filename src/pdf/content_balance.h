#pragma once
// Appending drawing to a page whose old content may leave the graphics state unbalanced.
// Internal to src/pdf/.
//
// An unclosed `q` in the old content would leave its transform in force for the new drawing,
// and a `Q` without a matching `q` would pop a plain `q … Q` wrap early. Both are counted by the
// rules of MuPDF's lexer (MuPDF's interpreter hides them: it drops stray `Q`s and closes open
// `q`s).

#include <cstddef>
#include <string>

struct pdf_document;
struct pdf_obj;

namespace pdf {

struct ContentBalance {
  int unclosed = 0;  // `q` still open at the end of the content
  int stray = 0;     // `Q` found with no `q` open
};

// Counts the q/Q balance of decoded content, reading its tokens as MuPDF's lexer reads them
// (a q in a string, a name, a comment or an inline image does not count), and blanks every stray
// `Q` in place. Plain C++: no MuPDF call, nothing thrown.
ContentBalance scan_content_balance(unsigned char* data, size_t len);

// Counts the q/Q balance of a page's content (`contents` is its /Contents: a stream, an array
// of streams or null). Throws pdf::Error when the content cannot be read.
ContentBalance measure_content_balance(pdf_document* doc, pdf_obj* contents);

// Makes `drawing` (operators in the page's initial graphics state) the last content of the page:
// /Contents becomes [ "q", old content, Q × (unclosed + 1) + drawing ]. Stray `Q`s, which
// readers ignore, are blanked in a private copy of the old content so that they cannot pop the
// leading `q`; shared content streams are never modified. Throws pdf::Error.
void append_page_content(pdf_document* doc, pdf_obj* page_obj, const std::string& drawing);

}  // namespace pdf
