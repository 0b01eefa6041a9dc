#include "app/focus_guard.h"

#include <array>
#include <string_view>

#include "tk/interp.h"

namespace app {

bool text_field_has_focus(tk::Interp& interp) noexcept {
  // Tk classes of the widgets that take typed text on one line; an editable combo box is
  // typed into like an entry.
  static constexpr std::array<std::string_view, 5> kTextClasses{"Entry", "TEntry", "TCombobox",
                                                                "Spinbox", "TSpinbox"};
  try {
    const std::string focus = interp.call({"focus"});
    if (focus.empty()) return false;
    const std::string cls = interp.call({"winfo", "class", focus});
    for (std::string_view c : kTextClasses)
      if (cls == c) return true;
  } catch (...) {
    // The focus window vanished between the two calls.
  }
  return false;
}

}  // namespace app
