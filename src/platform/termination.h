#pragma once
// The system asking the program to end (logout, shutdown, `kill -TERM`): on POSIX systems
// SIGTERM and SIGHUP. The handler only records the request and wakes the event loop through a
// pipe; the program then does its closing work on the event loop (a recovery copy, the
// preferences) and quits.
//
// Windows ends a program through its window messages, which the toolkit turns into a close
// request; there `termination_handle` gives nothing.

#include <optional>

namespace platform {

// Installs the handlers (once per process) and returns a new descriptor of the pipe's reading
// end, which becomes readable when a request came; the caller owns it (the event loop's
// watch closes it). None when the system has no such signals or the pipe cannot be made.
std::optional<int> termination_handle();
// Whether a request came since the handlers were installed.
bool termination_requested() noexcept;

}  // namespace platform
