#pragma once
// A path made absolute against the current folder, without `.` or `..`. On Windows the system does
// it: std::filesystem::absolute of mingw's library mangles `\\?\C:\…` into `Z:\?\C:\…`.

#include <filesystem>
#include <system_error>

namespace platform {

#ifdef _WIN32
// The path unchanged when the system cannot make it absolute. Never throws except
// std::bad_alloc.
std::filesystem::path full_path(const std::filesystem::path& path);
#else
inline std::filesystem::path full_path(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal();
}
#endif

}  // namespace platform
