#pragma once
// Colour palettes: colour role → colour text ("#RRGGBB" or a Tk colour name).

#include <array>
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

// A colour as three fractions in [0, 1] (red, green, blue, as the screen shows them).
using Rgb = std::array<double, 3>;
// "#RRGGBB".
std::string rgb_hex(const Rgb& c);
// `a` moved by the fraction `t` toward `b`.
Rgb mix(const Rgb& a, const Rgb& b, double t);
// The contrast of two colours as the usual readability guidelines measure it: from 1 (the same
// lightness) to 21 (black on white).
double contrast_ratio(const Rgb& a, const Rgb& b);
// `text` itself when it reaches `ratio` against `background`, else moved step by step toward
// black or white (whichever stands out more there) until it does; any colour has a contrast of
// 4.5 or more with black or with white.
Rgb readable_on(const Rgb& text, const Rgb& background, double ratio);

}  // namespace quorel
