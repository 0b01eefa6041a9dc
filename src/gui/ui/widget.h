#pragma once
// The base of our themed widget set: a Tk widget owned by a C++ object.
//
// Ownership: a widget object owns its Tk widget and destroys it (with its Tk children) on
// destruction; the commands and bindings it registered die with it. Destroying never throws,
// and a Tk widget already gone (a dialog closed by the window manager, a parent destroyed
// first) is no error. Widgets move (the Tk widget stays); a default-constructed widget holds
// nothing until one is moved into it. Callbacks may destroy their own widget.
//
// Colours are "#RRGGBB", Tk colour names, "transparent" (the parent's background) or empty
// (the colour theme's default for the current appearance mode). They are applied exactly.
// Sizes given to the widget set are interface pixels, font sizes too (negative Tk sizes): the
// pixels of a 96-dpi screen. The widget set turns them into the screen's pixels by the
// interface's scale (`set_scale`), so that a layout keeps its proportions at any resolution.
// What Tk measures and reports back (`width()`, `text_width`, event coordinates) is in the
// screen's pixels.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/tk/interp.h"

namespace ui {

using Color = std::string;

struct Font {
  std::string family = "Arial";
  int size = 13;  // interface pixels
  bool bold = false;
  bool italic = false;
  // `size` is in the screen's pixels already: a text matching a canvas drawing, whose scale
  // includes the interface's.
  bool screen_pixels = false;
};

// The screen's pixels per interface pixel: 1 at 96 dpi, 1.5 at 144 dpi. Set once at start-up,
// before the first widget; at least 1.
void set_scale(double scale);
double scale();
// `n` interface pixels in the screen's pixels, rounded to the nearest (at least 1 for n >= 1).
int px(double n);
// The scale for a screen of `dpi` dots per inch: dpi / 96 to the nearest quarter, the steps
// Windows offers (100 %, 125 %, 150 %...), so that a screen that reports a few dots more or
// less than 96 (an X server computing them from its size) keeps the layout as it is; never
// below 1, at most 4.
double scale_for_dpi(double dpi);

enum class State { normal, disabled, readonly };

// Tk's font description for `f`.
tk::Arg tk_font(const Font& f);
// Width in the screen's pixels of `text` drawn in `f`.
int text_width(tk::Interp& interp, const Font& f, const std::string& text);

class Widget {
 public:
  Widget() = default;
  Widget(Widget&&) noexcept = default;
  Widget& operator=(Widget&&) noexcept = default;
  virtual ~Widget() = default;

  explicit operator bool() const { return core_ != nullptr; }
  tk::Interp& interp() const { return *core_->interp; }
  // The Tk widget itself (the parent path for children).
  const std::string& path() const { return core_->path; }
  // The window that geometry managers place (a wrapper around some widgets).
  const std::string& geometry_path() const { return core_->outer; }
  bool exists() const;
  // Destroys the Tk widget now; the object then holds nothing.
  void destroy();

  // Geometry, with Tk's options: e.g. pack({"-fill", "x", "-pady", tk::list({20, 0})}). The
  // paddings of pack and grid and grid's -minsize and -pad are interface pixels; place takes
  // the screen's pixels, since what it places goes where something measured is.
  void pack(const tk::Args& options = {});
  void grid(const tk::Args& options = {});
  void place(const tk::Args& options = {});
  void pack_forget();
  void grid_remove();
  void grid_forget();
  void place_forget();
  std::string manager() const;  // "pack", "grid", "place" or empty
  void grid_columnconfigure(int column, const tk::Args& options);
  void grid_rowconfigure(int row, const tk::Args& options);
  void grid_propagate(bool on);
  void pack_propagate(bool on);
  void lift();

  // Binds `sequence` on this widget; replaces an earlier binding of the same sequence.
  void bind(const std::string& sequence, tk::EventFn fn);
  void focus(bool force = false);
  // Sets the pointer shape; false (and no change) when Tk refuses the cursor name.
  bool set_cursor(const std::string& cursor);

  int width() const;  // on screen (1 before the first layout)
  int height() const;
  int req_width() const;
  int req_height() const;
  bool viewable() const;
  // The colour children with a "transparent" colour take.
  std::string background() const;

  // Raw access for what the widget set does not cover: `path configure options...`.
  void configure(const tk::Args& options);
  std::string cget(const std::string& option) const;

  // Internal state shared with the callbacks, stable across moves.
  struct Core {
    Core(tk::Interp& interp, std::string path, std::string parent);
    virtual ~Core();
    // Re-applies theme colours after an appearance mode change.
    virtual void restyle() {}
    std::string parent_background() const;

    tk::Interp* interp;
    std::string path;
    std::string outer;
    std::string parent;
    std::map<std::string, tk::Command> commands;  // by purpose ("command", "close"...)
    std::map<std::string, tk::Binding> bindings;
    std::uint64_t order = 0;  // creation order: parents restyle before their children
    bool owned = true;        // false for the main window, which the interpreter owns
  };

 protected:
  explicit Widget(std::unique_ptr<Core> core) : core_(std::move(core)) {}
  // A fresh child path under `parent`.
  static std::string child_path(const Widget& parent, const char* prefix);
  std::unique_ptr<Core> core_;
};

// Resolves a colour option: empty → the theme default, "transparent" → the parent's background.
std::string resolve_color(const Color& c, const std::string& theme_role, const Widget::Core& core);

}  // namespace ui
