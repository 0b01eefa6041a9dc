#include "platform/signal_cleanup_posix.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace platform::posix {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSlots = 8;  // saves do not nest; a few spare for the odd overlap

// Fixed storage: the handler may only read plain memory and call unlink.
char slot_paths[kSlots][PATH_MAX];
volatile sig_atomic_t slot_used[kSlots];
struct sigaction previous[3];
volatile sig_atomic_t installed = 0;

void on_signal(int sig) {
  int index = 0;
  while (index < 3 && kSignals[index] != sig) ++index;
  if (index == 3) return;
  const struct sigaction& before = previous[index];
  const bool handled = (before.sa_flags & SA_SIGINFO)
                           ? before.sa_sigaction != nullptr
                           : before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN;
  if (handled && !(before.sa_flags & SA_SIGINFO)) {
    // The program handles the signal itself (the editor closes on the event loop): the process
    // goes on, and so does the save, which still needs its temporary file.
    before.sa_handler(sig);
    return;
  }
  for (int i = 0; i < kSlots; ++i)
    if (slot_used[i]) ::unlink(slot_paths[i]);
  // Then what would have happened without us: usually the end of the process.
  ::sigaction(sig, &before, nullptr);
  installed = 0;
  ::raise(sig);
}

void install() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  for (int i = 0; i < 3; ++i) {
    ::sigaction(kSignals[i], nullptr, &previous[i]);
    // A signal the process ignores (nohup) stays ignored: the save goes on.
    if (previous[i].sa_handler == SIG_IGN) continue;
    ::sigaction(kSignals[i], &action, nullptr);
  }
  installed = 1;
}

sigset_t held_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  return set;
}

}  // namespace

SignalsHeld::SignalsHeld() {
  const sigset_t set = held_set();
  ::sigprocmask(SIG_BLOCK, &set, &before_);
}

SignalsHeld::~SignalsHeld() {
  ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

int register_temporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  if (!installed) install();
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i]) continue;
    std::memcpy(slot_paths[i], path.c_str(), path.size() + 1);
    slot_used[i] = 1;
    return i;
  }
  return -1;
}

void forget_temporary(int slot) {
  if (slot >= 0 && slot < kSlots) slot_used[slot] = 0;
}

}  // namespace platform::posix
