/*
 * Scrolls a content frame by placing it as a window item on a canvas, with the bars beside it in
 * an outer frame. Bar commands move the canvas, and the canvas reports its view back to the bars.
 * Configure events keep the sizes in step: the content's size sets the scroll region, and the
 * canvas's width sets the content's width. Wheel and focus events are caught by bindings on "all",
 * shared by the live frames, and a map from outer path to canvas decides which frame responds. The
 * constructor adds a frame to that map last, and the core's destructor takes it out first.
 */
#include "gui/ui/scrollable_frame.h"

#include <algorithm>
#include <map>
#include <optional>

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"
#include "gui/ui/scrollbar.h"

namespace ui {

namespace {

// Outer paths of the live scrollable frames → their canvas; the wheel bindings on "all" serve
// them all and exist while one does.
struct Route {
  // Receives the xview and yview commands; reveal also measures against it.
  std::string canvas;
  bool horizontal = false;
};
struct WheelRouter {
  std::map<std::string, Route> frames;
  std::vector<tk::Binding> bindings;
};
WheelRouter& router() {
  static WheelRouter r;
  return r;
}

// Of the frames that contain the widget, the one with the longest outer path is the innermost, so
// with nested frames the inner one scrolls. The added "." compares whole path parts: ".a.f1" does
// not match a widget in ".a.f10".
void scroll_under(tk::Interp& interp, const std::string& widget, int direction, bool sideways) {
  const Route* best = nullptr;
  size_t best_len = 0;
  for (const auto& [outer, route] : router().frames) {
    bool inside = widget == outer || widget.rfind(outer + ".", 0) == 0;
    if (inside && outer.size() > best_len) {
      best = &route;
      best_len = outer.size();
    }
  }
  if (!best) return;
  // Shift+wheel goes sideways only where there is a sideways view; elsewhere it stays vertical.
  const char* axis = sideways && best->horizontal ? "xview" : "yview";
  auto view = interp.call_list({best->canvas, axis});
  // A view from 0 to 1 already shows everything, so there is nothing to scroll. The event is not
  // handed on to an enclosing frame either.
  if (view.size() == 2 && tk::to_double(view[0]) <= 0.0 && tk::to_double(view[1]) >= 1.0) return;
  interp.call({best->canvas, axis, "scroll", direction, "units"});
}

// Scrolls the frame holding `widget` so that the widget is in view: the keyboard focus never
// goes where the user cannot see it.
void reveal(tk::Interp& interp, const std::string& widget) {
  const Route* best = nullptr;
  size_t best_len = 0;
  for (const auto& [outer, route] : router().frames) {
    if (widget.rfind(route.canvas + ".", 0) == 0 && route.canvas.size() > best_len) {
      best = &route;
      best_len = route.canvas.size();
    }
  }
  // Tk also tells the frames around the focus that it entered them: only the control itself
  // is brought into view.
  if (!best || interp.call({"focus"}) != widget) return;
  const auto at = [&](const char* what, const std::string& w) {
    return tk::to_int(interp.call({"winfo", what, w}));
  };
  // Both edges are measured from the canvas's top: a negative top lies above the view, and a
  // bottom greater than the canvas height lies below it.
  const int top = at("rooty", widget) - at("rooty", best->canvas);
  const int bottom = top + at("height", widget);
  const int shown = at("height", best->canvas);
  const auto region = interp.call_list({best->canvas, "cget", "-scrollregion"});
  // The scroll region is empty until the content's first <Configure>, and Tk gives a height of 1
  // to a window not yet laid out. Neither allows a position to be worked out.
  if (region.size() != 4 || shown <= 1) return;
  const double height = tk::to_double(region[3]) - tk::to_double(region[1]);
  if (height <= shown || (top >= 0 && bottom <= shown)) return;
  constexpr int kMargin = 8;
  // The canvas coordinate at the top of the view, which turns offsets within the view into
  // positions in the content.
  const double first = tk::to_double(interp.call({best->canvas, "canvasy", 0}));
  // With first 200, shown 300 and a widget from 290 to 320, y is 200 + 320 - 300 + 8 = 228; in a
  // region 1000 high that is moveto 0.228. With top at -40, y is 200 - 40 - 8 = 152.
  const double y = top < 0 ? first + top - kMargin : first + bottom - shown + kMargin;
  interp.call({best->canvas, "yview", "moveto", std::max(0.0, y) / height});
}

void add_route(tk::Interp& interp, const std::string& outer, Route route) {
  WheelRouter& r = router();
  // The bindings are made when the map goes from empty to its first frame; later frames only add
  // their entry.
  if (r.frames.empty()) {
    tk::Interp* ip = &interp;
    auto handler = [ip](int sign) {
      return [ip, sign](const tk::Event& e) {
        if (e.state & tk::kControl) return tk::Flow::proceed;  // Control+wheel is the zoom
        // Buttons 4 and 5 carry a fixed sign, while 0 means the sign comes from the delta: 120
        // gives -1 (up) and -120 gives 1 (down). Each event moves one unit, whatever the size of
        // its delta.
        int direction = sign != 0 ? sign : (e.delta > 0 ? -1 : 1);
        scroll_under(*ip, e.widget, direction, (e.state & tk::kShift) != 0);
        return tk::Flow::proceed;
      };
    };
    r.bindings.push_back(interp.bind("all", "<Button-4>", handler(-1)));
    r.bindings.push_back(interp.bind("all", "<Button-5>", handler(1)));
    r.bindings.push_back(interp.bind("all", "<MouseWheel>", handler(0)));
    r.bindings.push_back(interp.bind("all", "<FocusIn>", [ip](const tk::Event& e) {
      try {
        reveal(*ip, e.widget);
      } catch (const tk::Error&) {
        // The window went away meanwhile: nothing to bring into view.
      }
      return tk::Flow::proceed;
    }));
  }
  r.frames[outer] = std::move(route);
}

void remove_route(const std::string& outer) {
  WheelRouter& r = router();
  r.frames.erase(outer);
  // The last frame to go releases the shared bindings, and the next add_route makes them anew.
  if (r.frames.empty()) r.bindings.clear();
}

}  // namespace

struct ScrollableFrame::ScrollCore : Widget::Core {
  ScrollCore(tk::Interp& i, std::string p, std::string parent, const ScrollableFrameOptions& o)
      : Core(i, std::move(p), std::move(parent)), opts(o) {}
  // The route goes first, so that wheel and focus events no longer find this canvas. The bars are
  // then released before the base part of the core is torn down.
  ~ScrollCore() override {
    remove_route(outer);
    bar = Scrollbar();
    xbar = Scrollbar();
  }
  ScrollableFrameOptions opts;
  std::string canvas;
  std::string holder;  // with `horizontal`: the canvas window, holding the content
  std::string window_item;
  Scrollbar bar;
  Scrollbar xbar;

  // One background goes to the outer frame, canvas, holder and content, so that no layer shows
  // through in another colour. The border is Tk's highlight ring, with the same colour for both
  // focus states so that it does not change with the focus.
  void restyle() override {
    std::string bg = resolve_color(opts.fg_color, detail::frame_role(*interp, parent), *this);
    std::string border =
        opts.border_color.empty() ? theme_color("frame.border") : opts.border_color;
    interp->call({outer, "configure", "-background", bg, "-highlightthickness",
                  px(opts.border_width), "-highlightbackground", border, "-highlightcolor",
                  border});
    interp->call({canvas, "configure", "-background", bg});
    if (!holder.empty()) interp->call({holder, "configure", "-background", bg});
    interp->call({path, "configure", "-background", bg});
  }
};

ScrollableFrame::ScrollCore& ScrollableFrame::core() const {
  return static_cast<ScrollCore&>(*core_);
}

ScrollableFrame::ScrollableFrame(const Widget& parent, const ScrollableFrameOptions& o)
    : Widget(std::make_unique<ScrollCore>(parent.interp(), child_path(parent, "qsf"), parent.path(),
                                          o)) {
  ensure_styles(interp());
  ScrollCore& c = core();
  c.canvas = c.outer + ".canvas";
  interp().call({"frame", c.outer, "-borderwidth", 0});
  // The scroll increments set the size of one "units" step, and so how far one wheel event moves
  // the view.
  interp().call({"canvas", c.canvas, "-width", px(o.width), "-height", px(o.height), "-borderwidth",
                 0, "-highlightthickness", 0, "-yscrollincrement", px(20), "-xscrollincrement",
                 px(20)});
  if (o.horizontal) {
    // A fixed item width would hide the content's own growth (no <Configure> when only its
    // requested width changes). The holder instead asks for the wider of the visible width
    // (its column's floor) and the content's request, and the canvas item follows it.
    c.holder = c.canvas + ".holder";
    // From here on path() names the innermost content frame while outer stays the whole widget,
    // which is how children land in the scrolled part.
    c.path = c.holder + ".content";
    interp().call({"frame", c.holder, "-borderwidth", 0});
    interp().call({"frame", c.path, "-borderwidth", 0});
    interp().call({"grid", c.path, "-row", 0, "-column", 0, "-sticky", "nsew"});
    interp().call({"grid", "columnconfigure", c.holder, 0, "-weight", 1});
    interp().call({"grid", "rowconfigure", c.holder, 0, "-weight", 1});
  } else {
    c.path = c.canvas + ".content";
    interp().call({"frame", c.path, "-borderwidth", 0});
  }
  // The canvas holds the holder where there is one, otherwise the content itself.
  const std::string& item = c.holder.empty() ? c.path : c.holder;
  c.window_item =
      interp().call({c.canvas, "create", "window", 0, 0, "-window", item, "-anchor", "nw"});
  c.restyle();

  // The scroll bar is a child of the outer window, outside the scrolled content: for the
  // time of its creation this widget stands for its outer window.
  const std::string content = c.path;
  c.path = c.outer;
  c.bar = Scrollbar(*this, ScrollbarOptions{.orientation = Orientation::vertical,
                                            .fg_color = "transparent",
                                            .button_color = o.scrollbar_button_color,
                                            .button_hover_color = o.scrollbar_button_hover_color,
                                            .command = nullptr});
  if (o.horizontal) {
    c.xbar = Scrollbar(*this, ScrollbarOptions{.orientation = Orientation::horizontal,
                                               .fg_color = "transparent",
                                               .button_color = o.scrollbar_button_color,
                                               .button_hover_color = o.scrollbar_button_hover_color,
                                               .command = nullptr});
  }
  // The content path has to be back before the <Configure> binding below and before a caller
  // creates children, or they would attach to the outer frame.
  c.path = content;
  // The callbacks point to the heap-allocated core rather than to the ScrollableFrame object, so
  // they do not depend on that object's address.
  ScrollCore* cp = &c;
  // The bar's words are appended to the canvas command: "moveto 0.4" becomes "<canvas> yview
  // moveto 0.4".
  c.bar.set_command([cp](const std::vector<std::string>& args) {
    tk::Args words{cp->canvas, "yview"};
    words.insert(words.end(), args.begin(), args.end());
    cp->interp->call(words);
  });
  // The way back: after each change of view the canvas passes its two fractions to the bar, which
  // moves the thumb.
  interp().call({c.canvas, "configure", "-yscrollcommand", c.bar.set_script()});
  interp().call({"grid", c.canvas, "-row", 0, "-column", 0, "-sticky", "nsew"});
  interp().call({"grid", c.bar.path(), "-row", 0, "-column", 1, "-sticky", "ns"});
  if (o.horizontal) {
    c.xbar.set_command([cp](const std::vector<std::string>& args) {
      tk::Args words{cp->canvas, "xview"};
      words.insert(words.end(), args.begin(), args.end());
      cp->interp->call(words);
    });
    interp().call({c.canvas, "configure", "-xscrollcommand", c.xbar.set_script()});
    interp().call({"grid", c.xbar.path(), "-row", 1, "-column", 0, "-sticky", "ew"});
  }
  interp().call({"grid", "columnconfigure", c.outer, 0, "-weight", 1});
  interp().call({"grid", "rowconfigure", c.outer, 0, "-weight", 1});

  // The content decides the scroll region; the visible width decides the content's width.
  core_->bindings["content<Configure>"] =
      interp().bind(c.path, "<Configure>", [cp](const tk::Event&) {
        auto box = cp->interp->call_list({cp->canvas, "bbox", "all"});
        if (box.size() == 4) {
          cp->interp->call(
              {cp->canvas, "configure", "-scrollregion", tk::list({0, 0, box[2], box[3]})});
        }
        return tk::Flow::proceed;
      });
  core_->bindings["canvas<Configure>"] =
      interp().bind(c.canvas, "<Configure>", [cp](const tk::Event& e) {
        // Without a holder the item is forced to the visible width. With one, that width is only
        // the column's minimum: at 200 visible, content asking for 350 gets 350 and content asking
        // for 150 gets 200.
        if (cp->holder.empty())
          cp->interp->call({cp->canvas, "itemconfigure", cp->window_item, "-width", e.width});
        else
          cp->interp->call({"grid", "columnconfigure", cp->holder, 0, "-minsize", e.width});
        return tk::Flow::proceed;
      });
  add_route(interp(), c.outer, Route{c.canvas, o.horizontal});
}

// The at() calls throw std::out_of_range if Tk's answer has fewer than two values.
std::pair<double, double> ScrollableFrame::yview() const {
  auto v = interp().call_list({core().canvas, "yview"});
  return {tk::to_double(v.at(0)), tk::to_double(v.at(1))};
}

void ScrollableFrame::yview_moveto(double fraction) {
  interp().call({core().canvas, "yview", "moveto", fraction});
}

std::pair<double, double> ScrollableFrame::xview() const {
  auto v = interp().call_list({core().canvas, "xview"});
  return {tk::to_double(v.at(0)), tk::to_double(v.at(1))};
}

void ScrollableFrame::xview_moveto(double fraction) {
  interp().call({core().canvas, "xview", "moveto", fraction});
}

std::string ScrollableFrame::canvas_path() const {
  return core().canvas;
}

}  // namespace ui
