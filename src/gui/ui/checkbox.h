#pragma once
// A check box with a text. The command runs when the user toggles it (not when the program
// calls `select`/`deselect`).

#include <functional>
#include <optional>

#include "gui/ui/widget.h"

namespace ui {

struct CheckBoxOptions {
  std::string text{};
  std::optional<Font> font{};
  Color fg_color{};  // the box when ticked; empty: the theme's
  Color hover_color{};
  Color text_color{};
  Color text_color_disabled{};
  Color background = "transparent";  // behind the box and the text
  bool checked = false;
  State state = State::normal;
  std::function<void()> command{};
};

class CheckBox : public Widget {
 public:
  CheckBox() = default;
  CheckBox(const Widget& parent, CheckBoxOptions options);

  bool get() const;
  void select();
  void deselect();
  void set_text(const std::string& text);
  std::string text() const;
  void set_state(State s);  // readonly counts as normal
  State state() const;
  void set_command(std::function<void()> command);
  // Toggles the box as a user's click would: flips it and runs the command, unless disabled.
  void toggle();

 private:
  struct CheckCore;
  CheckCore& core() const;
};

}  // namespace ui
