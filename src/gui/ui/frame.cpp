/*
 * Draws a plain Tk frame whose border is Tk's highlight ring. The options and a default colour
 * role sit in the core; restyle turns them into colours, and a new face colour is stored first and
 * then applied that way. A new size goes straight to Tk.
 */
#include "gui/ui/frame.h"

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"

namespace ui {

struct Frame::FrameCore : Widget::Core {
  FrameCore(tk::Interp& i, std::string p, std::string parent, const FrameOptions& o)
      : Core(i, std::move(p), std::move(parent)),
        opts(o),
        role(detail::frame_role(i, this->parent)) {}
  FrameOptions opts;
  std::string role;
  void restyle() override {
    std::string border = resolve_color(opts.border_color, "frame.border", *this);
    // Both highlight colours are the border's, so the border looks the same with and without the
    // focus.
    interp->call({path, "configure", "-background", resolve_color(opts.fg_color, role, *this),
                  "-highlightthickness", px(opts.border_width), "-highlightbackground", border,
                  "-highlightcolor", border});
  }
};

Frame::Frame(const Widget& parent, const FrameOptions& o)
    : Widget(std::make_unique<FrameCore>(parent.interp(), child_path(parent, "qf"), parent.path(),
                                         o)) {
  ensure_styles(interp());
  interp().call({"frame", path(), "-width", px(o.width), "-height", px(o.height), "-borderwidth", 0,
                 "-takefocus", 0});
  core_->restyle();
}

void Frame::set_fg_color(const Color& c) {
  static_cast<FrameCore&>(*core_).opts.fg_color = c;
  core_->restyle();
}

const Color& Frame::fg_color() const {
  // Returns the colour as it was set, possibly empty or "transparent", not the resolved one. The
  // reference points into the core and lasts no longer than it.
  return static_cast<FrameCore&>(*core_).opts.fg_color;
}

void Frame::set_size(int width, int height) {
  auto& o = static_cast<FrameCore&>(*core_).opts;
  o.width = width;
  o.height = height;
  configure({"-width", px(width), "-height", px(height)});
}

}  // namespace ui
