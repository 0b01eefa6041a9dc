#include "gui/app/focus_guard.h"

#include "gui/tk/interp.h"

namespace app {

bool text_field_has_focus(tk::Interp& interp) noexcept {
  try {
    const std::string w = interp.call({"focus"});
    if (w.empty()) return false;
    const std::string cls = interp.call({"winfo", "class", w});
    if (cls == "Entry" || cls == "TEntry" || cls == "Spinbox" || cls == "TSpinbox") return true;
    // A combo box one can type into holds a text field; a read-only one is a pure chooser.
    if (cls == "TCombobox")
      return interp.call({w, "instate", tk::list({"!readonly", "!disabled"})}) == "1";
  } catch (...) {
    // The focus window vanished between the two calls.
  }
  return false;
}

bool arrow_keys_widget_has_focus(tk::Interp& interp) noexcept {
  if (text_field_has_focus(interp)) return true;
  try {
    const std::string w = interp.call({"focus"});
    if (w.empty()) return false;
    const std::string cls = interp.call({"winfo", "class", w});
    return cls == "TCombobox" || cls == "Listbox";
  } catch (...) {
    return false;
  }
}

}  // namespace app
