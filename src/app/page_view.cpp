// The open document and its page view: opening, the two renderers (at once, or in timed
// batches behind the loading panel), the page image cache, the zoom and the scroll bars.

#include <filesystem>

#include "app/editor.h"
#include "core/constants.h"
#include "core/theme.h"
#include "platform/utf8_path.h"

namespace {

// An empty page stands in for one that cannot be rendered.
constexpr const char* kFailedPageFill = "#9E9E9E";

std::vector<std::optional<quorel::PageSize>> read_page_sizes(const pdf::Document& doc, int count) {
  std::vector<std::optional<quorel::PageSize>> sizes(static_cast<size_t>(count));
  try {
    // One pass over the page tree for the whole document.
    std::vector<pdf::PageSize> all = doc.page_sizes();
    for (size_t i = 0; i < all.size() && i < sizes.size(); ++i)
      sizes[i] = quorel::PageSize{all[i].width, all[i].height};
    return sizes;
  } catch (const std::exception&) {
    // A damaged page tree: ask page by page, so that one bad page costs only itself.
  }
  for (int i = 0; i < count; ++i) {
    try {
      pdf::PageSize s = doc.page_size(i);
      sizes[static_cast<size_t>(i)] = quorel::PageSize{s.width, s.height};
    } catch (const std::exception&) {
      sizes[static_cast<size_t>(i)].reset();
    }
  }
  return sizes;
}

bool same_document(const std::weak_ptr<const pdf::Bytes>& a,
                   const std::shared_ptr<const pdf::Bytes>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

// ---- Opening

void PDFEditorV10::open_pdf_edit() {
  std::optional<std::string> path = dialogs.open_file({.title = "",
                                                       .initial_dir = get_initial_dir(),
                                                       .filetypes = {{"PDF", "*.pdf"}},
                                                       .default_extension = "",
                                                       .initial_file = ""});
  if (!path) return;
  // The file is read and parsed before anything changes: a file that cannot be opened leaves
  // the open document, its objects, its history and its view (batches included) as they were.
  std::optional<pdf::Document> opened;
  // Taken before the read: a change made while it runs shows as a change at the next save.
  const std::optional<platform::FileStamp> stamp =
      platform::file_stamp(platform::path_from_utf8(*path));
  try {
    opened.emplace(pdf::Document::open_file(platform::path_from_utf8(*path)));
  } catch (const std::exception& e) {
    _show_error("err_pdf_open", "Impossible d'ouvrir le PDF.", e.what());
    return;
  }
  try {
    _set_document(std::move(*opened));
    state.current_file_path = *path;
    state._file_stamp = stamp;
    state.annotations.clear();
    state.selected_annot_ids.clear();
    state.undo_stack.clear();
    state.redo_stack.clear();
    std::vector<std::string> pages;
    pages.reserve(static_cast<size_t>(state.total_pages));
    for (int i = 1; i <= state.total_pages; ++i) pages.push_back(std::to_string(i));
    page_combo.set_values(pages);
    page_combo.set_state(ui::State::normal);
    page_combo.set("1");
    _set_document_modified(false);
    _update_title();
    update_view();
    quorel::save_preferences(
        {{"last_directory", platform::utf8_of(platform::path_from_utf8(*path).parent_path())}});
  } catch (const std::exception& e) {
    _show_error("err_pdf_open", "Impossible d'ouvrir le PDF.", e.what());
  }
}

void PDFEditorV10::_set_document(pdf::Document doc) {
  const int pages = doc.page_count();
  _cancel_render_batch();
  _hide_loading();
  state._page_cache.clear();
  state.doc = std::move(doc);
  state._last_saved_bytes.reset();  // a new document has not been saved yet
  state._file_stamp.reset();
  state.total_pages = pages;
  state._page_sizes = read_page_sizes(*state.doc, pages);
  state._page_sizes_of = state.doc->bytes();
}

const std::vector<std::optional<quorel::PageSize>>& PDFEditorV10::_document_page_sizes() {
  if (!state.doc) {
    state._page_sizes.clear();
    state._page_sizes_of.reset();
  } else if (!same_document(state._page_sizes_of, state.doc->bytes()) ||
             state._page_sizes.size() != static_cast<size_t>(state.total_pages)) {
    state._page_sizes = read_page_sizes(*state.doc, state.total_pages);
    state._page_sizes_of = state.doc->bytes();
  }
  return state._page_sizes;
}

// ---- Rebuilding the view

bool PDFEditorV10::_cancel_render_batch() {
  if (!state._render_batch_job) return false;
  interp.cancel(*state._render_batch_job);
  state._render_batch_job.reset();
  return true;
}

void PDFEditorV10::update_view() {
  _close_edit_field();  // its window item goes with the rest; the text stays as it was
  tk::Canvas c = canvas.ops();
  c.remove("all");
  state._annot_images.clear();
  state._picture_cache.begin_pass();
  state._tk_resources.begin_pass();
  if (!state.doc) return;
  const bool cancelled = _cancel_render_batch();

  const int total = state.total_pages;
  state.tk_images.assign(static_cast<size_t>(total), nullptr);
  state.page_positions.clear();
  const auto& sizes = _document_page_sizes();
  std::vector<quorel::PageSize> layout_sizes(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i]) layout_sizes[i] = *sizes[i];
  }
  quorel::PageLayout layout = quorel::layout_pages(layout_sizes, state.zoom_level);
  for (int p = 0; p < total; ++p) state.page_positions[p] = layout.pages[static_cast<size_t>(p)];
  const quorel::ScrollRegion& r = layout.scroll_region;
  c.set_scrollregion(r.x0, r.y0, r.x1, r.y1);
  auto layout_data = std::make_shared<const LayoutData>(std::move(layout.pages));

  // Batches keep the window responsive while pages are rendered. Pages that are all cached
  // are only placed, which is quick: drawing them at once spares a drag (a rebuild at every
  // pointer motion) a blank canvas and a flashing loading panel.
  bool all_cached = true;
  for (int p = 0; p < total && all_cached; ++p) {
    all_cached = !sizes[static_cast<size_t>(p)] ||
                 state._page_cache.contains(*state.doc, p, state.zoom_level);
  }
  if (quorel::renders_in_batches(total) && !all_cached) {
    _show_loading();
    state._render_batch_job = interp.after(quorel::RENDER_BATCH_DELAY_MS, [this, layout_data] {
      _render_pages_batch(0, layout_data);
    });
  } else {
    if (cancelled) _hide_loading();
    _render_all_pages_sync(layout_data);
  }
}

void PDFEditorV10::_render_all_pages_sync(const std::shared_ptr<const LayoutData>& layout_data) {
  _draw_pages(0, static_cast<int>(layout_data->size()), *layout_data);
  _finish_render_pass();
}

void PDFEditorV10::_draw_pages(int first, int end, const LayoutData& layout_data) {
  // The records of each page, in list order, found in one walk over the list.
  std::vector<std::vector<const quorel::Annotation*>> on_page(static_cast<size_t>(end - first));
  for (const quorel::Annotation& a : state.annotations) {
    if (a.page >= first && a.page < end) on_page[static_cast<size_t>(a.page - first)].push_back(&a);
  }
  for (int p = first; p < end; ++p)
    _draw_page(p, layout_data[static_cast<size_t>(p)], on_page[static_cast<size_t>(p - first)]);
}

void PDFEditorV10::_render_pages_batch(int start_index,
                                       const std::shared_ptr<const LayoutData>& layout_data) {
  state._render_batch_job.reset();  // this timer has fired
  const int total = static_cast<int>(layout_data->size());
  const int end = quorel::batch_end(start_index, total);
  try {
    _draw_pages(start_index, end, *layout_data);
  } catch (...) {
    // The chain ends here: no panel may stay up over a view that will not be finished.
    _hide_loading();
    throw;
  }
  if (end < total) {
    loading_label.set_text(
        quorel::batch_progress_text(text("loading", "Chargement..."), end, total));
    state._render_batch_job = interp.after(quorel::RENDER_BATCH_DELAY_MS, [this, end, layout_data] {
      _render_pages_batch(end, layout_data);
    });
    return;
  }
  _hide_loading();
  _finish_render_pass();
}

void PDFEditorV10::_finish_render_pass() {
  update_selection_box();
  if (state.is_text_mode) _build_selectable_word_layer();
  update_ui_state();
}

std::shared_ptr<tk::Photo> PDFEditorV10::_get_cached_page_image(int page_index) {
  if (!state.doc) return nullptr;
  return state._page_cache.get(interp, *state.doc, page_index, state.zoom_level);
}

void PDFEditorV10::_draw_page(int page, const quorel::PagePos& pos,
                              const std::vector<const quorel::Annotation*>& records) {
  const auto& sizes = _document_page_sizes();
  // A page whose size cannot be read has no place on the canvas.
  if (static_cast<size_t>(page) >= sizes.size() || !sizes[static_cast<size_t>(page)]) return;
  // A layout table older than the document (a document set without a rebuild) draws nothing.
  if (static_cast<size_t>(page) >= state.tk_images.size()) return;
  tk::Canvas c = canvas.ops();
  const std::string page_tag = "page_" + std::to_string(page);
  if (std::shared_ptr<tk::Photo> photo = _get_cached_page_image(page)) {
    state.tk_images[static_cast<size_t>(page)] = photo;
    c.create_image(pos.x, pos.y, photo->name(), {"-anchor", "nw", "-tags", tk::list({page_tag})});
  } else {
    // Rendering failed: an empty page of the size the page reports keeps the layout readable
    // and its objects reachable.
    c.create_rectangle(pos.x, pos.y, pos.x + pos.width, pos.y + pos.height,
                       {"-fill", kFailedPageFill, "-outline", "", "-tags", tk::list({page_tag})});
    state._tk_resources.color(interp, kFailedPageFill);
  }
  const quorel::Point label = quorel::page_label_position(pos);
  const std::string label_color = quorel::color("text", "white");
  const tk::Arg label_font = tk::list({"Arial", 12, "bold"});
  c.create_text(label.x, label.y, quorel::page_label_text(page, state.total_pages),
                {"-fill", label_color, "-font", label_font, "-tags",
                 tk::list({"page_label_" + std::to_string(page)})});
  state._tk_resources.font(interp, label_font);
  state._tk_resources.color(interp, label_color);
  for (const quorel::Annotation* a : records) {
    if (a->type == "text") {
      draw_text_annotation(*a, pos.x, pos.y);
    } else if (a->type == "shape") {
      draw_shape_annotation(*a, pos.x, pos.y);
    } else if (a->type == "image") {
      draw_image_annotation(*a, pos.x, pos.y);
    }
  }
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

// ---- Zoom

void PDFEditorV10::change_zoom(double step) {
  std::optional<double> next = quorel::zoom_after_step(state.zoom_level, step);
  if (!next) return;
  state.zoom_level = *next;
  state._page_cache.clear();
  update_view();
}

tk::Flow PDFEditorV10::on_zoom_wheel(const tk::Event& event) {
  if (!state.doc) return tk::Flow::proceed;
  change_zoom(quorel::wheel_zoom_step(event.delta));
  return tk::Flow::stop;
}

tk::Flow PDFEditorV10::zoom_in(const tk::Event&) {
  change_zoom(quorel::ZOOM_STEP_WHEEL);
  return tk::Flow::stop;
}

tk::Flow PDFEditorV10::zoom_out(const tk::Event&) {
  change_zoom(-quorel::ZOOM_STEP_WHEEL);
  return tk::Flow::stop;
}

// ---- Scroll bars

void PDFEditorV10::on_v_scroll(const std::vector<std::string>& args) {
  canvas.ops().yview(tk::Args(args.begin(), args.end()));
  update_floating_toolbar();
}

void PDFEditorV10::on_h_scroll(const std::vector<std::string>& args) {
  canvas.ops().xview(tk::Args(args.begin(), args.end()));
  update_floating_toolbar();
}
