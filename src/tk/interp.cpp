#include "tk/interp.h"

#include <tcl.h>
#include <tk.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tk/tcl_text.h"

#ifdef _WIN32
#include "platform/program_dir.h"
#endif

namespace tk {

void init_process(const char* argv0) {
  Tcl_FindExecutable(argv0);
}

Arg::Arg(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  text_.assign(buf, ec == std::errc() ? end : buf);
}

Arg Arg::list(std::vector<Arg> items) {
  Arg a;
  a.items_ = std::move(items);
  a.is_list_ = true;
  return a;
}

Arg Arg::path(std::string p) {
  Arg a(std::move(p));
  a.is_path_ = true;
  return a;
}

int to_int(const std::string& text) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) {
    // Tk sometimes answers with a fraction where a whole number is expected.
    return static_cast<int>(to_double(text));
  }
  return v;
}

double to_double(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (end == s || *end != '\0') throw Error("expected a number but got \"" + text + "\"");
  return v;
}

// --- Commands -------------------------------------------------------------------------------

namespace detail {
struct CommandData {
  CommandFn fn;
  FlowCommandFn flow;
};
}  // namespace detail

namespace {

using detail::CommandData;
using CommandHolder = std::shared_ptr<CommandData>;

// Never lets an exception reach Tcl's C frames. The holder is copied first so that a command
// deleted while it runs (a button that destroys its own window) stays alive until it returns.
int trampoline(ClientData client_data, Tcl_Interp* interp, int objc,
               Tcl_Obj* const objv[]) noexcept {
  try {
    CommandHolder holder = *static_cast<CommandHolder*>(client_data);
    std::vector<std::string> args;
    args.reserve(objc > 1 ? objc - 1 : 0);
    for (int i = 1; i < objc; ++i) args.push_back(text_from_obj(objv[i]));
    if (holder->flow) {
      Flow flow = holder->flow(args);
      Tcl_ResetResult(interp);
      return flow == Flow::stop ? TCL_BREAK : TCL_OK;
    }
    std::string result = holder->fn(args);
    Tcl_SetObjResult(interp, obj_from_text(result));
    return TCL_OK;
  } catch (const std::exception& e) {
    Tcl_SetObjResult(interp, obj_from_text(e.what()));
  } catch (...) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("unknown C++ exception in a callback", -1));
  }
  return TCL_ERROR;
}

void delete_holder(ClientData client_data) noexcept {
  delete static_cast<CommandHolder*>(client_data);
}

int parse_int_field(const std::string& s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() ? v : 0;
}

// The `%` fields of every binding script, in this order.
constexpr const char* kEventFields = " %W %x %y %X %Y %s %D %b %w %h %K";

Event parse_event(const std::vector<std::string>& a) {
  Event e;
  auto field = [&](size_t i) -> const std::string& {
    static const std::string empty;
    return i < a.size() ? a[i] : empty;
  };
  e.widget = field(0);
  e.x = parse_int_field(field(1));
  e.y = parse_int_field(field(2));
  e.x_root = parse_int_field(field(3));
  e.y_root = parse_int_field(field(4));
  e.state = static_cast<unsigned>(parse_int_field(field(5)));
  e.delta = parse_int_field(field(6));
  e.button = parse_int_field(field(7));
  e.width = parse_int_field(field(8));
  e.height = parse_int_field(field(9));
  e.keysym = field(10) == "??" ? std::string() : field(10);
  return e;
}

}  // namespace

Command& Command::operator=(Command&& o) noexcept {
  if (this != &o) {
    reset();
    interp_ = o.interp_;
    name_ = std::move(o.name_);
    o.interp_ = nullptr;
  }
  return *this;
}

void Command::reset() noexcept {
  if (interp_) interp_->delete_command(name_);
  interp_ = nullptr;
  name_.clear();
}

void Interp::delete_command(const std::string& name) noexcept {
  if (interp_) Tcl_DeleteCommand(interp_, name.c_str());
}

Command Interp::create_command(CommandFn fn, std::string_view prefix) {
  auto data = std::make_shared<CommandData>();
  data->fn = std::move(fn);
  return register_command(unique_name(prefix), std::move(data));
}

Command Interp::create_flow_command(FlowCommandFn fn, std::string_view prefix) {
  auto data = std::make_shared<CommandData>();
  data->flow = std::move(fn);
  return register_command(unique_name(prefix), std::move(data));
}

Command Interp::register_command(const std::string& name, std::shared_ptr<CommandData> data) {
  Tcl_CreateObjCommand(interp_, name.c_str(), trampoline, new CommandHolder(std::move(data)),
                       delete_holder);
  return Command(this, name);
}

// --- Bindings -------------------------------------------------------------------------------

Binding& Binding::operator=(Binding&& o) noexcept {
  if (this != &o) {
    reset();
    tag_ = std::move(o.tag_);
    sequence_ = std::move(o.sequence_);
    command_ = std::move(o.command_);
  }
  return *this;
}

void Binding::reset() noexcept {
  if (!command_) return;
  Interp* interp = command_.interp_;
  // Clears the script only while it is still ours: a later binding of the same sequence
  // replaced it and must survive.
  try {
    std::string current = interp->call({"bind", tag_, sequence_});
    if (current.rfind(command_.name() + " ", 0) == 0) {
      interp->try_call({"bind", tag_, sequence_, ""});
    }
  } catch (...) {
    // The window is gone, and its bindings with it.
  }
  command_.reset();
}

Binding Interp::bind(const std::string& tag, const std::string& sequence, EventFn fn) {
  Command cmd = create_flow_command(
      [fn = std::move(fn)](const std::vector<std::string>& args) { return fn(parse_event(args)); },
      "qbind");
  call({"bind", tag, sequence, cmd.name() + kEventFields});
  Binding b;
  b.tag_ = tag;
  b.sequence_ = sequence;
  b.command_ = std::move(cmd);
  return b;
}

// --- Interpreter ----------------------------------------------------------------------------

namespace {

// The option database's names and classes of every option whose value Tk runs as a script,
// `use` (which would embed a toplevel into another client's window) and the variables a widget
// writes (`env(LD_PRELOAD)` would reach every program the editor starts).
constexpr const char* kScriptOptions[] = {
    "command",
    "Command",
    "validateCommand",
    "ValidateCommand",
    "invalidCommand",
    "InvalidCommand",
    "xScrollCommand",
    "yScrollCommand",
    "ScrollCommand",
    "postCommand",
    "PostCommand",
    "tearOffCommand",
    "TearOffCommand",
    "takeFocus",
    "TakeFocus",
    "use",
    "Use",
    "variable",
    "textVariable",
    "listVariable",
    "Variable",
};
// The ttk classes whose built-in `-takefocus` is the ttk library's own procedure.
constexpr const char* kTtkFocusClasses[] = {
    "TButton",  "TCheckbutton", "TRadiobutton", "TEntry",      "TCombobox",
    "TSpinbox", "TScale",       "TNotebook",    "TMenubutton", "Treeview",
};

}  // namespace

// Tk fills its option database from the display's RESOURCE_MANAGER property (or ~/.Xdefaults),
// which any client of the display may set: `*Entry.validateCommand: exec …` with
// `*Entry.validate: key` would run a command whenever the user types. The program gives every
// script it means explicitly, so those options are pinned to their built-in values for every
// widget at the highest priority: the first `option add` loads the resources, and these entries
// outrank them whatever their pattern (Tk ranks by priority, then by order, never by pattern).
void Interp::guard_option_database() {
  for (const char* name : kScriptOptions)
    call({"option", "add", std::string("*") + name, "", "100"});
  for (const char* cls : kTtkFocusClasses)
    call({"option", "add", std::string("*") + cls + ".takeFocus", "ttk::takefocus", "100"});
  // The main window was made before: its one script option back to its built-in value.
  call({".", "configure", "-takefocus", "0"});
}

struct Interp::Timer {
  Interp* owner = nullptr;
  TimerId id = 0;
  std::function<void()> fn;
  Tcl_TimerToken token = nullptr;
};

Interp::Interp() {
  interp_ = Tcl_CreateInterp();
  // Tk derives the application's name and class from argv0. The one option given, an empty
  // -use, keeps Tk from looking the main window's -use up in the display's X resources, where
  // any client could make it embed the window into one of its own.
  Tcl_SetVar(interp_, "argv0", "quorel", TCL_GLOBAL_ONLY);
  Tcl_SetVar(interp_, "argv", "-use {}", TCL_GLOBAL_ONLY);
  Tcl_SetVar(interp_, "argc", "2", TCL_GLOBAL_ONLY);
#ifdef _WIN32
  // The Windows folder of the program carries Tcl's and Tk's scripts in lib/ beside the exe,
  // where Tcl would not look by itself.
  for (const char* name : {"tcl", "tk"}) {
    const auto dir = platform::program_dir() / "lib" / (std::string(name) + "8.6");
    const std::u8string utf8 = dir.generic_u8string();
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec))
      Tcl_SetVar(interp_, (std::string(name) + "_library").c_str(),
                 reinterpret_cast<const char*>(utf8.c_str()), TCL_GLOBAL_ONLY);
  }
#endif
  if (Tcl_Init(interp_) != TCL_OK) {
    std::string msg = text_from_obj(Tcl_GetObjResult(interp_));
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
    throw Error("Tcl could not start: " + msg);
  }
  if (Tk_Init(interp_) != TCL_OK) {
    std::string msg = text_from_obj(Tcl_GetObjResult(interp_));
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
    throw Error("cannot open the display: " + msg);
  }
  // Deleting `send` also withdraws this application from the display's registry of
  // interpreters, so other clients can no longer send it commands.
  try_call({"rename", "send", ""});
  guard_option_database();
  auto exit_data = std::make_shared<CommandData>();
  exit_data->fn = [](const std::vector<std::string>&) -> std::string {
    throw Error("exit is not available: close the window instead");
  };
  exit_command_ = register_command("exit", std::move(exit_data));

  bgerror_command_ = create_command(
      [this](const std::vector<std::string>& args) {
        run_background_error(args.empty() ? std::string("unknown error") : args[0]);
        return std::string();
      },
      "qbgerror");
  call({"interp", "bgerror", "", bgerror_command_.name()});
}

Interp::~Interp() {
  if (!interp_) return;
  for (auto& [id, timer] : timers_) Tcl_DeleteTimerHandler(timer->token);
  timers_.clear();
  if (main_window_exists()) try_call({"destroy", "."});
  bgerror_command_.reset();
  exit_command_.reset();
  Tcl_DeleteInterp(interp_);
  interp_ = nullptr;
}

namespace {

// Keeps the objects of one command alive for the length of the call.
class Words {
 public:
  explicit Words(const Args& words) {
    objs_.reserve(words.size());
    for (const Arg& w : words) {
      Tcl_Obj* o = obj_from_arg(w);
      Tcl_IncrRefCount(o);
      objs_.push_back(o);
    }
  }
  ~Words() {
    for (Tcl_Obj* o : objs_) Tcl_DecrRefCount(o);
  }
  int size() const { return static_cast<int>(objs_.size()); }
  Tcl_Obj* const* data() const { return objs_.data(); }

 private:
  std::vector<Tcl_Obj*> objs_;
};

int eval(Tcl_Interp* interp, const Args& words) {
  if (words.empty()) throw Error("empty command");
  Words objs(words);
  return Tcl_EvalObjv(interp, objs.size(), objs.data(), TCL_EVAL_GLOBAL);
}

}  // namespace

std::string Interp::call(const Args& words) {
  int code = eval(interp_, words);
  std::string result = text_from_obj(Tcl_GetObjResult(interp_));
  if (code == TCL_ERROR) throw Error(result);
  return result;
}

static std::vector<std::string> result_list(Tcl_Interp* interp, bool paths) {
  Tcl_Obj* result = Tcl_GetObjResult(interp);
  Tcl_IncrRefCount(result);
  int n = 0;
  Tcl_Obj** elems = nullptr;
  std::vector<std::string> out;
  int code = Tcl_ListObjGetElements(interp, result, &n, &elems);
  if (code == TCL_OK) {
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
      out.push_back(paths ? path_from_obj(elems[i]) : text_from_obj(elems[i]));
    }
  }
  Tcl_DecrRefCount(result);
  if (code != TCL_OK) throw Error(text_from_obj(Tcl_GetObjResult(interp)));
  return out;
}

std::vector<std::string> Interp::call_list(const Args& words) {
  if (eval(interp_, words) == TCL_ERROR) throw Error(text_from_obj(Tcl_GetObjResult(interp_)));
  return result_list(interp_, false);
}

std::vector<std::string> Interp::call_path_list(const Args& words) {
  if (eval(interp_, words) == TCL_ERROR) throw Error(text_from_obj(Tcl_GetObjResult(interp_)));
  return result_list(interp_, true);
}

std::string Interp::call_path(const Args& words) {
  if (eval(interp_, words) == TCL_ERROR) throw Error(text_from_obj(Tcl_GetObjResult(interp_)));
  return path_from_obj(Tcl_GetObjResult(interp_));
}

bool Interp::try_call(const Args& words) noexcept {
  try {
    return interp_ && eval(interp_, words) != TCL_ERROR;
  } catch (...) {
    return false;
  }
}

struct ReadWatch::State {
  Interp* owner = nullptr;
  Tcl_Channel channel = nullptr;
  std::function<void()> fn;

  // Unhooks and closes the channel, which closes the descriptor.
  void close() noexcept {
    if (!channel) return;
    Tcl_DeleteChannelHandler(channel, &State::ready, this);
    Tcl_UnregisterChannel(nullptr, channel);
    channel = nullptr;
  }
  static void ready(void* client_data, int) {
    auto* self = static_cast<State*>(client_data);
    // Once: the descriptor stays readable until drained, and nobody drains it.
    std::function<void()> fn = std::move(self->fn);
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
  timer->token = Tcl_CreateTimerHandler(ms < 0 ? 0 : ms, &Interp::timer_proc, timer.get());
  TimerId id = timer->id;
  timers_.emplace(id, std::move(timer));
  return id;
}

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
  Tcl_DeleteTimerHandler(it->second->token);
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

void Interp::redraw_now() {
  ClientData previous_arg = nullptr;
  Tk_RestrictProc* previous = Tk_RestrictEvents(drawing_events_only, nullptr, &previous_arg);
  // Deferred events stay queued: the loop ends once no drawing event is left.
  for (int i = 0; i < 1000 && Tcl_DoOneEvent(TCL_WINDOW_EVENTS | TCL_DONT_WAIT); ++i) {
  }
  ClientData ours = nullptr;
  Tk_RestrictEvents(previous, previous_arg, &ours);
  update_idletasks();
}

bool Interp::do_one_event(bool wait) {
  return Tcl_DoOneEvent(wait ? TCL_ALL_EVENTS : (TCL_ALL_EVENTS | TCL_DONT_WAIT)) != 0;
}

void Interp::main_loop() {
  while (main_window_exists()) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

bool Interp::main_window_exists() const {
  if (!interp_ || Tcl_InterpDeleted(interp_)) return false;
  return Tk_GetNumMainWindows() > 0 && Tk_MainWindow(interp_) != nullptr;
}

void Interp::set_background_error_handler(std::function<void(const std::string&)> handler) {
  bgerror_ = std::move(handler);
}

void Interp::run_background_error(const std::string& message) noexcept {
  try {
    if (bgerror_) {
      bgerror_(message);
      return;
    }
  } catch (...) {
  }
  std::fprintf(stderr, "quorel: background error: %s\n", message.c_str());
}

void Interp::generate(const std::string& window, const std::string& sequence, const Args& options) {
  Args words{"event", "generate", window, sequence};
  words.insert(words.end(), options.begin(), options.end());
  call(words);
}

std::vector<std::string> Interp::split_list(const std::string& list) {
  Tcl_Obj* obj = obj_from_text(list);
  Tcl_IncrRefCount(obj);
  int n = 0;
  Tcl_Obj** elems = nullptr;
  std::vector<std::string> out;
  int code = Tcl_ListObjGetElements(interp_, obj, &n, &elems);
  if (code == TCL_OK) {
    for (int i = 0; i < n; ++i) out.push_back(text_from_obj(elems[i]));
  }
  Tcl_DecrRefCount(obj);
  if (code != TCL_OK) throw Error(text_from_obj(Tcl_GetObjResult(interp_)));
  return out;
}

std::string Interp::unique_name(std::string_view prefix) {
  return std::string(prefix) + std::to_string(++counter_);
}

}  // namespace tk
