#pragma once
// Opening a web address in the system's browser.

#include <string>

namespace platform {

// Starts the desktop's opener (xdg-open) on `url`, directly with an argument vector (no
// shell), and does not wait for it. Only http and https addresses are passed on. Returns false
// when the address is refused or the opener cannot be started. Never throws.
bool open_url(const std::string& url) noexcept;

}  // namespace platform
