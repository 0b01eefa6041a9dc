// Saving into the PDF: stand-in until the area is written (this whole file is replaced).

#include "app/editor.h"

// No saving yet: a save that does not exist is a save that did not happen.
bool PDFEditorV10::save_pdf_edit(bool) {
  return false;
}
