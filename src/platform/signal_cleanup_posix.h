#pragma once
// Temporary files that SIGINT, SIGTERM and SIGHUP remove before the process ends (POSIX), so that
// an interrupted save leaves no ".name.pdf.XXXXXX" behind. A signal the program handles itself
// (platform/termination: the editor ends on its event loop) goes to that handler instead, and
// the save it interrupts goes on with its temporary file.

#include <signal.h>

#include <string>

namespace platform::posix {

// Blocks the three signals for its lifetime: a step that must not be cut in two (creating and
// registering a temporary file, writing a file in place) runs whole, and a signal that came
// meanwhile acts right after.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Registers `path` for removal on those signals (installing the handlers on first use) and
// returns its slot, or -1 when no slot is free or the path is too long. Call with the signals
// held.
int register_temporary(const std::string& path);
// Forgets the slot (the file was renamed or removed). -1 is ignored.
void forget_temporary(int slot);

}  // namespace platform::posix
