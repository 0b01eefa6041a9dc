#pragma once
// A frame: a coloured panel with an optional border in an exact colour. Corners are drawn
// square (the corner radius is accepted and ignored).

#include "gui/ui/widget.h"

namespace ui {

struct FrameOptions {
  int width =
      200;  // requested interface pixels, overridden by the children unless propagation is off
  int height = 200;
  Color fg_color{};  // empty: the theme's frame colour; "transparent": the parent's
  int corner_radius = 0;
  int border_width = 0;
  Color border_color{};  // empty: the theme's frame border colour
};

class Frame : public Widget {
 public:
  Frame() = default;
  Frame(const Widget& parent, const FrameOptions& options = {});
  void set_fg_color(const Color& c);
  const Color& fg_color() const;
  void set_size(int width, int height);

 protected:
  struct FrameCore;
  explicit Frame(std::unique_ptr<Core> core) : Widget(std::move(core)) {}
};

}  // namespace ui
