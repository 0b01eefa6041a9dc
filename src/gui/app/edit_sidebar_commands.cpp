// The editor's side of the edit tab's sidebar: its commands wired to the editor's operations.

#include "gui/app/editor.h"
#include "model/constants.h"

// Creates the edit tab's sidebar and connects it to the editor through hooks. The sidebar reports
// a command, or a string such as a path, shape kind or font name, and the lambdas here pass it to
// the matching editor operation; other hooks let it read the text table and the censor mode. The
// lambdas capture `this`, which stays valid because the editor owns the sidebar and cannot be
// copied. No widgets are requested here: `setup_edit_tab` calls `build` on the sidebar right
// afterwards.
void PDFEditorV10::_build_edit_sidebar() {
  using Command = app::EditSidebar::Command;
  // The editor's forwarding members, such as `toggle_add_section`, dereference this pointer
  // unchecked, so it must be set before any of them runs.
  edit_sidebar = std::make_unique<app::EditSidebar>(
      interp, session,
      app::EditSidebar::Hooks{
          .table = [this] { return get_t(); },
          .command =
              [this](Command c) {
                // There is no default case: a command without a case here would silently do
                // nothing.
                switch (c) {
                  case Command::open:
                    return open_pdf_edit();
                  case Command::save:
                    // `save_pdf_edit` returns a bool while the lambda's deduced return type is
                    // void, so the call and the return stay separate; returning its result would
                    // not compile.
                    save_pdf_edit(false);
                    return;
                  case Command::save_as:
                    save_pdf_edit(true);
                    return;
                  case Command::go_to_target_page:
                    // The page comes from the target page chooser's text, read at the moment of
                    // the command.
                    return _bring_page_into_view(_target_page());
                  case Command::search:
                    return open_search();
                  case Command::add_text:
                    return add_text_object();
                  case Command::add_censure:
                    return add_censure_object();
                  case Command::toggle_censor_mode:
                    // The `censor_mode_on` hook below reads back the state this toggles.
                    return toggle_text_selection();
                  case Command::add_image:
                    return add_image_object();
                  case Command::change_color:
                    return change_color();
                  case Command::font_smaller:
                    return change_font_size(-2);
                  case Command::font_larger:
                    return change_font_size(2);
                  case Command::thinner:
                    return change_thickness(-1);
                  case Command::thicker:
                    return change_thickness(1);
                  case Command::toggle_filled:
                    return toggle_filled();
                  case Command::delete_object:
                    return delete_selected_object();
                  case Command::bring_to_front:
                    return bring_to_front();
                  case Command::send_to_back:
                    return send_to_back();
                  case Command::add_page_numbers:
                    return add_page_numbers();
                  case Command::zoom_out:
                    // The same constant serves both directions. `change_zoom` refuses a step that
                    // would leave 0.2 to 4.0 instead of clamping it, so zooming in at 4.0 changes
                    // nothing.
                    return change_zoom(-quorel::ZOOM_STEP_BUTTON);
                  case Command::zoom_in:
                    return change_zoom(quorel::ZOOM_STEP_BUTTON);
                  case Command::fit_width:
                    return fit_width();
                  case Command::fit_page:
                    return fit_page();
                }
              },
          .open_recent = [this](const std::string& path) { open_recent_file(path); },
          .add_shape = [this](const std::string& kind) { add_shape_object(kind); },
          .change_font_family = [this](const std::string& name) { change_font_family(name); },
          .censor_mode_on = [this] { return is_text_mode(); },
          .bring_page_into_view = [this](int page) { _bring_page_into_view(page); },
          .scroll_to_destination = [this](int page, double y) { _scroll_to_destination(page, y); },
          .show_info = [this](const std::string& title,
                              const std::string& text) { dialogs.show_info(title, text); },
      });
}
