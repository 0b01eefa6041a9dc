#pragma once
// A list of text entries (Tk's list box), for lists the user selects from.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/ui/widget.h"

namespace ui {

struct ListboxOptions {
  int width_chars = 20;  // Tk measures list boxes in characters
  int height_lines = 10;
  std::optional<Font> font{};
  Color fg_color{};  // background; empty: the theme's frame colour
  Color text_color{};
  Color select_color{};  // selection background; empty: the theme's
  // "browse", "single", "multiple" (each click toggles one entry) or "extended".
  std::string select_mode = "browse";
};

class Listbox : public Widget {
 public:
  Listbox() = default;
  Listbox(const Widget& parent, const ListboxOptions& options = {});
  void append(const std::string& text);
  void remove(int index);
  // Replaces the text of entry `index`, which keeps its place and its selection.
  void set(int index, const std::string& text);
  void clear();
  int size() const;
  std::string get(int index) const;
  std::vector<std::string> items() const;
  // Selected indices, ascending.
  std::vector<int> selection() const;
  void select(int index);
  void clear_selection();
  // While the pointer rests over entry i, a small window beside it shows `tip(i)` (nothing for
  // an empty text): the whole of what an entry shows cut short.
  void show_tips(std::function<std::string(int)> tip);
  // The text the tip window shows now; empty when it is hidden.
  std::string shown_tip() const;

 private:
  struct ListCore;
};

}  // namespace ui
