/*
 * Shows long text in a read-only Tk text widget beside a scroll bar, both packed in a frame. The
 * constructor builds the three Tk widgets, fills the text, locks it and then applies colours
 * through the core's restyle. From then on the core's path names the text widget and its outer
 * path names the frame, so focus and bindings reach the text while placing and destroying act on
 * the whole.
 */
#include "gui/ui/text_view.h"

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"

namespace ui {

struct TextView::TextViewCore : Widget::Core {
  TextViewCore(tk::Interp& i, std::string p, std::string parent, const TextViewOptions& o)
      : Core(i, std::move(p), std::move(parent)), opts(o) {}
  TextViewOptions opts;
  std::string text_path, scroll_path;
  void restyle() override {
    interp->call({text_path, "configure", "-background",
                  resolve_color(opts.fg_color, "entry.fg", *this), "-foreground",
                  resolve_color(opts.text_color, "entry.text", *this), "-insertbackground",
                  resolve_color(opts.text_color, "entry.text", *this), "-highlightbackground",
                  parent_background(), "-highlightcolor", theme_color("focus.ring")});
  }
};

TextView::TextViewCore& TextView::core() const {
  return static_cast<TextViewCore&>(*core_);
}

TextView::TextView(const Widget& parent, const TextViewOptions& o)
    : Widget(std::make_unique<TextViewCore>(parent.interp(), child_path(parent, "qtv"),
                                            parent.path(), o)) {
  ensure_styles(interp());
  TextViewCore& c = core();
  // The frame is what gets placed; the text widget is the widget itself.
  c.outer = c.path;
  c.text_path = c.path + ".text";
  c.scroll_path = c.path + ".scroll";
  interp().call({"frame", c.outer, "-borderwidth", 0, "-highlightthickness", 0});
  interp().call({"text", c.text_path, "-wrap", "word", "-width", o.width_chars, "-height",
                 o.height_lines, "-font", o.font ? tk_font(*o.font) : tk::Arg("TkFixedFont"),
                 "-borderwidth", 0, "-highlightthickness", px(detail::kFocusRing),
                 // Read-only (disabled) yet reached by Tab, so the keys can scroll it.
                 "-takefocus", 1, "-padx", px(8), "-pady", px(8), "-yscrollcommand",
                 tk::list({c.scroll_path, "set"})});
  interp().call({"ttk::scrollbar", c.scroll_path, "-orient", "vertical", "-command",
                 tk::list({c.text_path, "yview"})});
  // The scroll bar is packed first, so in a narrow frame it keeps its width and the text gives
  // way.
  interp().call({"pack", c.scroll_path, "-side", "right", "-fill", "y"});
  interp().call({"pack", c.text_path, "-side", "left", "-fill", "both", "-expand", 1});
  // The insert must come before the state change below, because a disabled Tk text widget ignores
  // inserts.
  interp().call({c.text_path, "insert", "1.0", o.text});
  // Read-only, but still selectable and copyable.
  interp().call({c.text_path, "configure", "-state", "disabled"});
  // Switch only after the frame's children are named and created, since both names above are built
  // from the frame's path.
  c.path = c.text_path;
  c.restyle();
}

std::string TextView::text() const {
  // Tk ends its text with a newline of its own; "end-1c" leaves that one out.
  return interp().call({core().text_path, "get", "1.0", "end-1c"});
}

}  // namespace ui
