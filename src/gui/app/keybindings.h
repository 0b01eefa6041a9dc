#pragma once
// The keyboard shortcuts: one table, installed once on the main window at start-up.
//
// Ctrl+Z and Ctrl+Y are bound application-wide (Tk's "all" tag: every widget of every window,
// the settings dialog included); the other keys on the main window only, so they fire for a
// key pressed in any of its widgets and not in other windows. Letters are the lower-case
// keys: Ctrl+Shift+Z is not a shortcut.
//
// A key reaches a widget's own bindings first (a text field inserts or deletes), then the main
// window's shortcut, then the application-wide one; a handler that returns Flow::stop (Tcl's
// `break`) ends it there. The object shortcuts (Delete, Ctrl+Z/Y/C/V) leave the editor alone
// and the key to the field while a text field has the focus.
//
// Contract: the editor outlives the bindings (it owns them). Handlers never throw into Tcl:
// the interpreter's trampolines turn an exception into a background error.

#include <string>
#include <vector>

#include "gui/app/focus_guard.h"
#include "gui/tk/interp.h"

class PDFEditorV10;

namespace app {

struct KeyBinding {
  std::string sequence;         // Tk event sequence, e.g. "<Control-z>"
  tk::EventFn handler;          // Flow::stop consumes the key
  std::string description_key;  // text key of the shortcut's description
  bool application_wide = false;
};

// The shortcut table of `editor`, in order: Delete, Ctrl+Z, Ctrl+Y, Ctrl+S, Ctrl+O, Ctrl+C,
// Ctrl+V.
std::vector<KeyBinding> get_keybindings(PDFEditorV10& editor);

// The keys of the selected objects, beside the table: Escape empties the selection and the
// arrow keys move it by NUDGE_STEP points (NUDGE_STEP_SHIFT with Shift). They act only while
// the editor tab is shown and leave the key to a focused field, combo box or list box, which
// use the arrows themselves; with nothing selected the arrows scroll the page view by
// ARROW_SCROLL_STEP pixels (ARROW_SCROLL_STEP_SHIFT with Shift) and Escape goes on.
std::vector<KeyBinding> get_object_keys(PDFEditorV10& editor);
// Finding one's way on the editor tab: Ctrl+G puts the keyboard in the target page chooser
// (Enter there goes to the page typed); Ctrl+F opens the search bar, F3 and Shift+F3 go to
// the next and previous hit while it is open.
std::vector<KeyBinding> get_navigation_keys(PDFEditorV10& editor);

// Ctrl+Tab and Ctrl+Page Down show the next tab, Ctrl+Shift+Tab and Ctrl+Page Up the previous
// one, as a click on it does (the hand-over included).
std::vector<KeyBinding> get_tab_keys(PDFEditorV10& editor);

// Installs every entry of the table and the object keys on the main window, replacing earlier
// bindings of the same sequences.
void apply_keybindings(PDFEditorV10& editor);

}  // namespace app
