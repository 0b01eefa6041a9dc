// Page numbering: stand-in until the area is written (this whole file is replaced).

#include "app/editor.h"

void PDFEditorV10::add_page_numbers() {}
