#pragma once
// The program's arguments as UTF-8: on Windows, main's argv holds text in the ANSI code page,
// which cannot hold most file names; the arguments are taken from the UTF-16 command line.

#include <string>
#include <vector>

namespace platform {

#ifdef _WIN32
std::vector<std::string> program_arguments(int argc, char** argv);
#else
inline std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}
#endif

}  // namespace platform
