#pragma once
// A frame whose content scrolls vertically, with its scroll bar on the right. Children are
// created with the ScrollableFrame as their parent and land in the scrolled content; the
// content is as wide as the visible area. The mouse wheel over the content scrolls it (when
// there is more content than room).
// With `horizontal`, a second bar below lets a content wider than the visible area be scrolled
// sideways (also Shift+wheel): the content is then as wide as the visible area or as it asks,
// whichever is wider.

#include "gui/ui/widget.h"

namespace ui {

struct ScrollableFrameOptions {
  int width = 200;  // requested size of the visible area
  int height = 200;
  Color fg_color{};  // empty: the theme's frame colour; "transparent": the parent's
  Color scrollbar_button_color{};
  Color scrollbar_button_hover_color{};
  int corner_radius = 0;
  int border_width = 0;
  Color border_color{};
  bool horizontal = false;  // also scroll sideways, with a bar below the content
};

class ScrollableFrame : public Widget {
 public:
  ScrollableFrame() = default;
  ScrollableFrame(const Widget& parent, const ScrollableFrameOptions& options = {});
  // The visible fractions of the content.
  std::pair<double, double> yview() const;
  void yview_moveto(double fraction);
  // The same sideways; without `horizontal` the view is always the whole width.
  std::pair<double, double> xview() const;
  void xview_moveto(double fraction);
  // The canvas that scrolls the content.
  std::string canvas_path() const;

 private:
  struct ScrollCore;
  ScrollCore& core() const;
};

}  // namespace ui
