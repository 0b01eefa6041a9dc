// Tcl commands backed by C++ functions, and the event bindings made of them.
#include <tcl.h>

#include <charconv>

#include "gui/tk/interp.h"
#include "gui/tk/interp_parts.h"
#include "gui/tk/tcl_text.h"

namespace tk {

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

}  // namespace tk
