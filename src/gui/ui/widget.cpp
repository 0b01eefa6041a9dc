/*
 * Turns calls on widget objects into Tcl commands and converts interface pixels to screen pixels
 * on the way. Each widget holds a core with two window paths: content operations such as bind,
 * focus and configure use the inner path, while placing, measuring and destroying use the outer
 * one, and for a plain widget the two are equal. One global scale feeds the pixel conversion, so a
 * change to it does not reach sizes already handed to Tk. The core's destructor removes the Tk
 * widget and releases its callbacks.
 */
#include "gui/ui/widget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"

namespace ui {

namespace {
double g_scale = 1.0;
}  // namespace

void set_scale(double s) {
  // A value outside 1 to 8 is replaced by 1, not moved to the nearest limit: both 0.5 and 9 give
  // 1. NaN fails the comparisons and gives 1 too.
  g_scale = s >= 1.0 && s <= 8.0 ? s : 1.0;
}

double scale() {
  return g_scale;
}

double scale_for_dpi(double dpi) {
  if (!std::isfinite(dpi)) return 1.0;
  // Multiplying by 4 before rounding gives quarter steps: 120 dpi is 1.25, kept as 5 / 4; 100 dpi
  // is about 1.04, which rounds to 4 / 4 = 1; 72 dpi gives 0.75 and is raised to 1.
  return std::clamp(std::round(dpi / 96.0 * 4.0) / 4.0, 1.0, 4.0);
}

int px(double n) {
  // Halves round away from zero, so at scale 1.5 a distance of 5 becomes 7.5 and then 8, and -5
  // becomes -8.
  const double scaled = std::round(n * g_scale);
  if (n >= 1 && scaled < 1) return 1;
  return static_cast<int>(scaled);
}

namespace {

// A distance in interface pixels (a whole or decimal number) in the screen's pixels; anything
// else (a distance with a unit, "5p") as it is.
tk::Arg scaled_distance(const tk::Arg& a) {
  // Tk takes a pair of paddings as a list, so each item is scaled by itself: {20 0} at scale 1.5
  // becomes {30 0}.
  if (a.is_list()) {
    std::vector<tk::Arg> items;
    for (const tk::Arg& item : a.items()) items.push_back(scaled_distance(item));
    return tk::list(std::move(items));
  }
  const std::string& t = a.text();
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The number must use up the whole text. For "5p" the parse stops at the "p", so the value goes
  // to Tk unscaled with its unit.
  if (t.empty() || end != t.c_str() + t.size() || !std::isfinite(v)) return a;
  return tk::Arg(px(v));
}

// `options` with the values of the distance options among `names` scaled.
tk::Args scaled_options(const tk::Args& options, std::initializer_list<const char*> names) {
  tk::Args out = options;
  // Options come as name and value pairs. Stepping by two keeps a value from being taken for an
  // option name, and a last name without a value is left as it is.
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    for (const char* name : names) {
      if (!out[i].is_list() && out[i].text() == name) {
        out[i + 1] = scaled_distance(out[i + 1]);
        break;
      }
    }
  }
  return out;
}

tk::Args scaled_padding(const tk::Args& options) {
  return scaled_options(options, {"-padx", "-pady", "-ipadx", "-ipady"});
}

}  // namespace

tk::Arg tk_font(const Font& f) {
  // Tk reads a negative font size as pixels and a positive one as points, hence the minus sign
  // below. Taking the absolute value first lets the caller give either sign: 13 at scale 1.5 is
  // 19.5, rounded to 20 and passed as -20.
  const int size = f.screen_pixels ? std::abs(f.size) : px(std::abs(f.size));
  std::vector<tk::Arg> words{f.family, -size};
  words.emplace_back(f.bold ? "bold" : "normal");
  words.emplace_back(f.italic ? "italic" : "roman");
  return tk::list(std::move(words));
}

int text_width(tk::Interp& interp, const Font& f, const std::string& text) {
  return std::stoi(interp.call({"font", "measure", tk_font(f), text}));
}

// Members are initialised in the order the struct declares them, path before outer, so the name is
// copied before it is moved. A derived core is not yet built while this body runs, so a restyle
// called from here would reach the empty base version.
Widget::Core::Core(tk::Interp& i, std::string p, std::string par)
    : interp(&i), path(p), outer(std::move(p)), parent(std::move(par)) {
  detail::register_core(this);
}

Widget::Core::~Core() {
  detail::unregister_core(this);
  // The Tk widget goes first, so that none of its callbacks can run once they are deleted.
  if (owned && interp->main_window_exists()) interp->try_call({"destroy", outer});
  bindings.clear();
  commands.clear();
}

// Asks the parent for its colour at the time of the call, so a transparent widget has to be
// restyled after its parent to pick up a new colour. An empty parent path, as the main window has,
// gives the theme's window colour.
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

std::string resolve_color(const Color& c, const std::string& theme_role, const Widget::Core& core) {
  if (c.empty()) return theme_color(theme_role);
  if (c == "transparent") return core.parent_background();
  return c;
}

std::string Widget::child_path(const Widget& parent, const char* prefix) {
  std::string name = parent.interp().unique_name(prefix);
  // The main window's path is already a dot, so joining with another would give "..name", which is
  // no valid Tk path.
  return parent.path() == "." ? "." + name : parent.path() + "." + name;
}

bool Widget::exists() const {
  // The checks run from left to right: an object without a core, or an interpreter whose main
  // window is gone, answers false before Tk is asked.
  return core_ && core_->interp->main_window_exists() &&
         core_->interp->call({"winfo", "exists", core_->path}) == "1";
}

void Widget::destroy() {
  // The pointer is already null while the core's destructor runs. Afterwards the object tests
  // false, and methods that use the core must not be called on it.
  core_.reset();
}

void Widget::pack(const tk::Args& given) {
  const tk::Args options = scaled_padding(given);
  tk::Args w{"pack", core_->outer};
  w.insert(w.end(), options.begin(), options.end());
  interp().call(w);
}

void Widget::grid(const tk::Args& given) {
  const tk::Args options = scaled_padding(given);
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

void Widget::grid_columnconfigure(int column, const tk::Args& given) {
  const tk::Args options = scaled_options(given, {"-minsize", "-pad"});
  // Columns belong to the container, so this names the inner path, where children are created, and
  // not the outer window that grid() places.
  tk::Args w{"grid", "columnconfigure", core_->path, column};
  w.insert(w.end(), options.begin(), options.end());
  interp().call(w);
}

void Widget::grid_rowconfigure(int row, const tk::Args& given) {
  const tk::Args options = scaled_options(given, {"-minsize", "-pad"});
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
  // The handle stays in the core, so the binding lives as long as the widget. The right side is
  // evaluated first: if binding throws, the map is unchanged.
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
  return interp().try_call({core_->path, "configure", "-cursor", cursor});
}

int Widget::width() const {
  // Measures the outer window, so a wrapped widget counts everything in its frame, such as a
  // scroll bar.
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
  // Asking for the type of an unknown image fails, which is the sign to create it. The name is
  // constant but the image belongs to one interpreter, so the check is made on each call.
  if (!interp.try_call({"image", "type", name})) {
    interp.call({"image", "create", "photo", name, "-width", 1, "-height", 1});
  }
  return name;
}

int default_wraplength(tk::Interp& interp) {
  const int screen = tk::to_int(interp.call({"winfo", "screenwidth", "."}));
  // Half the screen's width in screen pixels, but at least 200: a width of 1920 gives 960, and 300
  // gives 200.
  return std::max(200, screen / 2);
}

tk::Command void_command(tk::Interp& interp, std::function<void()> fn) {
  // An empty function is accepted and makes a command that does nothing. The empty string is the
  // command's result in Tcl.
  return interp.create_command([fn = std::move(fn)](const std::vector<std::string>&) {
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

// Picks the colour role by nesting. A frame directly in a top-level window gets "frame.fg"; one
// inside another widget gets "frame.top_fg". With a dialog ".a", the parent ".a" is its own
// top-level and gives the first, while ".a.b" gives the second.
std::string frame_role(tk::Interp& interp, const std::string& parent_path) {
  if (parent_path == ".") return "frame.fg";
  std::string top = interp.call({"winfo", "toplevel", parent_path});
  return top == parent_path ? "frame.fg" : "frame.top_fg";
}

}  // namespace ui::detail
