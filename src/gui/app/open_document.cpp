// The open document and its page view's operations: opening, rebuilding (app::PageView places
// and renders the pages), the loading panel, the scroll bars and the wheel.

#include <algorithm>
#include <filesystem>

#include "gui/app/editor.h"
#include "gui/app/focus_guard.h"
#include "gui/app/merge.h"
#include "gui/app/password_prompt.h"
#include "model/constants.h"
#include "model/recent_files.h"
#include "model/theme.h"
#include "pdf/outline.h"
#include "platform/utf8_path.h"

// ---- Opening

void PDFEditorV10::open_pdf_edit() {
  if (!_settle_unsaved_changes()) return;
  std::optional<std::string> path = dialogs.open_file({.title = "",
                                                       .initial_dir = get_initial_dir(),
                                                       .filetypes = {{"PDF", "*.pdf"}},
                                                       .default_extension = "",
                                                       .initial_file = ""});
  if (!path) return;
  open_pdf_path(*path);
}

void PDFEditorV10::open_pdf_path(const std::string& path) {
  // The file is read and parsed before anything changes: a file that cannot be opened leaves
  // the open document, its objects, its history and its view (rendering included) as they were.
  std::optional<pdf::Document> opened;
  // Taken before the read: a change made while it runs shows as a change at the next save.
  const std::optional<platform::FileStamp> stamp =
      platform::file_stamp(platform::path_from_utf8(path));
  try {
    opened = app::open_asking_password(
        dialogs, get_t(),
        std::make_shared<const pdf::Bytes>(pdf::read_file(platform::path_from_utf8(path))),
        platform::utf8_of(platform::path_from_utf8(path).filename()));
  } catch (const std::exception& e) {
    dialogs.show_error(text("error", "Erreur"), app::open_failure_message(get_t(), e));
    return;
  }
  // The password prompt cancelled: the user's own choice, nothing to report.
  if (!opened) return;
  // Said once, before the pages show: the user should check what the repair gave.
  const std::string repaired = app::repair_notice(get_t(), *opened);
  try {
    _set_document(std::move(*opened));
    session.current_file_path = path;
    session.file_stamp = stamp;
    _start_without_records();
    quorel::save_preferences(
        {{"last_directory", platform::utf8_of(platform::path_from_utf8(path).parent_path())},
         {quorel::RECENT_FILES_KEY, quorel::recent_files_with(path)}});
  } catch (const std::exception& e) {
    _show_error("err_pdf_open", "Impossible d'ouvrir le PDF.", e.what());
    return;
  }
  if (!repaired.empty()) dialogs.show_warning(text("warning", "Attention"), repaired);
}

void PDFEditorV10::open_recent_file(const std::string& path) {
  if (!quorel::recent_file_exists(path)) {
    quorel::forget_recent_file(path);
    if (!session.doc) update_view();  // the start screen without it
    dialogs.show_warning(text("warning", "Attention"),
                         text("recent_gone",
                              "Ce fichier n'existe plus ; il est retiré des "
                              "fichiers récents :") +
                             "\n" + path);
    return;
  }
  if (!_settle_unsaved_changes()) return;
  open_pdf_path(path);
}

void PDFEditorV10::open_command_line_files(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (paths.size() == 1) {
    tabview.set(tab_names.edit);
    open_pdf_path(paths.front());
    return;
  }
  if (!merge_tab) return;
  tabview.set(tab_names.merge);
  merge_tab->_add_paths(paths);
}

void PDFEditorV10::_set_document(pdf::Document doc) {
  page_view->set_document(nullptr);
  _hide_loading();
  session.set_document(std::move(doc));
  page_view->set_document(&*session.doc);
  // A new document starts at its first page, whatever the last one showed.
  canvas.ops().xview({"moveto", 0});
  canvas.ops().yview({"moveto", 0});
  if (search) search->document_changed();
  // The outline is read once per document; one that cannot be read shows no section.
  std::vector<pdf::OutlineEntry> outline;
  try {
    outline = pdf::read_outline(*session.doc);
  } catch (const pdf::Error&) {
    outline.clear();
  }
  edit_sidebar->outline().set_entries(std::move(outline));
}

const std::vector<std::optional<quorel::PageSize>>& PDFEditorV10::_document_page_sizes() {
  return page_view->page_sizes();
}

const LayoutData& PDFEditorV10::page_positions() const {
  static const LayoutData none;
  return page_view ? page_view->layout() : none;
}

std::shared_ptr<tk::Photo> PDFEditorV10::shown_page_image(int page) const {
  return page_view ? page_view->shown_image(page) : nullptr;
}

// ---- Rebuilding the view

void PDFEditorV10::update_view() {
  _work_changed();               // every change of the records is shown through here
  gestures->close_edit_field();  // its window item goes with the rest; the text stays as it was
  tk::Canvas c = canvas.ops();
  c.remove("all");
  state._annot_images.clear();
  state._picture_cache.begin_pass();
  state._tk_resources.begin_pass();
  if (!session.doc) {
    if (start_screen) start_screen->draw();
    return;
  }
  page_view->rebuild(state.view_zoom());
  _finish_render_pass();
}

void PDFEditorV10::_draw_page_records(int page, const quorel::PagePos& pos) {
  // The page label's font and colour stay allocated with the drawing's.
  state._tk_resources.font(interp, tk::list({"Arial", 12, "bold"}));
  state._tk_resources.color(interp, quorel::color("text", "white"));
  // The store's index by page: the records of the pages placed, not a walk over the list.
  const quorel::AnnotationStore& records = editing.annotations();
  for (size_t i : records.on_page(page)) {
    const quorel::Annotation& a = records[i];
    if (a.type == "text") {
      draw_text_annotation(a, pos.x, pos.y);
    } else if (a.type == "shape") {
      draw_shape_annotation(a, pos.x, pos.y);
    } else if (a.type == "image") {
      draw_image_annotation(a, pos.x, pos.y);
    }
  }
  if (search) search->draw_page(page, pos);
}

void PDFEditorV10::_on_pages_changed(const std::vector<int>& placed,
                                     const std::vector<int>& dropped) {
  if (censor->on()) {
    censor->drop_layer(dropped);
    censor->add_layer(placed);
  }
  if (search)
    for (int page : dropped) search->page_dropped(page);
  // Handles of an object whose page just came in; none for one whose page left.
  update_selection_box();
}

void PDFEditorV10::_finish_render_pass() {
  update_selection_box();
  if (censor->on()) censor->build_layer();
  update_ui_state();
}

void PDFEditorV10::_render_all_pages_sync() {
  page_view->render_near_now();
}

void PDFEditorV10::_render_pages_batch() {
  page_view->render_step();
}

std::shared_ptr<tk::Photo> PDFEditorV10::_get_cached_page_image(int page_index) {
  if (!session.doc) return nullptr;
  return page_view->image(page_index, state.view_zoom());
}

// ---- Loading panel

void PDFEditorV10::_show_loading(const std::string& shown) {
  loading_label.set_text(shown.empty() ? text("loading", "Chargement...") : shown);
  loading_overlay.place({"-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
  interp.update_idletasks();
}

void PDFEditorV10::_hide_loading() {
  if (loading_overlay) loading_overlay.place_forget();
}

// ---- Scrolling

void PDFEditorV10::on_v_scroll(const std::vector<std::string>& args) {
  canvas.ops().yview(tk::Args(args.begin(), args.end()));
  update_floating_toolbar();
}

void PDFEditorV10::on_h_scroll(const std::vector<std::string>& args) {
  canvas.ops().xview(tk::Args(args.begin(), args.end()));
  update_floating_toolbar();
}

tk::Flow PDFEditorV10::on_scroll_wheel(int units, bool sideways) {
  if (!session.doc || units == 0) return tk::Flow::proceed;
  const tk::Args args{"scroll", units, "units"};
  if (sideways) {
    canvas.ops().xview(args);
  } else {
    canvas.ops().yview(args);
  }
  update_floating_toolbar();
  return tk::Flow::stop;
}

tk::Flow PDFEditorV10::on_page_key(const std::string& keysym) {
  if (!session.doc || app::text_field_has_focus(interp)) return tk::Flow::proceed;
  tk::Canvas c = canvas.ops();
  if (keysym == "Prior" || keysym == "Next") {
    c.yview({"scroll", keysym == "Prior" ? -1 : 1, "pages"});
  } else if (keysym == "Home" || keysym == "End") {
    c.yview({"moveto", keysym == "Home" ? 0 : 1});
  } else {
    return tk::Flow::proceed;
  }
  update_floating_toolbar();
  return tk::Flow::stop;
}

tk::Flow PDFEditorV10::on_arrow_scroll(double dx, double dy) {
  if (!session.doc || app::text_field_has_focus(interp)) return tk::Flow::proceed;
  tk::Canvas c = canvas.ops();
  const std::optional<tk::BBox> region = c.scrollregion();
  if (!region) return tk::Flow::proceed;
  // Moved to a fraction of the region: "scroll N units" would step by a tenth of the window.
  auto move = [](std::pair<double, double> view, double delta, double extent) {
    const double span = view.second - view.first;
    return std::clamp(view.first + delta / extent, 0.0, std::max(0.0, 1.0 - span));
  };
  const double height = region->y1 - region->y0, width = region->x1 - region->x0;
  if (dy != 0 && height > 0) c.yview({"moveto", move(c.yview(), dy, height)});
  if (dx != 0 && width > 0) c.xview({"moveto", move(c.xview(), dx, width)});
  update_floating_toolbar();
  return tk::Flow::stop;
}

void PDFEditorV10::_bring_page_into_view(int page) {
  if (!session.doc || !page_view) return;
  page_view->bring_into_view(page);
  update_floating_toolbar();
}

void PDFEditorV10::_reveal_canvas_box(const quorel::Rect& box) {
  tk::Canvas c = canvas.ops();
  const std::optional<tk::BBox> region = c.scrollregion();
  if (!region) return;
  const double w = tk::to_double(interp.call({"winfo", "width", canvas.path()}));
  const double h = tk::to_double(interp.call({"winfo", "height", canvas.path()}));
  const double x0 = c.canvasx(0), y0 = c.canvasy(0);
  const double height = region->y1 - region->y0, width = region->x1 - region->x0;
  // Outside the view: the box comes to a third of the view's height, and into it sideways.
  if ((box.y0 < y0 || box.y1 > y0 + h) && height > 0)
    c.yview({"moveto", std::clamp((box.y0 - h / 3 - region->y0) / height, 0.0, 1.0)});
  if ((box.x0 < x0 || box.x1 > x0 + w) && width > 0)
    c.xview({"moveto", std::clamp((box.x0 - w / 4 - region->x0) / width, 0.0, 1.0)});
  if (page_view) page_view->viewport_changed();
  update_floating_toolbar();
}

void PDFEditorV10::_on_canvas_view(ui::Scrollbar& bar, const std::vector<std::string>& args) {
  tk::Args words{bar.path(), "set"};
  words.insert(words.end(), args.begin(), args.end());
  interp.call(words);
  if (page_view) page_view->viewport_changed();
}

void PDFEditorV10::_start_without_records() {
  editing.reset();
  edit_sidebar->set_pages(session.total_pages);
  _update_title();
  update_view();
}
