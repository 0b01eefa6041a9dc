#include <gtest/gtest.h>
#include <tcl.h>

int main(int argc, char** argv) {
  // Before anything else: without it Tcl's system encoding is iso8859-1 and non-ASCII file
  // names are mangled.
  Tcl_FindExecutable(argv[0]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
