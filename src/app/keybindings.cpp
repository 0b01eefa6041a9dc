/*
 * Builds the table of the editor's keyboard shortcuts and binds it in Tk, each entry's flag
 * choosing between the whole application and the main window. The handlers refer to the editor
 * without owning it, so it must outlive the bindings.
 */
#include "app/keybindings.h"

#include "app/editor.h"

namespace app {

namespace {

// An object shortcut: the command runs only when no text field has the focus, so a Delete or
// Ctrl+Z typed into a field stays the field's.
tk::EventFn guarded(PDFEditorV10& editor, tk::Flow (PDFEditorV10::*command)(const tk::Event&)) {
  return [&editor, command](const tk::Event& event) {
    // Asked at each key press, not at binding time; a focus query that throws counts as no text
    // field, so the command runs.
    if (text_field_has_focus(editor.interp)) return tk::Flow::proceed;
    return (editor.*command)(event);
  };
}

}  // namespace

std::vector<KeyBinding> get_keybindings(PDFEditorV10& editor) {
  PDFEditorV10* e = &editor;
  return {
      {"<Delete>", guarded(editor, &PDFEditorV10::on_key_delete), "shortcut_delete", false},
      {"<Control-z>", guarded(editor, &PDFEditorV10::undo), "shortcut_undo", true},
      {"<Control-y>", guarded(editor, &PDFEditorV10::redo), "shortcut_redo", true},
      {"<Control-s>",
       [e](const tk::Event&) {
         // Left unguarded, so saving also works while typing in a field.
         e->save_pdf_edit(false);
         return tk::Flow::proceed;
       },
       "shortcut_save", false},
      {"<Control-o>",
       [e](const tk::Event&) {
         e->open_pdf_edit();
         return tk::Flow::proceed;
       },
       "shortcut_open", false},
      {"<Control-c>", guarded(editor, &PDFEditorV10::copy_annotations), "shortcut_copy", false},
      {"<Control-v>", guarded(editor, &PDFEditorV10::paste_annotations), "shortcut_paste", false},
  };
}

void apply_keybindings(PDFEditorV10& editor) {
  // A non-const reference, since each handler is moved out of the temporary list.
  for (KeyBinding& k : get_keybindings(editor)) {
    if (k.application_wide) {
      // Tk's "all" tag also covers widgets in other toplevels, which a binding on the main window
      // does not reach.
      editor._app_bindings[k.sequence] =
          editor.interp.bind("all", k.sequence, std::move(k.handler));
    } else {
      editor.root.bind(k.sequence, std::move(k.handler));
    }
  }
}

}  // namespace app

void PDFEditorV10::install_shortcuts() {
  app::apply_keybindings(*this);
}
