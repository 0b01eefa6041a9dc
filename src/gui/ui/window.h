#pragma once
// Top-level windows: the main window "." and windows of our own (dialogs).

#include <functional>
#include <string>

#include "gui/ui/widget.h"

namespace ui {

// The main window "." as a parent. It is not destroyed by this object: the interpreter owns it.
class Window : public Widget {
 public:
  Window() = default;
  explicit Window(tk::Interp& interp);
  // Background colour; empty gives the theme's window colour.
  void set_fg_color(const Color& c);
  void set_title(const std::string& title);
  std::string title() const;
  // Requests a size in pixels.
  void set_geometry(int width, int height);
  // The window manager's close request runs `fn` instead of destroying the window.
  void on_close_request(std::function<void()> fn);

 protected:
  using Widget::Widget;
};

struct ToplevelOptions {
  std::string title{};
  int width = 200;  // interface pixels
  int height = 200;
  Color fg_color{};                       // empty: the theme's window colour
  const Widget* transient_for = nullptr;  // stays above this window when given
};

// A window of our own, destroyed with the object. The window manager's close button destroys
// the Tk window (the object then reports !exists()) unless on_close_request says otherwise.
class Toplevel : public Window {
 public:
  Toplevel() = default;
  Toplevel(const Widget& parent, const ToplevelOptions& options);
};

}  // namespace ui
