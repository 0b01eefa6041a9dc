#pragma once
// A combo box: a text field with a drop-down list of values. Editable in State::normal, a
// pure chooser in State::readonly, inert in State::disabled.
//
// The command runs only when the user picks an entry of the list (also the entry already
// shown), with the picked text; `set` and `set_values` from the program never run it. The
// mouse wheel never changes the value: it scrolls the scrollable frame under the pointer.

#include <functional>
#include <optional>
#include <vector>

#include "gui/ui/widget.h"

namespace ui {

struct ComboBoxOptions {
  std::vector<std::string> values{};
  std::string text{};  // shown at start; empty: the first value
  int width = 140;     // interface pixels
  int height = 28;
  std::optional<Font> font{};
  Color fg_color{};  // field; empty: the theme's
  Color border_color{};
  Color button_color{};  // the arrow's box
  Color button_hover_color{};
  Color text_color{};
  Color text_color_disabled{};
  State state = State::normal;
  std::function<void(const std::string&)> command{};
};

class ComboBox : public Widget {
 public:
  ComboBox() = default;
  ComboBox(const Widget& parent, ComboBoxOptions options);

  std::string get() const;
  void set(const std::string& text);
  void set_values(const std::vector<std::string>& values);
  std::vector<std::string> values() const;
  void set_state(State s);
  State state() const;
  void set_command(std::function<void(const std::string&)> command);
  // Runs on Return (or Enter of the keypad) in the field, with the text typed, before the
  // keyboard goes on (`set_focus_after_choice`).
  void set_return_command(std::function<void(const std::string&)> command);
  void set_font(const Font& f);
  // Picks `text` as a user would from the list: shows it and runs the command.
  void pick(const std::string& text);
  // After a choice from the list, or Return in the field, the keyboard goes to `window` (a
  // Tk path; empty: it stays in the combo box), so that keys act there again.
  void set_focus_after_choice(const std::string& window);

 private:
  struct ComboCore;
  ComboCore& core() const;
};

}  // namespace ui
