// The GUI tests make their bad files with the core tests' makers.
#include "core/bad_files.cpp"
