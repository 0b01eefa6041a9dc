#pragma once
// A pop-up menu of commands (a classic Tk menu without tear-off), coloured like the combo boxes'
// drop-down lists. Entry labels are data: they go to Tk as one word each and are never parsed.

#include <functional>
#include <string>
#include <vector>

#include "gui/ui/widget.h"

namespace ui {

struct MenuEntry {
  std::string label;
  bool muted = false;  // shown greyed (still chosen by a click)
  std::function<void()> command{};
};

class Menu : public Widget {
 public:
  Menu() = default;
  explicit Menu(const Widget& parent);

  // Replaces every entry. Not to be called from an entry's own command.
  void set_entries(std::vector<MenuEntry> entries);
  // Shows the menu with its top-left corner under `anchor`'s bottom-left corner.
  void post_below(const Widget& anchor);

  int size() const;
  std::string label(int index) const;
  std::string foreground(int index) const;  // the entry's text colour
  // Runs entry `index`'s command as a click would.
  void invoke(int index);

 private:
  struct MenuCore;
  MenuCore& core() const;
};

}  // namespace ui
