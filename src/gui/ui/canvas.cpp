/*
 * Creates a Tk canvas and, if it is focusable, four thin frames along its edges that serve as a
 * focus ring. The canvas must exist before the ring frames, which are its children, and the
 * constructor restyles last, once the windows to be coloured are there. After that, focus events
 * place or remove the frames through the core, while a new background colour is stored in the
 * options and applied by the same restyle.
 */
#include "gui/ui/canvas.h"

#include <vector>

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"

namespace ui {

struct Canvas::CanvasCore : Widget::Core {
  CanvasCore(tk::Interp& i, std::string p, std::string parent, const CanvasOptions& o)
      : Core(i, std::move(p), std::move(parent)), opts(o) {}
  CanvasOptions opts;
  std::vector<std::string> ring;  // its four sides, shown while the canvas holds the focus
  void restyle() override {
    interp->call(
        {path, "configure", "-background", resolve_color(opts.fg_color, "frame.top_fg", *this)});
    for (const std::string& side : ring)
      interp->call({side, "configure", "-background", theme_color("focus.ring")});
  }
  void show_ring(bool on) {
    // Only while the canvas itself holds the focus, not a field on it.
    on = on && interp->call({"focus"}) == path;
    const int k = px(detail::kFocusRing);
    // One row of place options per side, in the order in which the constructor fills `ring`: top,
    // bottom, left, right. The negative offsets keep the far sides inside the canvas: with k = 4,
    // the bottom one starts 4 pixels above the lower edge and is 4 pixels high.
    const tk::Args where[] = {{"-x", 0, "-y", 0, "-relwidth", 1, "-height", k},
                              {"-x", 0, "-rely", 1, "-y", -k, "-relwidth", 1, "-height", k},
                              {"-x", 0, "-y", 0, "-width", k, "-relheight", 1},
                              {"-relx", 1, "-x", -k, "-y", 0, "-width", k, "-relheight", 1}};
    for (size_t i = 0; i < ring.size(); ++i) {
      if (on) {
        tk::Args args{"place", ring[i]};
        args.insert(args.end(), where[i].begin(), where[i].end());
        interp->call(args);
        // A window embedded in the canvas later than the ring was created would otherwise cover
        // it.
        interp->call({"raise", ring[i]});
      } else {
        interp->call({"place", "forget", ring[i]});
      }
    }
  }
};

Canvas::Canvas(const Widget& parent, const CanvasOptions& o)
    : Widget(std::make_unique<CanvasCore>(parent.interp(), child_path(parent, "qc"), parent.path(),
                                          o)) {
  ensure_styles(interp());
  interp().call({"canvas", path(), "-width", px(o.width), "-height", px(o.height), "-borderwidth",
                 0, "-highlightthickness", 0, "-takefocus", o.focusable ? "1" : "0"});
  if (o.focusable) {
    auto& c = static_cast<CanvasCore&>(*core_);
    for (const char* side : {"top", "bottom", "left", "right"}) {
      c.ring.push_back(path() + ".focusring_" + side);
      interp().call(
          {"frame", c.ring.back(), "-borderwidth", 0, "-highlightthickness", 0, "-takefocus", 0});
    }
    CanvasCore* cp = &c;
    c.bindings["focus_in"] = interp().bind(path(), "<FocusIn>", [cp](const tk::Event&) {
      cp->show_ring(true);
      return tk::Flow::proceed;
    });
    c.bindings["focus_out"] = interp().bind(path(), "<FocusOut>", [cp](const tk::Event&) {
      cp->show_ring(false);
      return tk::Flow::proceed;
    });
  }
  core_->restyle();
}

void Canvas::set_fg_color(const Color& c) {
  static_cast<CanvasCore&>(*core_).opts.fg_color = c;
  core_->restyle();
}

}  // namespace ui
