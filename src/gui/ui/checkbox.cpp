/*
 * Wraps Tk's checkbutton and keeps the ticked state in a Tcl variable that belongs to this box
 * alone. The program's calls and the user's clicks both change that variable, and reads go to it
 * as well; the `checked` option only gives its first value. Each change must be followed by a
 * refresh of the box colour: select and deselect do this themselves, a click does it through the
 * wrapper that set_command installs.
 */
#include "gui/ui/checkbox.h"

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"

namespace ui {

struct CheckBox::CheckCore : Widget::Core {
  CheckCore(tk::Interp& i, std::string p, std::string parent, CheckBoxOptions o)
      : Core(i, std::move(p), std::move(parent)), opts(std::move(o)) {}
  CheckBoxOptions opts;
  std::string variable;

  void restyle() override {
    // The highlight border takes the same background while the box lacks the keyboard, so the ring
    // is seen only with the focus. Hovering changes the background alone, as the active text
    // colour equals the normal one.
    std::string bg = resolve_color(opts.background, "frame.top_fg", *this);
    std::string text = resolve_color(opts.text_color, "checkbox.text", *this);
    interp->call(
        {path, "configure", "-background", bg, "-activebackground",
         resolve_color(opts.hover_color, "checkbox.hover", *this), "-foreground", text,
         "-activeforeground", text, "-disabledforeground",
         disabled_text_on(*interp, bg,
                          resolve_color(opts.text_color_disabled, "checkbox.text_disabled", *this)),
         "-selectcolor", box_color(), "-highlightbackground", bg, "-highlightcolor",
         theme_color("focus.ring")});
  }

  // Tk fills the box with the select colour in both states and only adds the tick: an
  // unticked box gets the colour of an empty field, so that it looks empty.
  std::string box_color() {
    // `set` with only a name reads the variable and fails if there is none, so the variable has to
    // exist before the first restyle.
    const bool ticked = interp->call({"set", variable}) == "1";
    return ticked ? resolve_color(opts.fg_color, "checkbox.fg", *this) : theme_color("entry.fg");
  }
  void show_tick() { interp->call({path, "configure", "-selectcolor", box_color()}); }
};

CheckBox::CheckCore& CheckBox::core() const {
  return static_cast<CheckCore&>(*core_);
}

CheckBox::CheckBox(const Widget& parent, CheckBoxOptions o)
    : Widget(std::make_unique<CheckCore>(parent.interp(), child_path(parent, "qk"), parent.path(),
                                         std::move(o))) {
  ensure_styles(interp());
  CheckCore& c = core();
  // A variable of our own, set before the widget exists: Tk does not create it.
  c.variable = "::" + interp().unique_name("quorel_check");
  interp().call({"set", c.variable, c.opts.checked ? "1" : "0"});
  interp().call({"checkbutton",
                 path(),
                 "-text",
                 c.opts.text,
                 "-font",
                 tk_font(c.opts.font.value_or(Font{})),
                 "-variable",
                 c.variable,
                 "-onvalue",
                 "1",
                 "-offvalue",
                 "0",
                 "-relief",
                 "flat",
                 "-overrelief",
                 "flat",
                 "-borderwidth",
                 0,
                 "-highlightthickness",
                 px(detail::kFocusRing),
                 "-anchor",
                 "w",
                 "-wraplength",
                 detail::default_wraplength(interp()),
                 "-state",
                 c.opts.state == State::disabled ? "disabled" : "normal"});
  c.restyle();
  // Called even when no command was given, because the wrapper it installs is also what recolours
  // the box after a click.
  set_command(std::move(c.opts.command));
}

bool CheckBox::get() const {
  return interp().call({"set", core().variable}) == "1";
}
void CheckBox::select() {
  // Writing the variable moves the tick but does not run -command, so the colour has to be
  // refreshed here.
  interp().call({"set", core().variable, "1"});
  core().show_tick();
}
void CheckBox::deselect() {
  interp().call({"set", core().variable, "0"});
  core().show_tick();
}

void CheckBox::set_text(const std::string& text) {
  configure({"-text", text});
}
std::string CheckBox::text() const {
  return cget("-text");
}

void CheckBox::set_state(State s) {
  // The stored state is reduced to two values, so `state` never returns readonly, even right after
  // it was passed in.
  core().opts.state = s == State::disabled ? State::disabled : State::normal;
  configure({"-state", detail::state_name(core().opts.state)});
}

State CheckBox::state() const {
  return core().opts.state;
}

void CheckBox::set_command(std::function<void()> command) {
  CheckCore* c = &core();
  // The box shows the user's toggle before the command runs (which may destroy it).
  auto shown = [c, command = std::move(command)] {
    c->show_tick();
    if (command) command();
  };
  tk::Command cmd = detail::void_command(interp(), std::move(shown));
  // The widget is pointed at the new command before the old handle is replaced, so that it does
  // not name a command already given up.
  configure({"-command", cmd.name()});
  core_->commands["command"] = std::move(cmd);
}

void CheckBox::toggle() {
  // Tk flips the variable and runs -command, which also refreshes the colour; on a disabled
  // checkbutton it does nothing.
  interp().call({path(), "invoke"});
}

}  // namespace ui
