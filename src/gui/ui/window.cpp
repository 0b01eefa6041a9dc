/*
 * Manages the main window and dialogs through Tk's window manager commands. Both kinds share a
 * core that remembers the chosen background, so that a restyle can resolve it again. A dialog
 * creates its Tk window before setting title and size, and its Escape key follows whatever close
 * handler is registered at that moment.
 */
#include "gui/ui/window.h"

#include "gui/ui/appearance.h"

namespace ui {

namespace {

struct WindowCore : Widget::Core {
  using Core::Core;
  Color fg_color;
  void restyle() override {
    interp->call({path, "configure", "-background", resolve_color(fg_color, "window.bg", *this)});
  }
};

}  // namespace

Window::Window(tk::Interp& interp) : Widget(std::make_unique<WindowCore>(interp, ".", "")) {
  // Keeps the core's destructor from destroying ".", which would end the whole application window.
  core_->owned = false;
  ensure_styles(interp);
  core_->restyle();
}

void Window::set_fg_color(const Color& c) {
  // The cast holds because both the main window and dialogs are built on a WindowCore. A
  // default-constructed window has no core and must not get here.
  static_cast<WindowCore&>(*core_).fg_color = c;
  core_->restyle();
}

void Window::set_title(const std::string& title) {
  interp().call({"wm", "title", path(), title});
}
std::string Window::title() const {
  return interp().call({"wm", "title", path()});
}

void Window::set_geometry(int width, int height) {
  interp().call({"wm", "geometry", path(), std::to_string(width) + "x" + std::to_string(height)});
}

void Window::on_close_request(std::function<void()> fn) {
  tk::Command cmd = interp().create_command([fn = std::move(fn)](const std::vector<std::string>&) {
    fn();
    return std::string();
  });
  interp().call({"wm", "protocol", path(), "WM_DELETE_WINDOW", cmd.name()});
  // Stored after the protocol points to the new command, so an earlier handler is replaced only
  // once Tk no longer refers to it.
  core_->commands["close"] = std::move(cmd);
}

Toplevel::Toplevel(const Widget& parent, const ToplevelOptions& o)
    : Window(std::make_unique<WindowCore>(parent.interp(), child_path(parent, "qtop"),
                                          parent.path())) {
  auto& core = static_cast<WindowCore&>(*core_);
  core.fg_color = o.fg_color;
  ensure_styles(interp());
  // Its key bindings would make Tab stop at the window itself, which shows no focus.
  interp().call({"toplevel", path(), "-background", resolve_color(o.fg_color, "window.bg", core),
                 "-takefocus", 0});
  set_title(o.title);
  set_geometry(px(o.width), px(o.height));
  if (o.transient_for) interp().call({"wm", "transient", path(), o.transient_for->path()});
  // Escape closes a secondary window as its close button in the title bar does.
  bind("<Escape>", [&i = interp(), p = path()](const tk::Event&) {
    // Looked up on each key press, so a handler set after construction is honoured. With none set
    // the answer is empty and the window is destroyed directly. The lambda holds the path by
    // value, not the object, which may have moved.
    const std::string close = i.call({"wm", "protocol", p, "WM_DELETE_WINDOW"});
    if (close.empty())
      i.call({"destroy", p});
    else
      i.call({close});
    return tk::Flow::stop;
  });
}

}  // namespace ui
