#pragma once
// A scroll bar. Its command receives the words Tk's scroll protocol gives ("moveto 0.4",
// "scroll 1 units"...), ready to pass to a canvas's xview/yview.

#include <functional>
#include <vector>

#include "gui/ui/widget.h"

namespace ui {

enum class Orientation { vertical, horizontal };

struct ScrollbarOptions {
  Orientation orientation = Orientation::vertical;
  Color fg_color = "transparent";  // the trough
  Color button_color{};            // the thumb; empty: the theme's
  Color button_hover_color{};
  std::function<void(const std::vector<std::string>&)> command{};
};

class Scrollbar : public Widget {
 public:
  Scrollbar() = default;
  Scrollbar(const Widget& parent, ScrollbarOptions options);
  // Shows the visible fractions, as a canvas reports them.
  void set(double first, double last);
  std::pair<double, double> get() const;
  void set_command(std::function<void(const std::vector<std::string>&)> command);
  // The script prefix a canvas calls with its view: `-yscrollcommand` / `-xscrollcommand`.
  tk::Arg set_script() const;

 private:
  struct ScrollbarCore;
  ScrollbarCore& core() const;
};

}  // namespace ui
