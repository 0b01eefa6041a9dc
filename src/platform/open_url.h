#pragma once
// Opening a web address in the system's browser.

#include <string>

namespace platform {

// The addresses passed on to the opener, the same on every system: http and https only, with
// no blanks or control characters that an opener could read as a second argument.
inline bool is_openable_url(const std::string& url) {
  auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
  if (!starts("https://") && !starts("http://")) return false;
  for (unsigned char c : url) {
    if (c < 0x21 || c == 0x7f) return false;
  }
  return true;
}

// Starts the desktop's opener (xdg-open) on `url`, directly with an argument vector (no
// shell), and does not wait for it. Only http and https addresses are passed on. Returns false
// when the address is refused or the opener cannot be started. Never throws.
bool open_url(const std::string& url) noexcept;

}  // namespace platform
