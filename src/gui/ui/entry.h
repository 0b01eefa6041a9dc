#pragma once
// A single-line text field.

#include <optional>

#include "gui/ui/widget.h"

namespace ui {

struct EntryOptions {
  std::string text{};
  int width = 0;  // interface pixels; 0: Tk's default width
  int height = 0;
  std::optional<Font> font{};
  Color fg_color{};  // field; empty: the theme's
  Color text_color{};
  Color border_color{};
  int border_width = 1;
  Color insert_color{};  // the insertion cursor; empty: the text colour
  Color select_color{};  // selection background; empty: the theme's
  State state = State::normal;
};

// Its Tk class is "Entry", which the keyboard shortcuts recognise as a text field.
class Entry : public Widget {
 public:
  Entry() = default;
  Entry(const Widget& parent, const EntryOptions& options = {});
  std::string get() const;
  void set(const std::string& text);
  void select_all();
  void set_state(State s);
  State state() const;

 private:
  struct EntryCore;
  EntryCore& core() const;
};

}  // namespace ui
