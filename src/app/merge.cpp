// The Modify tab: its layout, the source list, the thumbnail grid, page striking and the merge.

#include "app/merge.h"

#include <algorithm>
#include <filesystem>

#include "app/editor.h"
#include "core/atomic_write.h"
#include "core/config.h"
#include "core/page_copy.h"
#include "core/save_policy.h"
#include "core/theme.h"
#include "pdf/write.h"
#include "platform/utf8_path.h"

namespace {

// Converts through a filesystem path and back, so the text stays UTF-8 on both sides: "docs/a.pdf"
// gives "a.pdf", and an empty path gives an empty name.
std::string file_name(const std::string& path) {
  return platform::utf8_of(platform::path_from_utf8(path).filename());
}

// The folder of a chosen file, for `last_directory`.
std::string folder_of(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path given = platform::path_from_utf8(path);
  std::filesystem::path absolute = std::filesystem::absolute(given, ec);
  return platform::utf8_of((ec ? given : absolute).parent_path());
}

}  // namespace

// Step 14 of the main window's start-up.
void PDFEditorV10::build_modify_tab() {
  // The folder callback captures the editor and runs again for each file dialog, so the editor
  // must still exist whenever the tab opens one. Until this assignment the hand-over functions
  // find `merge_tab` null and return at once.
  merge_tab =
      std::make_shared<ModifyTab>(*tab_merge, get_t, dialogs, [this] { return get_initial_dir(); });
}

ModifyTab::ModifyTab(ui::Frame& parent_, std::function<quorel::TextTable()> get_translations,
                     platform::Dialogs& dialogs_, std::function<std::string()> initial_dir_)
    : parent(parent_),
      get_t(std::move(get_translations)),
      dialogs(dialogs_),
      initial_dir(std::move(initial_dir_)),
      _thumbnails(parent_.interp(), THUMB_SCALE) {
  _build_ui();
  _show_placeholder();
}

// The table is fetched at each call, so a text built after a language switch is in the new
// language without anything being stored here.
std::string ModifyTab::text(const std::string& key, const std::string& fallback) const {
  return quorel::tr(get_t(), key, fallback);
}

void ModifyTab::_build_ui() {
  const quorel::TextTable t = get_t();
  parent.grid_columnconfigure(1, {"-weight", 1});
  parent.grid_rowconfigure(0, {"-weight", 1});

  // Left column: heading and the four buttons. Its width stays 220 whatever the texts.
  left_frame = ui::Frame(parent, {.width = 220});
  left_frame.grid({"-row", 0, "-column", 0, "-sticky", "nsew", "-padx", 10, "-pady", 10});
  left_frame.pack_propagate(false);
  lbl_heading = ui::Label(left_frame, {.text = quorel::tr(t, "tab_merge"),
                                       .font = ui::Font{"Arial", 12, true},
                                       .fg_color = "transparent",
                                       .anchor = "w"});
  lbl_heading.pack({"-fill", "x", "-padx", 10, "-pady", tk::list({10, 5})});
  btn_add = ui::Button(left_frame,
                       {.text = quorel::tr(t, "add_pdf"), .command = [this] { _add_files(); }});
  btn_add.pack({"-fill", "x", "-padx", 10, "-pady", 5});
  btn_remove = ui::Button(left_frame, {.text = quorel::tr(t, "remove"),
                                       .fg_color = quorel::color("danger"),
                                       .command = [this] { _remove(); }});
  btn_remove.pack({"-fill", "x", "-padx", 10, "-pady", 5});
  btn_clear = ui::Button(left_frame, {.text = quorel::tr(t, "clear_all"),
                                      .fg_color = "transparent",
                                      .border_width = 1,
                                      .command = [this] { _clear(); }});
  btn_clear.pack({"-fill", "x", "-padx", 10, "-pady", 5});
  btn_merge = ui::Button(left_frame, {.text = quorel::tr(t, "merge"),
                                      .font = ui::Font{"Arial", 12, true},
                                      .fg_color = quorel::color("success"),
                                      .command = [this] { _run_merge(); }});
  btn_merge.pack({"-fill", "x", "-padx", 10, "-pady", 15});

  // Right part: the list of sources and the scrolled thumbnail area.
  right_frame = ui::Frame(parent, {.fg_color = "transparent"});
  right_frame.grid({"-row", 0, "-column", 1, "-sticky", "nsew", "-padx", 10, "-pady", 10});
  right_frame.grid_columnconfigure(1, {"-weight", 1});
  right_frame.grid_rowconfigure(0, {"-weight", 1});
  listbox = ui::Listbox(right_frame, {.width_chars = 22,
                                      .font = ui::Font{"Arial", 12},
                                      .fg_color = quorel::color("bg_dark"),
                                      .text_color = "white",
                                      .select_mode = "multiple"});
  listbox.grid({"-row", 0, "-column", 0, "-sticky", "ns", "-padx", tk::list({0, 10}), "-pady", 10});
  content_frame = ui::ScrollableFrame(right_frame, {.fg_color = "transparent", .horizontal = true});
  content_frame.grid({"-row", 0, "-column", 1, "-sticky", "nsew", "-pady", 10});
  content_frame.grid_columnconfigure(0, {"-weight", 1});
}

void ModifyTab::_clear_content() {
  // Cards first, then what shows their photos goes before the photos themselves.
  _cards.clear();
  _headers.clear();
  _placeholder = ui::Label();
  _all_images.clear();
}

void ModifyTab::_show_placeholder() {
  _clear_content();
  if (!sources.empty()) return;
  const quorel::TextTable t = get_t();
  const std::string message =
      quorel::tr(t, "add_pdf") + "\n\n" + quorel::tr(t, "delete_pages", "Supprimer des pages") +
      "\n\n→ " + quorel::tr(t, "delete_hint", "Ajoutez des PDF puis supprimez les pages inutiles.");
  _placeholder = ui::Label(content_frame, {.text = message,
                                           .font = ui::Font{"Arial", 14},
                                           .fg_color = "transparent",
                                           .justify = "center"});
  _placeholder.grid({"-row", 0, "-column", 0, "-padx", 20, "-pady", 50});
}

// The grid is rebuilt from `sources` every time, but the widgets of the last rebuild are
// reused in order and only reconfigured where something differs: making and destroying 1200
// widgets for a 300-page source cost about 0.4 s per struck page.
void ModifyTab::_refresh_display() {
  // Whatever happens, the cache keeps exactly what this rebuild shows.
  struct Pass {
    ThumbnailCache& cache;
    explicit Pass(ThumbnailCache& c) : cache(c) { cache.begin_pass(); }
    ~Pass() { cache.end_pass(); }
  } pass(_thumbnails);
  if (sources.empty()) {
    _show_placeholder();
    return;
  }
  _placeholder = ui::Label();
  _all_images.clear();
  size_t cards = 0, headers = 0;
  int row = 0;
  for (int s = 0; s < static_cast<int>(sources.size()); ++s)
    row += _show_source(s, row, cards, headers);
  _cards.resize(cards);
  _headers.resize(headers);
  // Column 0 takes the spare width, and when five cards do not fit it is also the column Tk
  // would shrink: its card would be crushed and its "✕" hidden. A floor keeps it whole (the
  // row then overflows on the right, where the sideways scroll bar reaches it).
  int widest = 0;
  for (const auto& photo : _all_images) widest = std::max(widest, photo->width());
  const int card = _all_images.empty() ? 0 : std::max(widest, 28) + 2 * 5 + 2 * 1 + 2 * 6;
  content_frame.grid_columnconfigure(0, {"-weight", 1, "-minsize", card});
}

ui::Label& ModifyTab::_header(size_t i) {
  if (i < _headers.size()) return _headers[i];
  _headers.push_back(
      ui::Label(content_frame,
                {.font = ui::Font{"Arial", 12, true}, .fg_color = "transparent", .anchor = "w"}));
  return _headers.back();
}

ModifyTab::Card& ModifyTab::_card(size_t i) {
  if (i < _cards.size()) return _cards[i];
  Card card;
  card.frame =
      ui::Frame(content_frame,
                {.fg_color = quorel::color("bg_section"), .corner_radius = 6, .border_width = 1});
  card.image = ui::Label(card.frame, {.fg_color = quorel::color("bg_section")});
  card.image.grid({"-row", 0, "-column", 0, "-padx", 5, "-pady", 5});
  card.count = ui::Label(card.frame, {.fg_color = "transparent"});
  card.count.grid({"-row", 1, "-column", 0, "-padx", 5, "-pady", 2});
  // The card at place i strikes whatever page it shows at the time of the press.
  card.strike = ui::Button(card.frame, {.text = "✕",
                                        .width = 28,
                                        .height = 28,
                                        .fg_color = quorel::color("danger"),
                                        .command = [this, i] {
                                          if (i >= _cards.size()) return;
                                          _remove_page(_cards[i].src_idx, _cards[i].page_idx);
                                        }});
  card.strike.grid({"-row", 2, "-column", 0, "-padx", 5, "-pady", 5});
  _cards.push_back(std::move(card));
  return _cards.back();
}

int ModifyTab::_show_source(int src_idx, int row, size_t& cards, size_t& headers) {
  const Source& source = sources[static_cast<size_t>(src_idx)];
  if (source.pages_to_keep.empty()) return 0;  // nothing to show, no rows
  const std::vector<int> kept(source.pages_to_keep.begin(), source.pages_to_keep.end());

  // Everything is rendered before anything is placed: a source that fails part-way shows the
  // pages it got and reserves their rows, so the next source never lands on top of them.
  const std::string name = source.data ? text("doc_from_editor", "Document éditeur")
                                       : file_name(source.path.value_or(std::string()));
  bool opened = false;
  int total = 0;
  std::vector<std::shared_ptr<tk::Photo>> photos;
  try {
    ThumbnailCache::Source thumbs =
        source.data
            ? _thumbnails.bytes(source.data)
            : _thumbnails.file(platform::path_from_utf8(source.path.value_or(std::string())));
    total = thumbs.page_count();
    opened = true;
    for (int p : kept) photos.push_back(thumbs.thumbnail(p));
  } catch (const std::exception&) {
    // A source that cannot be opened (gone, damaged) is left out without a message.
    if (!opened) return 0;
  }

  ui::Label& header = _header(headers++);
  header.set_text(name + " (" + std::to_string(kept.size()) + "/" + std::to_string(total) + ")");
  header.grid({"-row", row, "-column", 0, "-columnspan", THUMB_COLUMNS, "-sticky", "w", "-padx", 5,
               "-pady", tk::list({row == 0 ? 5 : 15, 5})});

  const std::string kept_count = std::to_string(kept.size());
  for (size_t k = 0; k < photos.size(); ++k) {
    Card& card = _card(cards++);
    card.src_idx = src_idx;
    card.page_idx = kept[k];
    const int card_row = row + 1 + static_cast<int>(k) / THUMB_COLUMNS;
    const int card_column = static_cast<int>(k) % THUMB_COLUMNS;
    if (card.row != card_row || card.column != card_column) {
      card.frame.grid(
          {"-row", card_row, "-column", card_column, "-padx", 6, "-pady", 6, "-sticky", "nw"});
      card.row = card_row;
      card.column = card_column;
    }
    if (card.image_name != photos[k]->name()) {
      card.image.set_image(photos[k]->name());
      card.image_name = photos[k]->name();
    }
    const std::string count = std::to_string(k + 1) + "/" + kept_count;
    if (card.count_text != count) {
      card.count.set_text(count);
      card.count_text = count;
    }
    _all_images.push_back(photos[k]);
  }
  const int used = static_cast<int>(photos.size());
  return 1 + (used + THUMB_COLUMNS - 1) / THUMB_COLUMNS;
}

void ModifyTab::_add_files() {
  platform::FileDialogOptions options;
  options.initial_dir = _get_initial_dir();
  options.filetypes = {{"PDF", "*.pdf"}};
  const std::vector<std::string> paths = dialogs.open_files(options);
  for (const std::string& path : paths) {
    const bool known = std::any_of(sources.begin(), sources.end(),
                                   [&](const Source& s) { return s.path && *s.path == path; });
    if (known) continue;
    try {
      const int pages = pdf::Document::open_file(platform::path_from_utf8(path)).page_count();
      // A file without pages could bring nothing to a merge, and its entry would show no
      // thumbnail at all: it is refused like a file that cannot be opened.
      if (pages == 0) throw pdf::Error("the document has no pages");
      Source source;
      source.path = path;
      for (int i = 0; i < pages; ++i) source.pages_to_keep.insert(i);
      listbox.append(file_name(path));
      sources.push_back(std::move(source));
      quorel::save_preferences({{"last_directory", folder_of(path)}});
    } catch (const std::exception& e) {
      const quorel::TextTable t = get_t();
      dialogs.show_error(
          quorel::tr(t, "error", "Erreur"),
          quorel::tr(t, "err_pdf_open", "Impossible d'ouvrir le PDF.") + "\n" + e.what());
    }
  }
  _refresh_display();
}

void ModifyTab::_remove() {
  std::vector<int> selected = listbox.selection();
  // Sorting through reverse iterators gives descending order. With rows 1 and 3 selected, removing
  // 3 first leaves row 1 in place; removing 1 first would shift the other to row 2 and the wrong
  // source would go.
  std::sort(selected.rbegin(), selected.rend());
  for (int i : selected) {
    if (i < 0 || i >= static_cast<int>(sources.size())) continue;
    listbox.remove(i);
    sources.erase(sources.begin() + i);
  }
  _refresh_display();
}

void ModifyTab::_clear() {
  listbox.clear();
  sources.clear();
  _refresh_display();
}

void ModifyTab::_remove_page(int src_idx, int page_idx) {
  if (src_idx >= 0 && src_idx < static_cast<int>(sources.size())) {
    // Striking changes just the set of kept pages, never the document itself. Erasing an index
    // that is not in the set does nothing.
    sources[static_cast<size_t>(src_idx)].pages_to_keep.erase(page_idx);
  }
  _refresh_display();
}

void ModifyTab::update_language() {
  const quorel::TextTable t = get_t();
  lbl_heading.set_text(quorel::tr(t, "tab_merge"));
  btn_add.set_text(quorel::tr(t, "add_pdf"));
  btn_remove.set_text(quorel::tr(t, "remove"));
  btn_clear.set_text(quorel::tr(t, "clear_all"));
  btn_merge.set_text(quorel::tr(t, "merge"));
  _refresh_display();
}

std::string ModifyTab::_get_initial_dir() const {
  if (initial_dir) return initial_dir();
  return platform::utf8_of(quorel::home_dir());
}

std::vector<quorel::PageSource> ModifyTab::_kept_page_sources(int* objects) const {
  std::vector<quorel::PageSource> out;
  double estimate = 0;
  for (const Source& s : sources) {
    if (s.pages_to_keep.empty()) continue;
    const std::string name =
        s.path ? file_name(*s.path) : text("doc_from_editor", "Document éditeur");
    std::shared_ptr<const pdf::Bytes> bytes = s.data;
    if (!(s.from_edit && s.data)) {
      if (!s.path) throw pdf::Error(name + ": the document has no file");
      bytes = std::make_shared<const pdf::Bytes>(pdf::read_file(platform::path_from_utf8(*s.path)));
    }
    // Opened here so that a damaged or protected source is named in the error.
    try {
      const pdf::Document doc = pdf::Document::open_bytes(bytes);
      const int count = doc.page_count();
      // The file may have changed since it was added: say which one lost a kept page.
      const int last = *s.pages_to_keep.rbegin();
      if (last >= count)
        throw pdf::Error("page " + std::to_string(last + 1) + " is not in the document (" +
                         std::to_string(count) + (count == 1 ? " page)" : " pages)"));
      if (objects && count > 0)
        estimate += pdf::object_count(doc) * (double(s.pages_to_keep.size()) / count);
    } catch (const pdf::Error& e) {
      throw pdf::Error(name + ": " + e.what());
    }
    out.push_back({s.path ? platform::path_from_utf8(*s.path) : std::filesystem::path(),
                   std::move(bytes), s.pages_to_keep});
  }
  if (objects) *objects = static_cast<int>(estimate);
  return out;
}

void ModifyTab::_run_merge() {
  if (sources.empty()) return;
  const bool any_page = std::any_of(sources.begin(), sources.end(),
                                    [](const Source& s) { return !s.pages_to_keep.empty(); });
  if (!any_page) {
    const quorel::TextTable t = get_t();
    dialogs.show_warning(quorel::tr(t, "error", "Erreur"),
                         quorel::tr(t, "err_no_pages_merge", "Aucune page à fusionner."));
    return;
  }
  platform::FileDialogOptions options;
  options.initial_dir = _get_initial_dir();
  options.filetypes = {{"PDF", "*.pdf"}};
  options.default_extension = ".pdf";
  const std::optional<std::string> destination = dialogs.save_file(options);
  if (!destination || destination->empty()) return;
  const quorel::TextTable t = get_t();
  // Stored before anything is copied: it stays even when the merge fails.
  quorel::save_preferences({{"last_directory", folder_of(*destination)}});
  try {
    // Every source is read before anything is written: one that cannot be read fails the
    // merge and leaves the destination as it was (even when it is one of the sources).
    int objects = 0;
    const std::vector<quorel::PageSource> pages = _kept_page_sources(&objects);
    const pdf::Bytes merged =
        quorel::copy_pages_to_new_document(pages, quorel::garbage_level_for(objects));
    quorel::atomic_write(platform::path_from_utf8(*destination), merged);
  } catch (const std::exception& e) {
    dialogs.show_error(quorel::tr(t, "error", "Erreur"),
                       quorel::tr(t, "err_merge_failed", "Échec de la fusion.") + "\n" + e.what());
    return;
  }
  dialogs.show_info(quorel::tr(t, "success", "Succès"),
                    quorel::tr(t, "merge_success", "Fusion réussie !"));
}
