#pragma once
// A private X server for the time of a benchmark run, when there is no display: Xvfb on the
// first free display number from 150 up, DISPLAY pointing at it, stopped at destruction.
// Nothing happens when DISPLAY is already set. Never throws; `pid` stays 0 when Xvfb could
// not be started (Tk then reports the missing display).
//
// Use the one of the process, `private_display()`: Tk keeps its connection to a display after
// its interpreter is deleted, and a server stopped under it kills the process at the next
// event.

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace bench {

struct PrivateDisplay {
  pid_t pid = 0;
  PrivateDisplay() {
    const char* shown = std::getenv("DISPLAY");
    if (shown && *shown) return;
    for (int n = 150; n < 200; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) continue;
      std::string display = ":" + std::to_string(n);
      char prog[] = "Xvfb";
      char screen[] = "-screen";
      char zero[] = "0";
      char size[] = "1600x1000x24";
      char nolisten[] = "-nolisten";
      char tcp[] = "tcp";
      char* argv[] = {prog, display.data(), screen, zero, size, nolisten, tcp, nullptr};
      if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) {
        pid = 0;
        return;
      }
      for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      setenv("DISPLAY", display.c_str(), 1);
      return;
    }
  }
  ~PrivateDisplay() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
};

// The process's display, started on first use and stopped at exit (after the statics built
// after it, such as an editor built once for the whole run).
inline PrivateDisplay& private_display() {
  static PrivateDisplay display;
  return display;
}

}  // namespace bench
