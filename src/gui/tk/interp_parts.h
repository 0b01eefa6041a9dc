#pragma once
// What the interpreter's own files (interp.cpp, interp_commands.cpp, interp_events.cpp) share
// beside interp.h. For them only.

#include <tcl.h>

#include <functional>

#include "gui/tk/interp.h"

namespace tk {

namespace detail {
// What a Command runs: `fn`, or `flow` for a command that sets the Tcl return code.
struct CommandData {
  CommandFn fn;
  FlowCommandFn flow;
};
}  // namespace detail

struct Interp::Timer {
  Interp* owner = nullptr;
  TimerId id = 0;
  std::function<void()> fn;
  Tcl_TimerToken token = nullptr;  // none for an idle call
};

}  // namespace tk
