/*
 * Wraps Tk's list box: methods turn into Tcl commands on the widget's path, and entries and
 * selection live in Tk alone, with no copy kept here. The constructor creates the Tk widget first
 * and then calls restyle, which configures that path and so needs it to exist. Tips are driven by
 * pointer events: motion finds the entry, asks the caller's function for its text and moves one
 * reused top-level window, whose fixed name lets shown_tip find it again.
 */
#include "gui/ui/listbox.h"

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"

namespace ui {

struct Listbox::ListCore : Widget::Core {
  ListCore(tk::Interp& i, std::string p, std::string parent, const ListboxOptions& o)
      : Core(i, std::move(p), std::move(parent)), opts(o) {}
  ListboxOptions opts;
  // An empty option falls back to the theme role named beside it. Selected text takes the same
  // colour as normal text, so the selection shows by its background alone.
  void restyle() override {
    interp->call({path, "configure", "-background",
                  resolve_color(opts.fg_color, "frame.top_fg", *this), "-foreground",
                  resolve_color(opts.text_color, "label.text", *this), "-selectbackground",
                  resolve_color(opts.select_color, "entry.select", *this), "-selectforeground",
                  resolve_color(opts.text_color, "label.text", *this), "-highlightbackground",
                  parent_background(), "-highlightcolor", theme_color("focus.ring")});
  }
};

Listbox::Listbox(const Widget& parent, const ListboxOptions& o)
    : Widget(std::make_unique<ListCore>(parent.interp(), child_path(parent, "qlb"), parent.path(),
                                        o)) {
  ensure_styles(interp());
  // With -exportselection 0 the entries stay selected when another widget, such as a text entry,
  // takes the window system's selection.
  interp().call({"listbox", path(), "-width", o.width_chars, "-height", o.height_lines, "-font",
                 tk_font(o.font.value_or(Font{})), "-selectmode", o.select_mode, "-borderwidth", 0,
                 "-highlightthickness", px(detail::kFocusRing), "-activestyle", "none",
                 "-exportselection", 0});
  core_->restyle();
}

void Listbox::append(const std::string& text) {
  interp().call({path(), "insert", "end", text});
}
void Listbox::set(int index, const std::string& text) {
  // A changed text is a delete followed by an insert, and the delete drops the entry's selected
  // state. It therefore has to be read before the delete and put back after the insert.
  const bool selected = interp().call({path(), "selection", "includes", index}) == "1";
  interp().call({path(), "delete", index});
  interp().call({path(), "insert", index, text});
  if (selected) interp().call({path(), "selection", "set", index});
}

void Listbox::remove(int index) {
  interp().call({path(), "delete", index});
}
void Listbox::clear() {
  interp().call({path(), "delete", 0, "end"});
}
int Listbox::size() const {
  return tk::to_int(interp().call({path(), "size"}));
}
std::string Listbox::get(int index) const {
  return interp().call({path(), "get", index});
}

std::vector<std::string> Listbox::items() const {
  return interp().call_list({path(), "get", 0, "end"});
}

std::vector<int> Listbox::selection() const {
  std::vector<int> out;
  for (const auto& s : interp().call_list({path(), "curselection"})) out.push_back(tk::to_int(s));
  return out;
}

void Listbox::show_tips(std::function<std::string(int)> tip) {
  const std::string tip_window = path() + ".tip";
  // The handlers capture the interpreter and copies of the paths, not the Listbox object. The tip
  // window may be gone already, so its existence is checked first.
  auto hide = [&i = interp(), tip_window](const tk::Event&) {
    if (i.call({"winfo", "exists", tip_window}) == "1") i.call({"destroy", tip_window});
    return tk::Flow::proceed;
  };
  bind("<Leave>", hide);
  bind("<ButtonPress>", hide);
  bind("<Motion>", [&i = interp(), p = path(), tip_window, tip = std::move(tip),
                    hide](const tk::Event& e) {
    // Tk's "nearest" answers -1 for an empty list, in which case the tip function is not called.
    // Otherwise it gives the closest visible entry, so below a short list the last entry's tip
    // shows.
    const int index = tk::to_int(i.call({p, "nearest", e.y}));
    const std::string text = index >= 0 ? tip(index) : std::string();
    if (text.empty()) return hide(e);
    // The window is built on the first motion that has a text; later motions only change its text
    // and place. Overrideredirect keeps the window manager from adding a title bar.
    if (i.call({"winfo", "exists", tip_window}) != "1") {
      i.call({"toplevel", tip_window, "-background", "#1a1a1a"});
      i.call({"wm", "overrideredirect", tip_window, 1});
      i.call({"label", tip_window + ".text", "-background", "#1a1a1a", "-foreground", "white",
              "-padx", px(6), "-pady", px(3), "-justify", "left"});
      i.call({"pack", tip_window + ".text"});
    }
    i.call({tip_window + ".text", "configure", "-text", text});
    // The offset keeps the window clear of the pointer: where px(14) is 14, a pointer at 300,200
    // gives "+314+214".
    i.call({"wm", "geometry", tip_window,
            "+" + std::to_string(e.x_root + px(14)) + "+" + std::to_string(e.y_root + px(14))});
    i.call({"raise", tip_window});
    return tk::Flow::proceed;
  });
}

std::string Listbox::shown_tip() const {
  const std::string tip_window = path() + ".tip";
  if (interp().call({"winfo", "exists", tip_window}) != "1") return {};
  return interp().call({tip_window + ".text", "cget", "-text"});
}

void Listbox::select(int index) {
  interp().call({path(), "selection", "set", index});
}
void Listbox::clear_selection() {
  interp().call({path(), "selection", "clear", 0, "end"});
}

}  // namespace ui
