/*
 * Forms the common base of the widgets: a core owns the Tk window, its bindings and its commands,
 * and the Widget methods turn calls into Tcl commands on it. The core has two paths: geometry
 * managers, stacking and size queries use outer, while options, focus, bindings and the layout of
 * children use path. Both start out equal. The helpers at the end supply shared pieces such as a
 * blank image, callbacks and state names.
 */
#include "ui/widget.h"

#include <algorithm>

#include "ui/appearance.h"
#include "ui/detail.h"

namespace ui {

tk::Arg tk_font(const Font& f) {
  // Tk reads a negative font size as pixels and a positive one as points, so sizes 12 and -12 both
  // become -12 here, meaning 12 pixels.
  std::vector<tk::Arg> words{f.family, -std::abs(f.size)};
  words.emplace_back(f.bold ? "bold" : "normal");
  words.emplace_back(f.italic ? "italic" : "roman");
  return tk::list(std::move(words));
}

// Measures with the same description that tk_font() gives to widgets, so the result in pixels
// matches what Tk draws.
int text_width(tk::Interp& interp, const Font& f, const std::string& text) {
  return std::stoi(interp.call({"font", "measure", tk_font(f), text}));
}

Widget::Core::Core(tk::Interp& i, std::string p, std::string par)
    : interp(&i), path(p), outer(std::move(p)), parent(std::move(par)) {
  detail::register_core(this);
}

Widget::Core::~Core() {
  // The core leaves the registry before anything is torn down, so a lookup there can't reach a
  // half-destroyed object.
  detail::unregister_core(this);
  // The Tk widget goes first, so that none of its callbacks can run once they are deleted.
  if (owned && interp->main_window_exists()) interp->try_call({"destroy", outer});
  bindings.clear();
  commands.clear();
}

// Gives the colour that makes a widget look transparent: the parent's own background, or the
// window colour when there is no parent or it rejects the option.
std::string Widget::Core::parent_background() const {
  if (!parent.empty()) {
    try {
      return interp->call({parent, "cget", "-background"});
    } catch (const tk::Error&) {
      // A ttk parent has no background option: fall through to the window colour.
    }
  }
  return theme_color("window.bg");
}

// An empty colour means the theme's colour for the role, "transparent" means the parent's
// background, and anything else passes through unchanged.
std::string resolve_color(const Color& c, const std::string& theme_role, const Widget::Core& core) {
  if (c.empty()) return theme_color(theme_role);
  if (c == "transparent") return core.parent_background();
  return c;
}

std::string Widget::child_path(const Widget& parent, const char* prefix) {
  std::string name = parent.interp().unique_name(prefix);
  // The root's path is already a dot, so a name "qc1" becomes ".qc1" under it but ".a.qc1" under
  // ".a"; joining blindly would give "..qc1".
  return parent.path() == "." ? "." + name : parent.path() + "." + name;
}

bool Widget::exists() const {
  // The order matters: the core may be gone after destroy(), and Tk is asked about the path only
  // while the main window exists.
  return core_ && core_->interp->main_window_exists() &&
         core_->interp->call({"winfo", "exists", core_->path}) == "1";
}

void Widget::destroy() {
  // Dropping the core runs its destructor, which does the Tk work. Afterwards core_ is null, so
  // exists() answers false but methods that reach through core_ must not be called.
  core_.reset();
}

void Widget::pack(const tk::Args& options) {
  tk::Args w{"pack", core_->outer};
  w.insert(w.end(), options.begin(), options.end());
  interp().call(w);
}

void Widget::grid(const tk::Args& options) {
  tk::Args w{"grid", core_->outer};
  w.insert(w.end(), options.begin(), options.end());
  interp().call(w);
}

void Widget::place(const tk::Args& options) {
  tk::Args w{"place", core_->outer};
  w.insert(w.end(), options.begin(), options.end());
  interp().call(w);
}

void Widget::pack_forget() {
  interp().call({"pack", "forget", core_->outer});
}
void Widget::grid_remove() {
  interp().call({"grid", "remove", core_->outer});
}
void Widget::grid_forget() {
  interp().call({"grid", "forget", core_->outer});
}
void Widget::place_forget() {
  interp().call({"place", "forget", core_->outer});
}

std::string Widget::manager() const {
  return interp().call({"winfo", "manager", core_->outer});
}

void Widget::grid_columnconfigure(int column, const tk::Args& options) {
  tk::Args w{"grid", "columnconfigure", core_->path, column};
  w.insert(w.end(), options.begin(), options.end());
  interp().call(w);
}

void Widget::grid_rowconfigure(int row, const tk::Args& options) {
  tk::Args w{"grid", "rowconfigure", core_->path, row};
  w.insert(w.end(), options.begin(), options.end());
  interp().call(w);
}

void Widget::grid_propagate(bool on) {
  interp().call({"grid", "propagate", core_->path, on ? "1" : "0"});
}

void Widget::pack_propagate(bool on) {
  interp().call({"pack", "propagate", core_->path, on ? "1" : "0"});
}

void Widget::lift() {
  interp().call({"raise", core_->outer});
}

void Widget::bind(const std::string& sequence, tk::EventFn fn) {
  // The core keeps what bind() returns under its sequence, so binding the same sequence again
  // replaces the earlier entry.
  core_->bindings[sequence] = interp().bind(core_->path, sequence, std::move(fn));
}

void Widget::focus(bool force) {
  if (force) {
    interp().call({"focus", "-force", core_->path});
  } else {
    interp().call({"focus", core_->path});
  }
}

bool Widget::set_cursor(const std::string& cursor) {
  // A cursor name that Tk rejects gives false instead of an exception.
  return interp().try_call({core_->path, "configure", "-cursor", cursor});
}

int Widget::width() const {
  return tk::to_int(interp().call({"winfo", "width", core_->outer}));
}
int Widget::height() const {
  return tk::to_int(interp().call({"winfo", "height", core_->outer}));
}
int Widget::req_width() const {
  return tk::to_int(interp().call({"winfo", "reqwidth", core_->outer}));
}
int Widget::req_height() const {
  return tk::to_int(interp().call({"winfo", "reqheight", core_->outer}));
}
bool Widget::viewable() const {
  return interp().call({"winfo", "viewable", core_->outer}) == "1";
}

std::string Widget::background() const {
  return interp().call({core_->path, "cget", "-background"});
}

void Widget::configure(const tk::Args& options) {
  tk::Args w{core_->path, "configure"};
  w.insert(w.end(), options.begin(), options.end());
  interp().call(w);
}

std::string Widget::cget(const std::string& option) const {
  return interp().call({core_->path, "cget", option});
}

}  // namespace ui

namespace ui::detail {

const std::string& blank_image(tk::Interp& interp) {
  static const std::string name = "::quorel_blank";
  // Tk reports an error for the type of an unknown image, so the 1 by 1 photo is created only when
  // this interpreter lacks it.
  if (!interp.try_call({"image", "type", name})) {
    interp.call({"image", "create", "photo", name, "-width", 1, "-height", 1});
  }
  return name;
}

int default_wraplength(tk::Interp& interp) {
  const int screen = tk::to_int(interp.call({"winfo", "screenwidth", "."}));
  // Half the screen, but at least 200 pixels: a 1920 pixel screen gives 960, a 300 pixel one gives
  // 200.
  return std::max(200, screen / 2);
}

tk::Command void_command(tk::Interp& interp, std::function<void()> fn) {
  return interp.create_command([fn = std::move(fn)](const std::vector<std::string>&) {
    // An empty function is allowed and makes a command that does nothing; calling it unchecked
    // would throw.
    if (fn) fn();
    return std::string();
  });
}

const char* state_name(State s) {
  switch (s) {
    case State::disabled:
      return "disabled";
    case State::readonly:
      return "readonly";
    case State::normal:
      break;
  }
  return "normal";
}

// A frame placed straight in a window, whether the root or another toplevel, gets the base role.
// One nested in any other widget gets the top role, so that it stands out from its surroundings.
std::string frame_role(tk::Interp& interp, const std::string& parent_path) {
  if (parent_path == ".") return "frame.fg";
  std::string top = interp.call({"winfo", "toplevel", parent_path});
  return top == parent_path ? "frame.fg" : "frame.top_fg";
}

}  // namespace ui::detail
