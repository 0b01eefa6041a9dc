/*
 * Puts a ttk combo box inside a frame of fixed pixel size and gives it a ttk style of its own. The
 * outer path names the frame, which is what the parent's layout sees, while the inner path
 * receives the text, value and state calls. A choice from the list and the Return key arrive as Tk
 * events; their handlers look up the current command in the core, run it and then hand the
 * keyboard on. `pick` follows the same sequence for the program, since setting the text raises no
 * event.
 */
#include "gui/ui/combobox.h"

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"

namespace ui {

namespace {

// Makes one tk::Arg of each string, the form in which tk::list is given the entries; no values
// give an empty list.
std::vector<tk::Arg> words(const std::vector<std::string>& v) {
  return std::vector<tk::Arg>(v.begin(), v.end());
}

}  // namespace

struct ComboBox::ComboCore : Widget::Core {
  ComboCore(tk::Interp& i, std::string p, std::string parent, ComboBoxOptions o)
      : Core(i, std::move(p), std::move(parent)), opts(std::move(o)) {}
  ComboBoxOptions opts;
  std::string style;
  std::function<void(const std::string&)> command;
  std::function<void(const std::string&)> return_command;
  std::string focus_after;  // the window that takes the keyboard after a choice

  // Hands the keyboard on after a choice; the window may be gone. Never throws.
  static void pass_focus(tk::Interp& interp, const std::string& window) noexcept {
    // An empty name leaves the keyboard where it is. try_call is used because the command that ran
    // just before may have destroyed the target window.
    if (!window.empty()) interp.try_call({"focus", window});
  }

  void restyle() override {
    std::string field = resolve_color(opts.fg_color, "combobox.fg", *this);
    std::string border = resolve_color(opts.border_color, "combobox.border", *this);
    std::string button = resolve_color(opts.button_color, "combobox.button", *this);
    std::string hover = resolve_color(opts.button_hover_color, "combobox.button_hover", *this);
    std::string text = resolve_color(opts.text_color, "combobox.text", *this);
    std::string text_off = resolve_color(opts.text_color_disabled, "combobox.text_disabled", *this);
    const std::string& ring = theme_color("focus.ring");
    interp->call({outer, "configure", "-background", parent_background()});
    // The selection gets the field's own colours, so text that ttk selects after a choice does not
    // look highlighted. The light and dark edges also match the field, which leaves only the
    // border visible at rest.
    interp->call(
        {"ttk::style", "configure",         style, "-fieldbackground",  field, "-background",
         button,       "-foreground",       text,  "-arrowcolor",       text,  "-bordercolor",
         border,       "-lightcolor",       field, "-darkcolor",        field, "-insertcolor",
         text,         "-selectbackground", field, "-selectforeground", text,  "-arrowsize",
         px(12)});
    // Entries of a style map win over the configured values while the named state holds. The field
    // colour is therefore repeated for readonly and disabled, where the base theme may have a
    // colour of its own.
    interp->call({"ttk::style", "map", style, "-fieldbackground",
                  tk::list({"readonly", field, "disabled", field}), "-foreground",
                  tk::list({"disabled", text_off}), "-background",
                  tk::list({"active", hover, "pressed", hover}), "-arrowcolor",
                  tk::list({"disabled", text_off}), "-selectbackground", tk::list({"focus", field}),
                  "-selectforeground", tk::list({"focus", text}),
                  // The keyboard focus rings the field.
                  "-bordercolor", tk::list({"focus", ring}), "-lightcolor",
                  tk::list({"focus", ring}), "-darkcolor", tk::list({"focus", ring})});
  }
};

ComboBox::ComboCore& ComboBox::core() const {
  return static_cast<ComboCore&>(*core_);
}

ComboBox::ComboBox(const Widget& parent, ComboBoxOptions o)
    : Widget(std::make_unique<ComboCore>(parent.interp(), child_path(parent, "qcw"), parent.path(),
                                         std::move(o))) {
  ensure_styles(interp());
  ComboCore& c = core();
  // A wrapper of fixed pixel size: ttk measures the combo box itself in characters, so it asks
  // for one and takes what the wrapper gives.
  c.path = c.outer + ".combo";
  // ttk takes these colours from a style, not from widget options, so a shared style would
  // recolour other combo boxes too. The ".TCombobox" ending makes the new style inherit the layout
  // and the remaining settings.
  c.style = interp().unique_name("Qcb") + ".TCombobox";
  interp().call({"frame", c.outer, "-width", px(c.opts.width), "-height", px(c.opts.height),
                 "-borderwidth", 0, "-highlightthickness", 0});
  // Without this the frame would shrink to the size its child asks for, which is one character
  // wide.
  interp().call({"pack", "propagate", c.outer, "0"});
  interp().call({"ttk::combobox", c.path, "-style", c.style, "-values",
                 tk::list(words(c.opts.values)), "-font", tk_font(c.opts.font.value_or(Font{})),
                 "-width", 1, "-state", detail::state_name(c.opts.state)});
  interp().call({"pack", c.path, "-fill", "both", "-expand", "1"});
  c.restyle();
  std::string start = c.opts.text;
  // With values "A" and "B" and no text, the field starts with "A"; with neither text nor values
  // it starts empty.
  if (start.empty() && !c.opts.values.empty()) start = c.opts.values.front();
  set(start);
  // The handlers use this member; the copy in the options is moved from and must not be called
  // later.
  c.command = std::move(c.opts.command);
  // The wheel over a combo box scrolls what holds it, never its value: a value changes only
  // by a choice. Without the class's own wheel bindings the event goes on to the "all" ones.
  for (const char* wheel : {"<Button-4>", "<Button-5>", "<MouseWheel>"})
    interp().call({"bind", "TCombobox", wheel, ""});
  ComboCore* cp = &c;
  bind("<<ComboboxSelected>>", [cp](const tk::Event&) {
    // Copied: the command may destroy this combo box.
    auto command = cp->command;
    tk::Interp& ip = *cp->interp;
    const std::string focus_after = cp->focus_after;
    // Read before the command runs, as the widget may not exist afterwards. From the call on, only
    // the local variables are used, not `cp`.
    std::string picked = ip.call({cp->path, "get"});
    if (command) command(picked);
    ComboCore::pass_focus(ip, focus_after);
    return tk::Flow::proceed;
  });
  for (const char* key : {"<Return>", "<KP_Enter>"}) {
    bind(key, [cp](const tk::Event&) {
      // Copied, as above: the command may destroy this combo box.
      auto command = cp->return_command;
      tk::Interp& ip = *cp->interp;
      const std::string focus_after = cp->focus_after;
      if (command) command(ip.call({cp->path, "get"}));
      // The focus moves last, so a window set by set_focus_after_choice wins over a focus the
      // command has set. It also moves when there is no command.
      ComboCore::pass_focus(ip, focus_after);
      return tk::Flow::proceed;
    });
  }
}

void ComboBox::set_focus_after_choice(const std::string& window) {
  core().focus_after = window;
}

std::string ComboBox::get() const {
  return interp().call({path(), "get"});
}

void ComboBox::set(const std::string& text) {
  interp().call({path(), "set", text});
}

void ComboBox::set_values(const std::vector<std::string>& values) {
  core().opts.values = values;
  // Only the list changes. The text in the field stays, even if the new values do not contain it.
  configure({"-values", tk::list(words(values))});
}

std::vector<std::string> ComboBox::values() const {
  return core().opts.values;
}

void ComboBox::set_state(State s) {
  core().opts.state = s;
  configure({"-state", detail::state_name(s)});
}

State ComboBox::state() const {
  return core().opts.state;
}

void ComboBox::set_command(std::function<void(const std::string&)> command) {
  // Nothing has to be told to Tk: the event handler reads this member each time it runs, so an
  // empty function simply switches the command off.
  core().command = std::move(command);
}

void ComboBox::set_return_command(std::function<void(const std::string&)> command) {
  core().return_command = std::move(command);
}

void ComboBox::set_font(const Font& f) {
  core().opts.font = f;
  configure({"-font", tk_font(f)});
}

void ComboBox::pick(const std::string& text) {
  // The other two states both allow a choice. `text` is not compared with the values, so one
  // outside the list is shown and passed on as well.
  if (state() == State::disabled) return;
  set(text);
  auto command = core().command;  // may destroy this combo box
  tk::Interp& ip = interp();
  const std::string focus_after = core().focus_after;
  if (command) command(text);
  ComboCore::pass_focus(ip, focus_after);
}

}  // namespace ui
