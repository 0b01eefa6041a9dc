#pragma once
// A text (or picture) label.

#include <optional>

#include "gui/ui/widget.h"

namespace ui {

struct LabelOptions {
  std::string text{};
  int width = 0;  // interface pixels; 0: fit the content
  int height = 0;
  std::optional<Font> font{};  // none: the default font
  Color fg_color = "transparent";
  Color text_color{};  // empty: the theme's label text colour
  std::string anchor = "center";
  std::string justify = "center";  // of wrapped lines
  int wraplength = 0;   // interface pixels; 0: at half the screen (detail::default_wraplength)
  std::string image{};  // a photo's name, shown instead of the text
};

class Label : public Widget {
 public:
  Label() = default;
  Label(const Widget& parent, const LabelOptions& options = {});
  void set_text(const std::string& text);
  std::string text() const;
  void set_text_color(const Color& c);
  void set_fg_color(const Color& c);
  void set_font(const Font& f);
  // Sets the width in pixels (0: fit the content).
  void set_width(int width);
  // Shows a photo (by name); an empty name shows the text again.
  void set_image(const std::string& image);

 private:
  struct LabelCore;
  LabelCore& core() const;
};

}  // namespace ui
