#pragma once
// The Tcl/Tk interpreter, the only door to Tcl for the rest of the program.
//
// Every call goes through `Tcl_EvalObjv` on a list of objects, one per word: data passed here
// (file names, texts typed by the user) is never parsed as script. Texts cross the border in
// UTF-8 and are converted both ways (Tcl 8.6 keeps characters outside the BMP as surrogate
// pairs internally). Callbacks registered here are invoked through noexcept trampolines: a C++
// exception becomes a Tcl error (and a background error when no Tcl caller can receive it).
//
// Contract: one interpreter at a time per thread, used on the UI thread only. The `Interp` must
// outlive every object created from it (commands, bindings, timers, photos, widgets).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Tcl_Interp;

namespace tk {

// A Tcl error: the interpreter's message, or a failure to start Tk.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// First thing in main(): without it Tcl's system encoding is iso8859-1 and non-ASCII file names
// are mangled.
void init_process(const char* argv0);

// One word of a Tcl command: a text, a number, or a nested list of words.
class Arg {
 public:
  Arg(const char* s) : text_(s ? s : "") {}
  Arg(std::string s) : text_(std::move(s)) {}
  Arg(std::string_view s) : text_(s) {}
  Arg(int v) : text_(std::to_string(v)) {}
  Arg(long v) : text_(std::to_string(v)) {}
  Arg(long long v) : text_(std::to_string(v)) {}
  Arg(unsigned v) : text_(std::to_string(v)) {}
  Arg(unsigned long v) : text_(std::to_string(v)) {}
  Arg(double v);
  Arg(bool) = delete;  // say "1"/"0" or "true"/"false" explicitly
  // A nested list, e.g. `-pady {20 0}`.
  static Arg list(std::vector<Arg> items);
  // A file path, as the program holds it (tcl_text.h says how it reaches Tcl).
  static Arg path(std::string p);

  bool is_list() const { return is_list_; }
  bool is_path() const { return is_path_; }
  const std::string& text() const { return text_; }
  const std::vector<Arg>& items() const { return items_; }

 private:
  Arg() = default;
  std::string text_;
  std::vector<Arg> items_;
  bool is_list_ = false;
  bool is_path_ = false;
};
using Args = std::vector<Arg>;

// Shorthand for a nested list word.
inline Arg list(std::vector<Arg> items) {
  return Arg::list(std::move(items));
}

// What a handler tells Tcl: go on, or stop the event's handling (Tcl's `break`).
enum class Flow { proceed, stop };

// The `%` fields of an event, as Tk substituted them; fields that do not apply to the event
// are 0 or empty.
struct Event {
  std::string widget;  // %W
  int x = 0, y = 0;    // %x %y: window coordinates
  int x_root = 0, y_root = 0;
  unsigned state = 0;  // %s: modifier bits (Shift 1, Control 4, Button1 256)
  int delta = 0;       // %D: wheel delta
  int button = 0;      // %b
  int width = 0, height = 0;
  std::string keysym;  // %K
};

// Modifier bits of `Event::state`.
inline constexpr unsigned kShift = 1;
inline constexpr unsigned kControl = 4;

using CommandFn = std::function<std::string(const std::vector<std::string>& args)>;
using FlowCommandFn = std::function<Flow(const std::vector<std::string>& args)>;
using EventFn = std::function<Flow(const Event&)>;
using TimerId = std::uint64_t;

class Interp;
namespace detail {
struct CommandData;
}

// A Tcl command backed by a C++ function; deleted with the handle (never throws). Moving keeps
// the command; a default handle holds none.
class Command {
 public:
  Command() = default;
  Command(Command&& o) noexcept : interp_(o.interp_), name_(std::move(o.name_)) {
    o.interp_ = nullptr;
  }
  Command& operator=(Command&& o) noexcept;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  ~Command() { reset(); }
  const std::string& name() const { return name_; }
  explicit operator bool() const { return interp_ != nullptr; }
  void reset() noexcept;

 private:
  friend class Interp;
  friend class Binding;
  Command(Interp* interp, std::string name) : interp_(interp), name_(std::move(name)) {}
  Interp* interp_ = nullptr;
  std::string name_;
};

// An event binding on a tag (a window path, a class name or "all"); removed with the handle
// (never throws). Its script is only the command name and `%` fields.
class Binding {
 public:
  Binding() = default;
  Binding(Binding&&) noexcept = default;
  Binding& operator=(Binding&& o) noexcept;
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
  ~Binding() { reset(); }
  void reset() noexcept;
  explicit operator bool() const { return static_cast<bool>(command_); }

 private:
  friend class Interp;
  std::string tag_, sequence_;
  Command command_;
};

// A watch on a file descriptor (POSIX) that runs its function once on the event loop when the
// descriptor becomes readable. It owns the descriptor: the watch closes it when it ends (with
// the handle, or before the function runs). Never throws from its destructor.
class ReadWatch {
 public:
  ReadWatch() = default;
  ReadWatch(ReadWatch&& o) noexcept : state_(std::move(o.state_)) {}
  ReadWatch& operator=(ReadWatch&& o) noexcept;
  ReadWatch(const ReadWatch&) = delete;
  ReadWatch& operator=(const ReadWatch&) = delete;
  ~ReadWatch() { reset(); }
  void reset() noexcept;
  explicit operator bool() const { return static_cast<bool>(state_); }

  struct State;

 private:
  friend class Interp;
  std::shared_ptr<State> state_;
};

class Interp {
 public:
  // Creates the interpreter with Tcl and Tk, removes `send` (which would let any client of the
  // display run commands here) and replaces `exit`. Throws Error with a clear message when
  // there is no display or Tk cannot start.
  Interp();
  // Cancels pending timers, destroys the main window if it still exists, deletes the
  // interpreter. Never throws.
  ~Interp();
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;

  // Runs one command given word by word; returns its result. Throws Error on TCL_ERROR.
  std::string call(const Args& words);
  std::string call(std::initializer_list<Arg> words) { return call(Args(words)); }
  // Same, the result split as a Tcl list.
  std::vector<std::string> call_list(const Args& words);
  // Same, the result read as file paths (tcl_text.h).
  std::vector<std::string> call_path_list(const Args& words);
  std::string call_path(const Args& words);
  // Runs a command and reports whether it succeeded; for cleanup paths. Never throws.
  bool try_call(const Args& words) noexcept;

  // Registers `fn` under a fresh name. The result of `fn` becomes the command's result; an
  // exception becomes TCL_ERROR with its message.
  [[nodiscard]] Command create_command(CommandFn fn, std::string_view prefix = "qcb");
  // Same, with control of the Tcl return code: Flow::stop returns TCL_BREAK.
  [[nodiscard]] Command create_flow_command(FlowCommandFn fn, std::string_view prefix = "qcb");

  // `bind tag sequence` to `fn`. Replaces any earlier script of that tag and sequence.
  [[nodiscard]] Binding bind(const std::string& tag, const std::string& sequence, EventFn fn);

  // One-shot timer; returns its handle. An exception in `fn` becomes a background error.
  TimerId after(int ms, std::function<void()> fn);
  // The same, run once the idle work already pending (the redraws) is done; cancelled the same.
  TimerId after_idle(std::function<void()> fn);
  // Cancels a pending timer; unknown or fired handles are ignored.
  void cancel(TimerId id) noexcept;
  bool timer_pending(TimerId id) const;

  // Runs `fn` once, on the event loop, when `fd` becomes readable (see ReadWatch). An exception
  // in `fn` becomes a background error.
  [[nodiscard]] ReadWatch watch_readable(int fd, std::function<void()> fn);

  // Tcl's `update` and `update idletasks`.
  void update();
  void update_idletasks();
  // Redraws the windows during a long task on the UI thread: handles the pending expose,
  // map and resize events and the idle tasks, and leaves every other event (keys, clicks,
  // timers) queued for the event loop, so nothing starts in the middle of the task.
  void redraw_now();
  // One turn of the event loop (waits for an event when `wait`); false when nothing ran.
  bool do_one_event(bool wait);
  // Runs the event loop until the main window is destroyed.
  void main_loop();
  bool main_window_exists() const;

  // Where background errors go (errors of bindings, timers and callbacks without a Tcl
  // caller). The default writes them to standard error.
  void set_background_error_handler(std::function<void(const std::string&)> handler);
  // The handler set now (empty: the default), for a new one that passes errors on to it.
  const std::function<void(const std::string&)>& background_error_handler() const {
    return bgerror_;
  }

  // `event generate window sequence options...`.
  void generate(const std::string& window, const std::string& sequence, const Args& options = {});

  // Splits a Tcl list into its elements. Throws Error for a malformed list.
  std::vector<std::string> split_list(const std::string& list);

  // A name unique within this interpreter, for widgets, images and variables.
  std::string unique_name(std::string_view prefix);

  // The raw interpreter, for the implementation files of src/gui/tk/ only.
  Tcl_Interp* raw() const { return interp_; }

 private:
  // Keeps the display's X resources from setting options that run scripts.
  void guard_option_database();
  friend class Command;
  friend struct ReadWatch::State;
  struct Timer;
  Command register_command(const std::string& name, std::shared_ptr<detail::CommandData> data);
  void delete_command(const std::string& name) noexcept;
  void run_background_error(const std::string& message) noexcept;
  static void timer_proc(void* client_data);

  Tcl_Interp* interp_ = nullptr;
  std::uint64_t counter_ = 0;
  std::map<TimerId, std::unique_ptr<Timer>> timers_;
  TimerId next_timer_ = 1;
  std::function<void(const std::string&)> bgerror_;
  Command bgerror_command_;
  Command exit_command_;
};

// Numbers read back from Tcl results; throw Error when the text is not a number.
int to_int(const std::string& text);
double to_double(const std::string& text);

}  // namespace tk
