// The benchmarks build their fallback document with the tests' PDF builder.
#include "core/pdf_builder.cpp"
