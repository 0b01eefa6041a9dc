#pragma once
// Appearance mode ("Dark"/"Light") and the built-in colour theme "blue": the default colours of
// every widget of the set. Process-wide, like the widget set itself.
//
// Changing the mode re-colours every live widget that uses a theme default or "transparent";
// colours given explicitly stay as they are.

#include <string>

#include "model/theme.h"

namespace tk {
class Interp;
}

namespace ui {

// "blue" is the only built-in theme; it is also the default. Throws std::invalid_argument for
// any other name.
void set_default_color_theme(const std::string& name);

// "Dark" or "Light" (either case; "System" counts as light, the desktop default here). Other
// values throw std::invalid_argument.
void set_appearance_mode(const std::string& mode);
// "Dark" or "Light".
std::string appearance_mode();
bool dark_mode();

// The theme's colour for a role such as "button.fg" in the current mode. Throws
// std::out_of_range for an unknown role.
const std::string& theme_color(const std::string& role);

// The colour Tk shows for `color` (a name or "#RRGGBB"). Throws tk::Error for an unknown name.
quorel::Rgb rgb_of(tk::Interp& interp, const std::string& color);
// The text colour of a control that is off, over `face`: `preferred` made readable there
// (a contrast of at least DISABLED_TEXT_CONTRAST).
inline constexpr double DISABLED_TEXT_CONTRAST = 4.5;
std::string disabled_text_on(tk::Interp& interp, const std::string& face,
                             const std::string& preferred);

// Sets up the clam ttk theme and the option database of `interp` for the current mode; done
// by the widgets themselves when the first one is created, again at each mode change.
void ensure_styles(tk::Interp& interp);

}  // namespace ui
