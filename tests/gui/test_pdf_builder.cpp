// The GUI tests build their PDFs with the core tests' builder.
#include "core/pdf_builder.cpp"
