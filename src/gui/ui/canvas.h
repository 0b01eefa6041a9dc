#pragma once
// A Tk canvas as a widget of the set; its items are reached through `ops()`.

#include "gui/tk/canvas.h"
#include "gui/ui/widget.h"

namespace ui {

struct CanvasOptions {
  int width = 200;  // requested interface pixels
  int height = 200;
  Color fg_color{};  // background; empty: the theme's frame colour, "transparent": the parent's
  // Taken by Tab and ringed while it has the keyboard focus (the view the keys act on). The
  // ring lies over the canvas's edges, so that it moves neither its items nor its coordinates.
  bool focusable = false;
};

class Canvas : public Widget {
 public:
  Canvas() = default;
  Canvas(const Widget& parent, const CanvasOptions& options = {});
  tk::Canvas ops() const { return tk::Canvas(interp(), path()); }
  void set_fg_color(const Color& c);

 private:
  struct CanvasCore;
};

}  // namespace ui
