#include "platform/full_path.h"

#include <windows.h>

#include <string>

namespace platform {

std::filesystem::path full_path(const std::filesystem::path& path) {
  const std::wstring given = path.wstring();
  if (given.empty()) return path;
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        GetFullPathNameW(given.c_str(), static_cast<DWORD>(out.size()), out.data(), nullptr);
    if (n == 0) return path;
    if (n < out.size()) {
      out.resize(n);
      return std::filesystem::path(out);
    }
    out.resize(n);  // n counts the terminating NUL when the buffer was too small
  }
}

}  // namespace platform
