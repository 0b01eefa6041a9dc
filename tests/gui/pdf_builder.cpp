// The GUI tests build their PDFs with the core tests' PDF builder.
#include "core/pdf_builder.cpp"
