/*
 * Finds the running executable's folder by asking Windows for its full path and dropping the file
 * name.
 */
#include "platform/program_dir.h"

#include <windows.h>

#include <string>

namespace platform {

std::filesystem::path program_dir() noexcept {
  try {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (n == 0) return {};
      // A result that fills the buffer was cut off, so the size doubles and the call repeats.
      if (n < buffer.size()) {
        buffer.resize(n);
        return std::filesystem::path(buffer).parent_path();
      }
      buffer.resize(buffer.size() * 2);
    }
  } catch (...) {
    return {};
  }
}

}  // namespace platform
