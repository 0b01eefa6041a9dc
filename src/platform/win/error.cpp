#include "platform/win/error.h"

#include <windows.h>

#include "platform/win/wide.h"

namespace platform::win {

namespace {

class WindowsCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }
  std::string message(int code) const override {
    // The system's own text ("being used by another process") does not say what to do.
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
      return "the file is open in another program; close it there and save again";
    if (code == ERROR_DIRECTORY_NOT_SUPPORTED) return "it is a folder";
    // Replacing a file that another program holds open is refused this way too.
    if (code == ERROR_ACCESS_DENIED)
      return error_text(static_cast<unsigned long>(code)) +
             " (the file may be read-only, or open in another program)";
    return error_text(static_cast<unsigned long>(code));
  }
};

}  // namespace

const std::error_category& windows_category() noexcept {
  static const WindowsCategory category;
  return category;
}

std::system_error windows_error(unsigned long code, const std::string& what) {
  return std::system_error(static_cast<int>(code), windows_category(), what);
}

}  // namespace platform::win
