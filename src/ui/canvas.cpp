/*
 * Creates a Tk canvas as a child of the given widget and keeps its background in step with the
 * theme. The core holds the options, and restyle() works out the colours from them again on each
 * call, so a colour change is stored first and then applied.
 */
#include "ui/canvas.h"

#include "ui/appearance.h"
#include "ui/detail.h"

namespace ui {

struct Canvas::CanvasCore : Widget::Core {
  CanvasCore(tk::Interp& i, std::string p, std::string parent, const CanvasOptions& o)
      : Core(i, std::move(p), std::move(parent)), opts(o) {}
  CanvasOptions opts;
  void restyle() override {
    const std::string bg = resolve_color(opts.fg_color, "frame.top_fg", *this);
    interp->call({path, "configure", "-background", bg});
    if (opts.focusable)
      interp->call({path, "configure", "-highlightbackground", bg, "-highlightcolor",
                    theme_color("focus.ring")});
  }
};

Canvas::Canvas(const Widget& parent, const CanvasOptions& o)
    : Widget(std::make_unique<CanvasCore>(parent.interp(), child_path(parent, "qc"), parent.path(),
                                          o)) {
  ensure_styles(interp());
  interp().call({"canvas", path(), "-width", o.width, "-height", o.height, "-borderwidth", 0,
                 "-highlightthickness", o.focusable ? detail::kFocusRing : 0, "-takefocus",
                 o.focusable ? "1" : "0"});
  // This must follow the canvas command, because restyle() configures the widget by its path and
  // Tk knows that path only once the canvas exists.
  core_->restyle();
}

void Canvas::set_fg_color(const Color& c) {
  static_cast<CanvasCore&>(*core_).opts.fg_color = c;
  core_->restyle();
}

}  // namespace ui
