#pragma once
// File arguments as a Windows user types them: cmd hands `C:\dossier\*.pdf` to the program as
// typed, and each program expands the wildcards itself. Elsewhere the shell has expanded them,
// and a name holding `*` or `?` is a plain name.

#include <string>
#include <vector>

namespace platform {

#ifdef _WIN32
// The files (not folders) whose names match the last component of `argument` (`*` any run of
// characters, `?` one, without regard to case), folder part as typed, in name order. An
// argument without wildcards comes back alone, whether the file exists or not. Throws
// std::runtime_error when nothing matches, or when a wildcard stands in the folder part.
std::vector<std::string> expand_file_argument(const std::string& argument);
#else
inline std::vector<std::string> expand_file_argument(const std::string& argument) {
  return {argument};
}
#endif

// Whether the platform expands wildcards in file arguments (for the help texts).
#ifdef _WIN32
inline constexpr bool EXPANDS_WILDCARDS = true;
#else
inline constexpr bool EXPANDS_WILDCARDS = false;
#endif

}  // namespace platform
