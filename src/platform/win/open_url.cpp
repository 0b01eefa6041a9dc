#include "platform/open_url.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "platform/win/wide.h"

namespace platform {

namespace {

bool acceptable(const std::string& url) {
  auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
  if (!starts("https://") && !starts("http://")) return false;
  for (unsigned char c : url) {
    if (c < 0x21 || c == 0x7f) return false;  // no blanks or control characters
  }
  return true;
}

}  // namespace

// The shell hands the address to the user's browser; no command line is ever built.
bool open_url(const std::string& url) noexcept {
  if (!acceptable(url)) return false;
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
