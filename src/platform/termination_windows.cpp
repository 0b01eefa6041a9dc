#include "platform/termination.h"

namespace platform {

// Windows sends the close request through the window instead (WM_CLOSE, WM_ENDSESSION).
std::optional<int> termination_handle() {
  return std::nullopt;
}

bool termination_requested() noexcept {
  return false;
}

}  // namespace platform
