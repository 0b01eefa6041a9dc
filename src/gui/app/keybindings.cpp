#include "gui/app/keybindings.h"

#include <algorithm>
#include <functional>

#include "gui/app/editor.h"
#include "model/constants.h"

namespace app {

namespace {

// An object shortcut: the command runs only when no text field has the focus, so a Delete or
// Ctrl+Z typed into a field stays the field's.
tk::EventFn guarded(PDFEditorV10& editor, tk::Flow (PDFEditorV10::*command)(const tk::Event&)) {
  return [&editor, command](const tk::Event& event) {
    if (text_field_has_focus(editor.interp)) return tk::Flow::proceed;
    return (editor.*command)(event);
  };
}

// A key of the selected objects: only on the editor tab, and never taken from a widget that
// uses it.
tk::EventFn on_editor_tab(PDFEditorV10& editor, std::function<tk::Flow(const tk::Event&)> fn) {
  return [&editor, fn = std::move(fn)](const tk::Event& event) {
    if (editor.tabview.get() != editor.tab_names.edit) return tk::Flow::proceed;
    if (arrow_keys_widget_has_focus(editor.interp)) return tk::Flow::proceed;
    return fn(event);
  };
}

// The tab `step` places after the one shown, as a click on it would pick it (the hand-over
// included).
tk::EventFn next_tab(PDFEditorV10& editor, int step) {
  return [&editor, step](const tk::Event&) {
    const std::vector<std::string> names = editor.tabview.names();
    const auto at = std::find(names.begin(), names.end(), editor.tabview.get());
    if (names.empty() || at == names.end()) return tk::Flow::proceed;
    const int n = static_cast<int>(names.size());
    const int i = static_cast<int>(at - names.begin());
    editor.tabview.pick(names[static_cast<size_t>(((i + step) % n + n) % n)]);
    return tk::Flow::stop;
  };
}

}  // namespace

std::vector<KeyBinding> get_object_keys(PDFEditorV10& editor) {
  PDFEditorV10* e = &editor;
  auto nudge = [e](double dx, double dy) {
    return [e, dx, dy](const tk::Event& event) {
      const bool shift = (event.state & tk::kShift) != 0;
      // Nothing selected: the arrows move through the document instead.
      if (e->editing.selection().empty()) {
        const double step =
            (shift ? quorel::ARROW_SCROLL_STEP_SHIFT : quorel::ARROW_SCROLL_STEP) * ui::scale();
        return e->on_arrow_scroll(dx * step, dy * step);
      }
      const double step = shift ? quorel::NUDGE_STEP_SHIFT : quorel::NUDGE_STEP;
      return e->nudge_selection(dx * step, dy * step);
    };
  };
  std::vector<KeyBinding> keys = {
      {"<Escape>",
       on_editor_tab(editor, [e](const tk::Event& ev) { return e->clear_selection(ev); }),
       "shortcut_deselect", false},
  };
  // Shift+arrow is its own sequence: Tk prefers it over the plain arrow when Shift is held.
  const struct {
    const char* key;
    double dx, dy;
  } arrows[] = {{"Left", -1, 0}, {"Right", 1, 0}, {"Up", 0, -1}, {"Down", 0, 1}};
  for (const auto& a : arrows) {
    keys.push_back({std::string("<") + a.key + ">", on_editor_tab(editor, nudge(a.dx, a.dy)),
                    "shortcut_nudge", false});
    keys.push_back({std::string("<Shift-") + a.key + ">", on_editor_tab(editor, nudge(a.dx, a.dy)),
                    "shortcut_nudge", false});
  }
  return keys;
}

std::vector<KeyBinding> get_navigation_keys(PDFEditorV10& editor) {
  PDFEditorV10* e = &editor;
  std::vector<KeyBinding> keys = {
      {"<Control-g>",
       [e](const tk::Event&) {
         if (e->tabview.get() != e->tab_names.edit) return tk::Flow::proceed;
         e->edit_sidebar->focus_page_chooser();
         return tk::Flow::stop;
       },
       "shortcut_go_to_page", false},
      {"<Control-f>",
       [e](const tk::Event&) {
         if (e->tabview.get() != e->tab_names.edit) return tk::Flow::proceed;
         e->open_search();
         return tk::Flow::stop;
       },
       "shortcut_find", false},
  };
  // Ctrl+plus and Ctrl+minus step the zoom as the sidebar's buttons do; Ctrl+0 goes back to
  // 100 %. Keyboards give plus as "plus", "equal" (unshifted) or the keypad's key.
  auto zoom = [e](std::function<void()> act) {
    return [e, act = std::move(act)](const tk::Event&) {
      if (e->tabview.get() != e->tab_names.edit || !e->session.doc) return tk::Flow::proceed;
      act();
      return tk::Flow::stop;
    };
  };
  for (const char* k : {"<Control-plus>", "<Control-equal>", "<Control-KP_Add>"})
    keys.push_back(
        {k, zoom([e] { e->change_zoom(quorel::ZOOM_STEP_BUTTON); }), "shortcut_zoom_in", false});
  for (const char* k : {"<Control-minus>", "<Control-KP_Subtract>"})
    keys.push_back(
        {k, zoom([e] { e->change_zoom(-quorel::ZOOM_STEP_BUTTON); }), "shortcut_zoom_out", false});
  for (const char* k : {"<Control-Key-0>", "<Control-KP_0>", "<Control-KP_Insert>"})
    keys.push_back({k, zoom([e] { e->reset_zoom(); }), "shortcut_zoom_reset", false});
  // F3 and Shift+F3 walk through the hits while the search bar is open.
  for (bool back : {false, true}) {
    keys.push_back({back ? "<Shift-F3>" : "<F3>",
                    [e, back](const tk::Event&) {
                      if (!e->search || !e->search->is_open()) return tk::Flow::proceed;
                      back ? e->search->previous() : e->search->next();
                      return tk::Flow::stop;
                    },
                    "shortcut_find", false});
  }
  return keys;
}

std::vector<KeyBinding> get_keybindings(PDFEditorV10& editor) {
  PDFEditorV10* e = &editor;
  return {
      {"<Delete>", guarded(editor, &PDFEditorV10::on_key_delete), "shortcut_delete", false},
      {"<Control-z>", guarded(editor, &PDFEditorV10::undo), "shortcut_undo", true},
      {"<Control-y>", guarded(editor, &PDFEditorV10::redo), "shortcut_redo", true},
      {"<Control-s>",
       [e](const tk::Event&) {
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

std::vector<KeyBinding> get_tab_keys(PDFEditorV10& editor) {
  return {
      {"<Control-Tab>", next_tab(editor, 1), "shortcut_next_tab", false},
      {"<Control-Next>", next_tab(editor, 1), "shortcut_next_tab", false},
      {"<Control-Prior>", next_tab(editor, -1), "shortcut_previous_tab", false},
      // Ctrl+Shift+Tab, as X11 reports it and as Windows does (Tab with Shift held).
      {"<Control-ISO_Left_Tab>", next_tab(editor, -1), "shortcut_previous_tab", false},
      {"<Control-Shift-Tab>", next_tab(editor, -1), "shortcut_previous_tab", false},
  };
}

void apply_keybindings(PDFEditorV10& editor) {
  std::vector<KeyBinding> all = get_keybindings(editor);
  for (KeyBinding& k : get_object_keys(editor)) all.push_back(std::move(k));
  for (KeyBinding& k : get_tab_keys(editor)) all.push_back(std::move(k));
  for (KeyBinding& k : get_navigation_keys(editor)) all.push_back(std::move(k));
  for (KeyBinding& k : all) {
    if (k.application_wide) {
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
