/*
 * Shows one of several frames at a time, chosen by a row of buttons. All tab frames share one
 * content area, and showing a tab means packing its frame there and unpacking the others. Both set
 * and a user's pick go through show, which also records the current name and repaints the buttons;
 * only the pick goes on to run the command. Tabs are looked up by name, so add and rename refuse
 * duplicates.
 */
#include "gui/ui/tabview.h"

#include <memory>
#include <stdexcept>

#include "gui/ui/appearance.h"
#include "gui/ui/button.h"
#include "gui/ui/detail.h"

namespace ui {

struct TabView::TabCore : Widget::Core {
  TabCore(tk::Interp& i, std::string p, std::string parent, TabViewOptions o)
      : Core(i, std::move(p), std::move(parent)), opts(std::move(o)) {}
  // Frames and buttons are destroyed while the other members still exist, not in the middle of
  // member destruction.
  ~TabCore() override { tabs.clear(); }

  struct Tab {
    std::string name;
    Frame frame;
    Button button;
  };
  TabViewOptions opts;
  std::string bar;
  // Each tab has its own allocation, so its address stays the same when the vector grows. The
  // Frame references returned by add and the Tab pointers held by the button commands rely on
  // that.
  std::vector<std::unique_ptr<Tab>> tabs;
  std::string current;

  Tab* find(const std::string& name) {
    for (auto& t : tabs) {
      if (t->name == name) return t.get();
    }
    return nullptr;
  }

  Tab& at(const std::string& name) {
    Tab* t = find(name);
    if (!t) throw std::invalid_argument("no tab named \"" + name + "\"");
    return *t;
  }

  void paint_buttons() {
    for (auto& t : tabs) {
      bool on = t->name == current;
      // Normal and hover colours change together; otherwise the shown tab would turn to an
      // unselected shade under the pointer.
      t->button.set_fg_color(
          on ? resolve_color(opts.selected_color, "segmented.selected", *this)
             : resolve_color(opts.unselected_color, "segmented.unselected", *this));
      t->button.set_hover_color(
          on ? resolve_color(opts.selected_hover_color, "segmented.selected_hover", *this)
             : resolve_color(opts.unselected_hover_color, "segmented.unselected_hover", *this));
    }
  }

  void show(const std::string& name) {
    // The lookup comes first, so an unknown name throws before anything is hidden.
    Tab& target = at(name);
    for (auto& t : tabs) {
      if (t.get() != &target && t->frame.manager() == "pack") t->frame.pack_forget();
    }
    // A frame that is already packed is left alone, so showing the current tab again causes no new
    // layout.
    if (target.frame.manager() != "pack") {
      target.frame.pack({"-fill", "both", "-expand", "1", "-padx", 5, "-pady", 5});
    }
    current = name;
    paint_buttons();
  }

  void user_pick(Tab* tab) {
    if (tab->name == current) return;
    show(tab->name);
    auto command = opts.command;  // may destroy the tab view
    // The command and the name are both copied to locals, since the originals go with the core if
    // the callback destroys the view. Nothing in the core is used after the call.
    std::string name = tab->name;
    if (command) command(name);
  }

  void restyle() override {
    interp->call({outer, "configure", "-background", parent_background()});
    interp->call({bar, "configure", "-background",
                  resolve_color(opts.segmented_color, "segmented.fg", *this)});
    interp->call({path, "configure", "-background",
                  resolve_color(opts.fg_color, "tabview.fg", *this), "-highlightbackground",
                  theme_color("tabview.border"), "-highlightcolor", theme_color("tabview.border")});
    // Tab frames and buttons restyle themselves (they are younger); the selection colours
    // follow here.
    if (!tabs.empty()) paint_buttons();
  }
};

TabView::TabCore& TabView::core() const {
  return static_cast<TabCore&>(*core_);
}

TabView::TabView(const Widget& parent, TabViewOptions o)
    : Widget(std::make_unique<TabCore>(parent.interp(), child_path(parent, "qtv"), parent.path(),
                                       std::move(o))) {
  ensure_styles(interp());
  TabCore& c = core();
  c.bar = c.outer + ".bar";
  // Children created with this view as parent go into the content frame, while outer holds both
  // the bar and the content.
  c.path = c.outer + ".content";
  interp().call({"frame", c.outer, "-borderwidth", 0, "-width", px(c.opts.width), "-height",
                 px(c.opts.height)});
  interp().call({"frame", c.bar, "-borderwidth", 0, "-padx", px(2), "-pady", px(2)});
  interp().call({"frame", c.path, "-borderwidth", 0, "-highlightthickness", 0});
  interp().call({"pack", c.bar, "-side", "top"});
  interp().call({"pack", c.path, "-side", "top", "-fill", "both", "-expand", "1"});
  c.restyle();
}

Frame& TabView::add(const std::string& name) {
  TabCore& c = core();
  // Checked before any widget is created, so a refused name leaves nothing behind.
  if (c.find(name)) throw std::invalid_argument("a tab named \"" + name + "\" exists");
  auto tab = std::make_unique<TabCore::Tab>();
  tab->name = name;
  // The frame is created while path still names the content area; the button needs the bar as its
  // parent, so path is switched only afterwards.
  tab->frame = Frame(*this, FrameOptions{.fg_color = "transparent"});
  // The bar is not a widget object of ours: for the button's creation this view stands for it.
  const std::string content = c.path;
  c.path = c.bar;
  TabCore* cp = &c;
  // The button's command holds the tab rather than its name, so a click still finds the right tab
  // after a rename.
  TabCore::Tab* tp = tab.get();
  Font font = c.opts.font.value_or(Font{});
  tab->button = Button(*this, ButtonOptions{.text = name,
                                            .width = 0,
                                            .height = 28,
                                            .font = font,
                                            .text_color = c.opts.text_color,
                                            .command = [cp, tp] { cp->user_pick(tp); }});
  c.path = content;
  // Tab buttons fit their text, with a margin.
  tab->button.configure({"-padx", px(12)});
  tab->button.pack({"-side", "left", "-padx", 1});
  // The tab has to be in the list before show runs, because show looks it up by name.
  c.tabs.push_back(std::move(tab));
  if (c.current.empty()) {
    c.show(name);
  } else {
    // Another tab stays shown, but the new button still needs its unselected colours.
    c.paint_buttons();
  }
  return c.tabs.back()->frame;
}

void TabView::set(const std::string& name) {
  core().show(name);
}

std::string TabView::get() const {
  return core().current;
}

void TabView::rename(const std::string& old_name, const std::string& new_name) {
  TabCore& c = core();
  if (old_name == new_name) {
    // Called only for its exception: an unknown name is refused even when both names are equal.
    c.at(old_name);
    return;
  }
  // Both checks come before the first change, so a rename that throws leaves the tab as it was.
  TabCore::Tab& t = c.at(old_name);
  if (c.find(new_name)) throw std::invalid_argument("a tab named \"" + new_name + "\" exists");
  t.name = new_name;
  t.button.set_text(new_name);
  // The current tab is remembered by name, so the record has to follow the rename or no button
  // would match it.
  if (c.current == old_name) c.current = new_name;
}

Frame& TabView::tab(const std::string& name) {
  return core().at(name).frame;
}

std::vector<std::string> TabView::names() const {
  std::vector<std::string> out;
  for (const auto& t : core().tabs) out.push_back(t->name);
  return out;
}

std::string TabView::button_path(const std::string& name) const {
  return core().at(name).button.path();
}

void TabView::pick(const std::string& name) {
  TabCore& c = core();
  // Takes the same path as a button click, so picking the tab already shown does not run the
  // command.
  c.user_pick(&c.at(name));
}

}  // namespace ui
