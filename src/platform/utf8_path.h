#pragma once
// File names are UTF-8 text inside the program. A `std::filesystem::path` built from a plain
// `std::string` takes the system's narrow encoding, which on Windows is the ANSI code page, so
// "été.pdf" would name another file there; these two convert through `char8_t`, which is UTF-8
// on every system (and costs nothing where the system's names are UTF-8 bytes already).

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline std::filesystem::path path_from_utf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Throws std::system_error only for a Windows name that is not valid UTF-16.
inline std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace platform
