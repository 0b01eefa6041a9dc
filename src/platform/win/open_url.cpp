#include "platform/open_url.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "platform/win/wide.h"

namespace platform {

// The shell hands the address to the user's browser; no command line is ever built.
bool open_url(const std::string& url) noexcept {
  if (!is_openable_url(url)) return false;
  try {
    const std::wstring wide = win::widen(url);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
  } catch (...) {
    return false;
  }
}

}  // namespace platform
