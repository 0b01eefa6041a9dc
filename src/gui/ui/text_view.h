#pragma once
// A read-only block of text with a vertical scroll bar, for long texts such as licences.

#include <string>

#include "gui/ui/widget.h"

namespace ui {

struct TextViewOptions {
  std::string text{};
  int width_chars = 80;
  int height_lines = 24;
  std::optional<Font> font{};  // none: a fixed-width font, as licence texts are laid out
  Color fg_color{};            // empty: the theme's entry colours
  Color text_color{};
};

class TextView : public Widget {
 public:
  TextView() = default;
  TextView(const Widget& parent, const TextViewOptions& options = {});
  // The whole text shown (the user cannot change it).
  std::string text() const;

 private:
  struct TextViewCore;
  TextViewCore& core() const;
};

}  // namespace ui
