#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/termination.h"

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

volatile sig_atomic_t requested = 0;
int pipe_ends[2] = {-1, -1};

void on_signal(int) {
  // Async-signal-safe only: a flag and one byte into a pipe that never blocks.
  const int saved = errno;
  requested = 1;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(pipe_ends[1], &byte, 1);
  errno = saved;
}

bool install() {
  if (pipe_ends[0] >= 0) return true;
  int ends[2];
  if (::pipe(ends) != 0) return false;
  for (int fd : ends) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  pipe_ends[0] = ends[0];
  pipe_ends[1] = ends[1];
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) {
    struct sigaction before {};
    ::sigaction(s, nullptr, &before);
    // A signal the process was started to ignore (nohup) stays ignored.
    if (before.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
  return true;
}

}  // namespace

std::optional<int> termination_handle() {
  if (!install()) return std::nullopt;
  const int fd = ::fcntl(pipe_ends[0], F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  return fd;
}

bool termination_requested() noexcept {
  return requested != 0;
}

}  // namespace platform
