#pragma once
// Colour palettes: colour role → colour text ("#RRGGBB" or a Tk colour name).

#include <map>
#include <string>

namespace quorel {

using Palette = std::map<std::string, std::string>;

extern const Palette COLORS_DARK;
extern const Palette COLORS_LIGHT;
// "dark" and "light".
const std::map<std::string, const Palette*>& THEMES();

// The active palette; a copy of the dark one until `set_theme` is called.
extern Palette COLORS;

// Makes the palette named `theme_name` (dark for any unknown name) the active one and returns
// a copy of it; the stored palettes never change.
Palette set_theme(const std::string& theme_name);

// The active palette's colour for `role`, or `fallback` when it lacks the role.
std::string color(const std::string& role, const std::string& fallback = "");

}  // namespace quorel
