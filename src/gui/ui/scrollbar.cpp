/*
 * Wraps a themed ttk scroll bar, giving each one a ttk style of its own so that its colours can
 * differ from the others'. restyle writes the colours into that style, not into the widget, which
 * is why the constructor picks the style name first. Movement by the user reaches the C++ command
 * through a Tcl command, and the scrolled widget reports back through the script from set_script.
 */
#include "gui/ui/scrollbar.h"

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"

namespace ui {

struct Scrollbar::ScrollbarCore : Widget::Core {
  ScrollbarCore(tk::Interp& i, std::string p, std::string parent, ScrollbarOptions o)
      : Core(i, std::move(p), std::move(parent)), opts(std::move(o)) {}
  ScrollbarOptions opts;
  std::string style;
  // The border takes the trough's colour and the light and dark edges take the thumb's, which
  // gives a flat look. The map repeats the hover colour for those edges, or they would keep the
  // normal colour while the thumb changes.
  void restyle() override {
    std::string trough = resolve_color(opts.fg_color, "frame.top_fg", *this);
    std::string thumb = resolve_color(opts.button_color, "scrollbar.button", *this);
    std::string hover = resolve_color(opts.button_hover_color, "scrollbar.hover", *this);
    interp->call({"ttk::style", "configure", style, "-troughcolor", trough, "-background", thumb,
                  "-bordercolor", trough, "-lightcolor", thumb, "-darkcolor", thumb, "-arrowcolor",
                  thumb, "-gripcount", 0, "-arrowsize", px(14)});
    interp->call({"ttk::style", "map", style, "-background",
                  tk::list({"pressed", hover, "active", hover}), "-lightcolor",
                  tk::list({"pressed", hover, "active", hover}), "-darkcolor",
                  tk::list({"pressed", hover, "active", hover})});
  }
};

Scrollbar::ScrollbarCore& Scrollbar::core() const {
  return static_cast<ScrollbarCore&>(*core_);
}

Scrollbar::Scrollbar(const Widget& parent, ScrollbarOptions o)
    : Widget(std::make_unique<ScrollbarCore>(parent.interp(), child_path(parent, "qs"),
                                             parent.path(), std::move(o))) {
  ensure_styles(interp());
  ScrollbarCore& c = core();
  const bool vertical = c.opts.orientation == Orientation::vertical;
  // ttk looks up what a style lacks under the name after its first dot, so the suffix supplies the
  // layout for the orientation while the unique prefix keeps the colours to this bar.
  c.style =
      interp().unique_name("Qsb") + (vertical ? ".Vertical.TScrollbar" : ".Horizontal.TScrollbar");
  c.restyle();
  interp().call({"ttk::scrollbar", path(), "-orient", vertical ? "vertical" : "horizontal",
                 "-style", c.style, "-takefocus", 0});
  set_command(std::move(c.opts.command));
}

void Scrollbar::set(double first, double last) {
  interp().call({path(), "set", first, last});
}

std::pair<double, double> Scrollbar::get() const {
  auto v = interp().call_list({path(), "get"});
  // An answer without two values counts as everything being visible.
  if (v.size() < 2) return {0, 1};
  return {tk::to_double(v[0]), tk::to_double(v[1])};
}

void Scrollbar::set_command(std::function<void(const std::vector<std::string>&)> command) {
  // An empty function is accepted: the Tcl command still exists and does nothing, so the bar can
  // be created before its target is known.
  tk::Command cmd =
      interp().create_command([command = std::move(command)](const std::vector<std::string>& args) {
        if (command) command(args);
        return std::string();
      });
  configure({"-command", cmd.name()});
  // The old command is replaced only after the widget has been pointed to the new one, so the bar
  // does not name a command that has gone.
  core_->commands["command"] = std::move(cmd);
}

// Tk appends the two fractions to this prefix, calling for example "<path> set 0.0 0.4".
tk::Arg Scrollbar::set_script() const {
  return tk::list({path(), "set"});
}

}  // namespace ui
