/*
 * Wraps Tk's entry, placing it in a frame of fixed pixel size when a width or height is asked for;
 * otherwise the outer and inner paths are the same window. Colours and border are applied by
 * restyle, and the text itself lives in Tk. The state is kept in the core's options, and `set`
 * relies on it to unlock the field for the change and lock it again afterwards.
 */
#include "gui/ui/entry.h"

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"

namespace ui {

struct Entry::EntryCore : Widget::Core {
  EntryCore(tk::Interp& i, std::string p, std::string parent, const EntryOptions& o)
      : Core(i, std::move(p), std::move(parent)), opts(o) {}
  EntryOptions opts;
  void restyle() override {
    std::string field = resolve_color(opts.fg_color, "entry.fg", *this);
    std::string text = resolve_color(opts.text_color, "entry.text", *this);
    std::string border = resolve_color(opts.border_color, "entry.border", *this);
    // The two paths differ only when there is a wrapper, which then takes the field's colour.
    if (outer != path) interp->call({outer, "configure", "-background", field});
    // Tk has separate backgrounds for disabled and readonly entries, so both are set to keep the
    // field's colour in every state. The border is the highlight ring, which changes colour with
    // the focus; with a border width of 0 there is no focus ring either. A given insertion colour
    // goes to Tk unresolved, so it must be one that Tk understands.
    interp->call({path,
                  "configure",
                  "-background",
                  field,
                  "-foreground",
                  text,
                  "-disabledbackground",
                  field,
                  "-readonlybackground",
                  field,
                  "-insertbackground",
                  opts.insert_color.empty() ? text : opts.insert_color,
                  "-selectbackground",
                  resolve_color(opts.select_color, "entry.select", *this),
                  "-highlightthickness",
                  px(opts.border_width),
                  "-highlightbackground",
                  border,
                  "-highlightcolor",
                  theme_color("focus.ring")});
  }
};

Entry::EntryCore& Entry::core() const {
  return static_cast<EntryCore&>(*core_);
}

Entry::Entry(const Widget& parent, const EntryOptions& o)
    : Widget(std::make_unique<EntryCore>(parent.interp(), child_path(parent, "qe"), parent.path(),
                                         o)) {
  ensure_styles(interp());
  EntryCore& c = core();
  if (o.width > 0 || o.height > 0) {
    // Tk measures an entry in characters: a wrapper of fixed pixel size holds it.
    c.path = c.outer + ".entry";
    // With only a width given, the height request is raised to 1 pixel, so the layout must stretch
    // the wrapper vertically.
    interp().call({"frame", c.outer, "-width", std::max(px(o.width), 1), "-height",
                   std::max(px(o.height), 1), "-borderwidth", 0, "-highlightthickness", 0});
    interp().call({"pack", "propagate", c.outer, "0"});
  }
  interp().call({"entry", c.path, "-font", tk_font(o.font.value_or(Font{})), "-relief", "flat",
                 "-borderwidth", px(2)});
  if (c.outer != c.path) interp().call({"pack", c.path, "-fill", "both", "-expand", "1"});
  c.restyle();
  set(o.text);
  set_state(o.state);
}

std::string Entry::get() const {
  return interp().call({path(), "get"});
}

void Entry::set(const std::string& text) {
  State s = state();
  // Tk silently ignores insert and delete on an entry that is disabled or readonly. For a readonly
  // field the sequence is normal, delete, insert, readonly.
  if (s != State::normal) configure({"-state", "normal"});
  interp().call({path(), "delete", 0, "end"});
  interp().call({path(), "insert", 0, text});
  if (s != State::normal) configure({"-state", detail::state_name(s)});
}

void Entry::select_all() {
  interp().call({path(), "selection", "range", 0, "end"});
  // Selecting does not move the insertion cursor, so it is put behind the last character
  // separately.
  interp().call({path(), "icursor", "end"});
}

void Entry::set_state(State s) {
  core().opts.state = s;
  configure({"-state", detail::state_name(s)});
}

State Entry::state() const {
  return core().opts.state;
}

}  // namespace ui
