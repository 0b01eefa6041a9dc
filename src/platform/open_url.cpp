#include "platform/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <vector>

extern char** environ;

namespace platform {

bool open_url(const std::string& url) noexcept {
  if (!is_openable_url(url)) return false;
  // Openers started earlier have finished by now, most likely: collect ours (only ours).
  static std::vector<pid_t> started;
  std::erase_if(started, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  std::string arg = url;
  char prog[] = "xdg-open";
  char* argv[] = {prog, arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) return false;
  try {
    started.push_back(pid);
  } catch (...) {
  }
  return true;
}

}  // namespace platform
