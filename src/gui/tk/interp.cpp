// The interpreter's life (start-up, the guards on what the display may set, the end), the calls
// into Tcl and the background errors. Commands and bindings: interp_commands.cpp; timers, file
// watches and the event loop: interp_events.cpp.
#include "gui/tk/interp.h"

#include <tcl.h>
#include <tk.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "gui/tk/interp_parts.h"
#include "gui/tk/tcl_text.h"

#ifdef _WIN32
#include "platform/program_dir.h"
#endif

namespace tk {

using detail::CommandData;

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
  for (auto& [id, timer] : timers_) {
    if (timer->token) {
      Tcl_DeleteTimerHandler(timer->token);
    } else {
      Tcl_CancelIdleCall(&Interp::timer_proc, timer.get());
    }
  }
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
