#include <windows.h>

#include "platform/screen_dpi.h"

namespace platform {

std::optional<double> screen_dpi() noexcept {
  // The screen's device context gives the system's resolution to a program that declared
  // itself aware of it, and 96 to one that did not (Windows then enlarges its windows itself).
  HDC screen = GetDC(nullptr);
  if (!screen) return std::nullopt;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi <= 0) return std::nullopt;
  return static_cast<double>(dpi);
}

}  // namespace platform
