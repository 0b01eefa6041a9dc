#pragma once
// A tab view: a bar of tab buttons above the frame of the tab shown.
//
// The command runs only when the user picks a tab other than the one shown, after the tab is
// shown, with the tab's name; the program's `set` and `rename` never run it.

#include <functional>
#include <optional>
#include <vector>

#include "gui/ui/frame.h"
#include "gui/ui/widget.h"

namespace ui {

struct TabViewOptions {
  int width = 300;
  int height = 250;
  std::optional<Font> font{};  // of the tab buttons
  Color fg_color{};            // the tab frames; empty: the theme's
  Color segmented_color{};     // the bar behind the buttons
  Color selected_color{};
  Color selected_hover_color{};
  Color unselected_color{};
  Color unselected_hover_color{};
  Color text_color{};
  std::function<void(const std::string&)> command{};
};

class TabView : public Widget {
 public:
  TabView() = default;
  TabView(const Widget& parent, TabViewOptions options);

  // Appends a tab; the first one added is shown. Throws std::invalid_argument for a name
  // already in use. The frame lives as long as the tab view.
  Frame& add(const std::string& name);
  // Shows a tab without running the command. Throws std::invalid_argument for an unknown name.
  void set(const std::string& name);
  // The name of the tab shown (empty before the first add).
  std::string get() const;
  // Renames a tab, which keeps its place and whether it is shown; renaming to the same name
  // does nothing. Throws std::invalid_argument for an unknown name or a name in use.
  void rename(const std::string& old_name, const std::string& new_name);
  Frame& tab(const std::string& name);
  std::vector<std::string> names() const;
  // The path of a tab's button, for tests that click it.
  std::string button_path(const std::string& name) const;
  // Picks a tab as the user would: shows it and runs the command if it was not shown.
  void pick(const std::string& name);

 private:
  struct TabCore;
  TabCore& core() const;
};

}  // namespace ui
