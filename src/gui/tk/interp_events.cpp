// Timers, file watches and the event loop.
#include <tcl.h>
#include <tk.h>

#include <cstdint>

#include "gui/tk/interp.h"
#include "gui/tk/interp_parts.h"

namespace tk {

// Tcl holds a raw pointer to this state as the handler's client data, so it lives on the heap and
// keeps its address while the ReadWatch that owns it is moved.
struct ReadWatch::State {
  Interp* owner = nullptr;
  Tcl_Channel channel = nullptr;
  std::function<void()> fn;

  // Unhooks and closes the channel, which closes the descriptor.
  void close() noexcept {
    // A second call does nothing, as when ready() has closed the channel and reset() comes later.
    if (!channel) return;
    // Tcl finds the handler by function and client data, so both must match what watch_readable()
    // passed.
    Tcl_DeleteChannelHandler(channel, &State::ready, this);
    Tcl_UnregisterChannel(nullptr, channel);
    channel = nullptr;
  }
  static void ready(void* client_data, int) {
    auto* self = static_cast<State*>(client_data);
    // Once: the descriptor stays readable until drained, and nobody drains it.
    std::function<void()> fn = std::move(self->fn);
    // The callback may reset its own watch and free this state, so everything needed after the
    // call is held in locals.
    Interp* owner = self->owner;
    self->close();
    if (!fn) return;
    try {
      fn();
    } catch (const std::exception& e) {
      owner->run_background_error(e.what());
    } catch (...) {
      owner->run_background_error("unknown C++ exception in a file watch");
    }
  }
};

ReadWatch& ReadWatch::operator=(ReadWatch&& o) noexcept {
  if (this != &o) {
    // Closes the old channel first; dropping its state alone would leave Tcl calling into freed
    // memory.
    reset();
    state_ = std::move(o.state_);
  }
  return *this;
}

void ReadWatch::reset() noexcept {
  if (state_) state_->close();
  state_.reset();
}

ReadWatch Interp::watch_readable(int fd, std::function<void()> fn) {
  ReadWatch watch;
  auto state = std::make_shared<ReadWatch::State>();
  state->owner = this;
  state->fn = std::move(fn);
  state->channel =
      Tcl_MakeFileChannel(reinterpret_cast<ClientData>(static_cast<intptr_t>(fd)), TCL_READABLE);
  if (!state->channel) throw Error("cannot watch a file descriptor");
  // Registering without an interpreter takes the reference that close() later gives back, which is
  // what closes the channel.
  Tcl_RegisterChannel(nullptr, state->channel);
  Tcl_CreateChannelHandler(state->channel, TCL_READABLE, &ReadWatch::State::ready, state.get());
  watch.state_ = std::move(state);
  return watch;
}

TimerId Interp::after(int ms, std::function<void()> fn) {
  auto timer = std::make_unique<Timer>();
  timer->owner = this;
  timer->id = next_timer_++;
  timer->fn = std::move(fn);
  // A negative delay counts as 0, so -5 fires on the next pass of the event loop. The Timer's
  // address survives the move into the map below.
  timer->token = Tcl_CreateTimerHandler(ms < 0 ? 0 : ms, &Interp::timer_proc, timer.get());
  TimerId id = timer->id;
  timers_.emplace(id, std::move(timer));
  return id;
}

TimerId Interp::after_idle(std::function<void()> fn) {
  auto timer = std::make_unique<Timer>();
  timer->owner = this;
  timer->id = next_timer_++;
  timer->fn = std::move(fn);
  // An idle call has no token; cancel() tells the two kinds apart by that null.
  Tcl_DoWhenIdle(&Interp::timer_proc, timer.get());
  TimerId id = timer->id;
  timers_.emplace(id, std::move(timer));
  return id;
}

// Serves both timers and idle calls. The extracted node keeps the Timer alive until this returns,
// and inside the callback its own id is no longer pending. Exceptions stop here because they must
// not unwind through Tcl's C frames.
void Interp::timer_proc(void* client_data) {
  auto* timer = static_cast<Timer*>(client_data);
  Interp* self = timer->owner;
  // Taken out before it runs: the callback may cancel it or start new timers.
  auto node = self->timers_.extract(timer->id);
  if (node.empty()) return;
  try {
    node.mapped()->fn();
  } catch (const std::exception& e) {
    self->run_background_error(e.what());
  } catch (...) {
    self->run_background_error("unknown C++ exception in a timer");
  }
}

void Interp::cancel(TimerId id) noexcept {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  if (it->second->token) {
    Tcl_DeleteTimerHandler(it->second->token);
  } else {
    // Matches on function and client data, so other idle calls sharing timer_proc stay queued.
    Tcl_CancelIdleCall(&Interp::timer_proc, it->second.get());
  }
  // Freed only after Tcl has dropped its pointer to the Timer.
  timers_.erase(it);
}

bool Interp::timer_pending(TimerId id) const {
  return timers_.count(id) != 0;
}

void Interp::update() {
  call({"update"});
}
void Interp::update_idletasks() {
  call({"update", "idletasks"});
}

namespace {

Tk_RestrictAction drawing_events_only(ClientData, XEvent* event) {
  switch (event->type) {
    case Expose:
    case GraphicsExpose:
    case NoExpose:
    case ConfigureNotify:
    case MapNotify:
    case UnmapNotify:
    case VisibilityNotify:
      return TK_PROCESS_EVENT;
    default:
      return TK_DEFER_EVENT;
  }
}

}  // namespace

// Repaints without running input handlers: key and mouse events are deferred, not discarded. The
// count bounds the loop if drawing events keep producing more.
void Interp::redraw_now() {
  ClientData previous_arg = nullptr;
  Tk_RestrictProc* previous = Tk_RestrictEvents(drawing_events_only, nullptr, &previous_arg);
  // Deferred events stay queued: the loop ends once no drawing event is left.
  for (int i = 0; i < 1000 && Tcl_DoOneEvent(TCL_WINDOW_EVENTS | TCL_DONT_WAIT); ++i) {
  }
  ClientData ours = nullptr;
  // Puts back whatever filter was active before, so that a caller's own restriction survives.
  Tk_RestrictEvents(previous, previous_arg, &ours);
  // Tk widgets mostly paint from idle calls that the events above only schedule.
  update_idletasks();
}

bool Interp::do_one_event(bool wait) {
  return Tcl_DoOneEvent(wait ? TCL_ALL_EVENTS : (TCL_ALL_EVENTS | TCL_DONT_WAIT)) != 0;
}

void Interp::main_loop() {
  while (main_window_exists()) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

// Tk's count covers all applications in the thread, so this interpreter's own window is checked
// too.
bool Interp::main_window_exists() const {
  if (!interp_ || Tcl_InterpDeleted(interp_)) return false;
  return Tk_GetNumMainWindows() > 0 && Tk_MainWindow(interp_) != nullptr;
}

}  // namespace tk
