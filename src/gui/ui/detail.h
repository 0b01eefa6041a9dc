#pragma once
// Helpers shared by the widgets of src/gui/ui/; not for other code.

#include <string>

#include "gui/ui/widget.h"

namespace ui::detail {

// The live widgets, for re-colouring at an appearance mode change.
void register_core(Widget::Core* core);
void unregister_core(Widget::Core* core);

// A transparent 1×1 photo: a classic widget showing it measures -width/-height in pixels.
const std::string& blank_image(tk::Interp& interp);

// The width, in pixels, at which a label or button that sets none wraps its text: half the
// screen, so that no text (a language file's, say) makes a widget wider than the display.
int default_wraplength(tk::Interp& interp);

// The width (before the screen's scaling, `px`) of the ring a focusable control draws around
// itself: in the colour behind it (or its border's) while another control has the keyboard, in
// the focus colour while it has it.
inline constexpr int kFocusRing = 2;

// A command running `fn`, with the empty string as result.
tk::Command void_command(tk::Interp& interp, std::function<void()> fn);

// "normal", "disabled" or "readonly".
const char* state_name(State s);

// The default frame colour role for a frame inside `parent_path`: windows hold "frame.fg",
// frames inside frames "frame.top_fg".
std::string frame_role(tk::Interp& interp, const std::string& parent_path);

}  // namespace ui::detail
