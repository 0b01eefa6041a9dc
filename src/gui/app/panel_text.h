#pragma once
// How the sidebar and the floating toolbar show a record's values, and how they enable their
// buttons.

#include <initializer_list>
#include <string>

#include "gui/ui/button.h"
#include "model/annotations.h"

namespace app {

// A size or thickness as the panels show it: "24", "2.5".
std::string number_text(double v);
// A picture's size in points: "200×150".
std::string image_size_text(const quorel::Annotation& a);
// The display name of a text record's font.
std::string font_display_name(const quorel::Annotation& a);
void enable(std::initializer_list<ui::Button*> buttons, bool on);
// The sections and the floating toolbar have fixed dark colours in both appearance modes: their
// texts take the theme's light button text, or a light window's dark text would vanish there.
ui::Color on_dark();

}  // namespace app
