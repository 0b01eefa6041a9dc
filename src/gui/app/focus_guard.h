#pragma once
// The focus guard of the object shortcuts: while a single-line text field holds the keyboard
// focus, Delete, Ctrl+Z/Y/C/V belong to that field and must not touch the objects.

namespace tk {
class Interp;
}

namespace app {

// Whether the widget with the keyboard focus is a text entry field (a plain or themed entry,
// an editable combo box, a spin box; a read-only combo box is a pure chooser). False when
// nothing of this application has the focus.
// Never throws: a focus that cannot be read counts as no text field.
bool text_field_has_focus(tk::Interp& interp) noexcept;

// Whether the widget with the keyboard focus uses the arrow keys itself: a text field, any
// combo box, a list box. Never throws.
bool arrow_keys_widget_has_focus(tk::Interp& interp) noexcept;

}  // namespace app
