/*
 * Builds a pop-up menu whose entries each run a C++ function through a Tcl command. set_entries
 * replaces the Tk entries, the stored commands and the muted flags together, and entry numbers tie
 * the three to each other. restyle then colours the menu as a whole and each entry by its flag, so
 * it has to run after the flags are filled.
 */
#include "gui/ui/menu.h"

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"

namespace ui {

struct Menu::MenuCore : Widget::Core {
  using Core::Core;
  // One flag per menu entry, in menu order. restyle uses the position as the Tk entry index and
  // size() counts these flags, so the two lists must stay the same length.
  std::vector<bool> muted;

  void restyle() override {
    interp->call({path, "configure", "-background", theme_color("dropdown.fg"), "-foreground",
                  theme_color("dropdown.text"), "-activebackground", theme_color("dropdown.hover"),
                  "-activeforeground", theme_color("dropdown.text")});
    for (size_t i = 0; i < muted.size(); ++i)
      interp->call({path, "entryconfigure", static_cast<int>(i), "-foreground",
                    theme_color(muted[i] ? "menu.text_muted" : "dropdown.text")});
  }
};

Menu::MenuCore& Menu::core() const {
  return static_cast<MenuCore&>(*core_);
}

Menu::Menu(const Widget& parent)
    : Widget(std::make_unique<MenuCore>(parent.interp(), child_path(parent, "qm"), parent.path())) {
  ensure_styles(interp());
  interp().call({"menu", path(), "-tearoff", 0, "-font", tk_font(Font{}), "-borderwidth", 1,
                 "-activeborderwidth", 0, "-relief", "solid"});
  core_->restyle();
}

void Menu::set_entries(std::vector<MenuEntry> entries) {
  MenuCore& c = core();
  interp().call({path(), "delete", 0, "end"});
  // Only keys beginning with "entry" belong to menu entries; other commands stay. The Tk entries
  // were deleted just above, so none still names a command dropped here.
  for (auto it = c.commands.begin(); it != c.commands.end();)
    it = it->first.rfind("entry", 0) == 0 ? c.commands.erase(it) : std::next(it);
  c.muted.clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    tk::Command cmd = detail::void_command(interp(), std::move(entries[i].command));
    interp().call({path(), "add", "command", "-label", entries[i].label, "-command", cmd.name()});
    // Storing the command under the entry's number keeps it beyond this pass of the loop, for as
    // long as the entry may be clicked.
    c.commands["entry" + std::to_string(i)] = std::move(cmd);
    c.muted.push_back(entries[i].muted);
  }
  c.restyle();
}

void Menu::post_below(const Widget& anchor) {
  // Screen coordinates: an anchor at y 200 with height 30 puts the menu's top at 230.
  const int x = std::stoi(interp().call({"winfo", "rootx", anchor.path()}));
  const int y = std::stoi(interp().call({"winfo", "rooty", anchor.path()})) +
                std::stoi(interp().call({"winfo", "height", anchor.path()}));
  interp().call({"tk_popup", path(), x, y});
}

int Menu::size() const {
  return static_cast<int>(core().muted.size());
}

std::string Menu::label(int index) const {
  return interp().call({path(), "entrycget", index, "-label"});
}

std::string Menu::foreground(int index) const {
  return interp().call({path(), "entrycget", index, "-foreground"});
}

void Menu::invoke(int index) {
  interp().call({path(), "invoke", index});
}

}  // namespace ui
