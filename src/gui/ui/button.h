#pragma once
// A push button with face, hover, text and border colours, a disabled state and a command.
// Hovering shows the hover colour; a disabled button shows its disabled text colour, keeps its
// face colour and runs nothing. Corners are drawn square.

#include <functional>
#include <optional>

#include "gui/ui/widget.h"

namespace ui {

struct ButtonOptions {
  std::string text{};
  int width = 140;  // interface pixels (0: fit the text); the geometry manager may stretch it
  int height = 28;
  std::optional<Font> font{};  // none: the default font
  Color fg_color{};            // face; empty: the theme's; "transparent": the parent's background
  Color hover_color{};         // empty: the theme's
  Color text_color{};          // empty: the theme's
  Color text_color_disabled{};
  int border_width = 0;
  Color border_color{};  // empty: the theme's
  int corner_radius = 6;
  std::string anchor = "center";  // of the text: "center", "w", "e"...
  State state = State::normal;
  std::function<void()> command{};
};

class Button : public Widget {
 public:
  Button() = default;
  Button(const Widget& parent, ButtonOptions options);

  void set_text(const std::string& text);
  std::string text() const;
  void set_fg_color(const Color& c);
  const Color& fg_color() const;
  void set_hover_color(const Color& c);
  void set_text_color(const Color& c);
  void set_border(int width, const Color& color);
  void set_font(const Font& f);
  void set_state(State s);  // readonly counts as normal
  State state() const;
  bool enabled() const { return state() != State::disabled; }
  void set_command(std::function<void()> command);
  // Presses the button as a user would: runs the command unless it is disabled.
  void invoke();

 private:
  struct ButtonCore;
  ButtonCore& core() const;
};

}  // namespace ui
