#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdlib>
#include <string>

namespace {
// Under ctest with the resource spec of scripts/run-tests.sh, each test has an X display of its
// own: "id:N,slots:1" names display :N. (Wine takes its display before the program starts:
// scripts/wine-run.sh sets it there.)
void use_the_display_ctest_gives() {
#ifndef _WIN32
  const char* given = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAY");
  if (!given) return;
  const std::string slot = given;
  const auto id = slot.find("id:");
  if (id == std::string::npos) return;
  const std::string number = slot.substr(id + 3, slot.find(',', id) - id - 3);
  setenv("DISPLAY", (":" + number).c_str(), 1);
#endif
}
}  // namespace

int main(int argc, char** argv) {
  use_the_display_ctest_gives();
  // Before anything else: without it Tcl's system encoding is iso8859-1 and non-ASCII file
  // names are mangled.
  Tcl_FindExecutable(argv[0]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
