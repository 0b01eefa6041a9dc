// The Modify tab: its layout, the source list, the thumbnail grid, page striking and the merge.

#include "gui/app/merge.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "gui/app/editor.h"
#include "gui/app/password_prompt.h"
#include "model/atomic_write.h"
#include "model/config.h"
#include "model/page_layout.h"
#include "model/theme.h"
#include "model/utils.h"
#include "pdf/ops/copy_pages.h"
#include "pdf/write.h"
#include "platform/file_replace.h"
#include "platform/full_path.h"
#include "platform/utf8_path.h"

namespace {

// The name is cut by the filesystem library, so the platform's own separators decide where it
// begins.
std::string file_name(const std::string& path) {
  return platform::utf8_of(platform::path_from_utf8(path).filename());
}

// The characters a list entry shows at most: the list is 22 average characters wide.
constexpr size_t kListChars = 24;

// The folder of a chosen file, for `last_directory`.
std::string folder_of(const std::string& path) {
  // Made a full path first: the parent of a bare name such as "a.pdf" is empty, which would leave
  // no folder to remember.
  return platform::utf8_of(platform::full_path(platform::path_from_utf8(path)).parent_path());
}

}  // namespace

// The Modify tab, built during the main window's start-up once the tab view is there.
void PDFEditorV10::build_modify_tab() {
  // The last argument calls back into this editor, so the editor must outlive the tab.
  merge_tab =
      std::make_shared<ModifyTab>(*tab_merge, get_t, dialogs, [this] { return get_initial_dir(); });
}

// Texts are asked from `get_translations` at each use instead of being copied here, so a language
// switch needs no new tab, only update_language().
ModifyTab::ModifyTab(ui::Frame& parent_, std::function<quorel::TextTable()> get_translations,
                     platform::Dialogs& dialogs_, std::function<std::string()> initial_dir_)
    : parent(parent_),
      get_t(std::move(get_translations)),
      dialogs(dialogs_),
      initial_dir(std::move(initial_dir_)) {
  _build_ui();
  // Must come after _build_ui(): the placeholder is drawn by `grid`, which is created there.
  _show_placeholder();
}

// The pending timer's callback holds `this`, so it must not fire once the tab is gone. A zero
// timer means that none is pending.
ModifyTab::~ModifyTab() {
  if (merge_timer_) parent.interp().cancel(merge_timer_);
}

// Fetches the table anew on each call, so the result follows the language shown at that moment;
// `fallback` serves when the table lacks the key.
std::string ModifyTab::text(const std::string& key, const std::string& fallback) const {
  return quorel::tr(get_t(), key, fallback);
}

void ModifyTab::_build_ui() {
  const quorel::TextTable t = get_t();
  // Column 1 and row 0 take the spare room: the right part grows with the window while the left
  // column keeps its width.
  parent.grid_columnconfigure(1, {"-weight", 1});
  parent.grid_rowconfigure(0, {"-weight", 1});

  // Left column: heading and the four buttons. Its width stays 220 whatever the texts.
  left_frame = ui::Frame(parent, {.width = 220});
  left_frame.grid({"-row", 0, "-column", 0, "-sticky", "nsew", "-padx", 10, "-pady", 10});
  // This is what holds the width: with propagation on, Tk would resize the frame to fit the
  // widgets packed in it.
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
  // The order of the sources is the order of the merge.
  move_row = ui::Frame(left_frame, {.fg_color = "transparent"});
  move_row.pack({"-fill", "x", "-padx", 10, "-pady", 5});
  // Columns of one uniform group share the width in proportion to their weights, so both buttons
  // stay equally wide even when one translated label is longer.
  move_row.grid_columnconfigure(0, {"-weight", 1, "-uniform", "move"});
  move_row.grid_columnconfigure(1, {"-weight", 1, "-uniform", "move"});
  btn_move_up = ui::Button(move_row, {.text = quorel::tr(t, "move_up", "▲ Monter"),
                                      .fg_color = "transparent",
                                      .border_width = 1,
                                      .command = [this] { _move_source(-1); }});
  btn_move_up.grid({"-row", 0, "-column", 0, "-sticky", "ew", "-padx", tk::list({0, 3})});
  btn_move_down = ui::Button(move_row, {.text = quorel::tr(t, "move_down", "▼ Descendre"),
                                        .fg_color = "transparent",
                                        .border_width = 1,
                                        .command = [this] { _move_source(1); }});
  btn_move_down.grid({"-row", 0, "-column", 1, "-sticky", "ew", "-padx", tk::list({3, 0})});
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
  // Several entries can be selected for _remove(), while _move_source() acts only when exactly one
  // is. Row i of the list stands for sources[i], so every change must keep the two in step.
  listbox = ui::Listbox(right_frame, {.width_chars = 22,
                                      .font = ui::Font{"Arial", 12},
                                      .fg_color = quorel::color("bg_dark"),
                                      .text_color = "white",
                                      .select_mode = "multiple"});
  // An entry cut short shows its whole path where the pointer rests.
  listbox.show_tips([this](int i) {
    // A document from the editor has no path, and a row may lie outside `sources`; both give an
    // empty tip.
    return i >= 0 && static_cast<size_t>(i) < sources.size() && sources[static_cast<size_t>(i)].path
               ? *sources[static_cast<size_t>(i)].path
               : std::string();
  });
  listbox.grid({"-row", 0, "-column", 0, "-sticky", "ns", "-padx", tk::list({0, 10}), "-pady", 10});
  content_frame = ui::Frame(right_frame, {.fg_color = "transparent"});
  content_frame.grid({"-row", 0, "-column", 1, "-sticky", "nsew", "-pady", 10});
  // The callbacks receive the `src_idx` that _refresh_display() put in each entry, thus a position
  // in `sources`, and a zero-based page index.
  grid = std::make_unique<app::ThumbnailGrid>(
      // Drawn in the screen's pixels: at 150 % a thumbnail has 1.5 times as many.
      content_frame, THUMB_SCALE * ui::scale(),
      [this](int src_idx, int page_idx) { _toggle_page(src_idx, page_idx); });
  grid->set_turned(
      [this](int src_idx, int page_idx, int quarters) { _turn_page(src_idx, page_idx, quarters); });

  // Made last, so that it lies above the rest of the tab.
  progress_panel = ui::Frame(parent, {.fg_color = quorel::color("bg_dark"), .corner_radius = 8});
  // The panel is built here but given to no geometry manager, so it stays invisible until
  // _show_progress() places it.
  progress_label = ui::Label(progress_panel, {.text = "", .font = ui::Font{"Arial", 14}});
  progress_label.pack({"-padx", 30, "-pady", tk::list({20, 10})});
  btn_cancel_merge = ui::Button(progress_panel, {.text = quorel::tr(t, "cancel", "Annuler"),
                                                 .fg_color = "transparent",
                                                 .border_width = 1,
                                                 .command = [this] { _cancel_merge(); }});
  btn_cancel_merge.pack({"-padx", 30, "-pady", tk::list({0, 20})});
}

// Called at every tick of a running merge, so it touches the widgets only when something differs:
// the text when the count moved on, the placing when the panel is not yet up.
void ModifyTab::_show_progress(int done, int total) {
  const std::string shown = quorel::batch_progress_text(text("merging", "Fusion..."), done, total);
  if (progress_label.text() != shown) progress_label.set_text(shown);
  if (progress_panel.manager() != "place")
    progress_panel.place({"-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
}

// Only takes the panel off the screen; the widgets remain and the next merge places them again.
void ModifyTab::_hide_progress() {
  progress_panel.place_forget();
}

void ModifyTab::_show_placeholder() {
  const quorel::TextTable t = get_t();
  const std::string message =
      quorel::tr(t, "add_pdf") + "\n\n" + quorel::tr(t, "delete_pages", "Supprimer des pages") +
      "\n\n→ " + quorel::tr(t, "delete_hint", "Ajoutez des PDF puis supprimez les pages inutiles.");
  grid->show_placeholder(message);
}

// Rebuilds the whole grid from `sources`. The methods that change sources, pages or turns call it
// last, once the list is consistent, because on_change() runs first and may look at the new state.
void ModifyTab::_refresh_display() {
  // Every change of the list ends here.
  if (on_change) on_change();
  if (sources.empty()) {
    _show_placeholder();
    return;
  }
  std::vector<app::ThumbnailGrid::Entry> entries;
  for (int s = 0; s < static_cast<int>(sources.size()); ++s) {
    const Source& source = sources[static_cast<size_t>(s)];
    const std::string name = source.data ? text("doc_from_editor", "Document éditeur")
                                         : file_name(source.path.value_or(std::string()));
    try {
      app::ThumbnailGrid::Entry entry;
      // The position in `sources`, not in `entries`: the two differ once a source has been left
      // out. With the second of three unreadable, the entries carry 0 and 2, and a click still
      // reaches the right source.
      entry.src_idx = s;
      // Documents from the editor are cached by their bytes, files by path and password;
      // _source_with_page() builds its keys the same way.
      entry.key = source.data ? grid->cache().bytes(source.data)
                              : grid->cache().file(
                                    platform::path_from_utf8(source.path.value_or(std::string())),
                                    source.password);
      const int total = grid->cache().open(entry.key).doc.page_count();
      // Every page has its card, struck or kept; kept pages the document no longer has (a
      // file replaced since) show none.
      for (int p = 0; p < total; ++p) {
        entry.pages.push_back(p);
        if (!source.pages_to_keep.count(p)) entry.struck.insert(p);
      }
      entry.turns = source.turns;
      entry.struck_text = text("page_struck", "Supprimée");
      // Kept pages over all pages: a four-page a.pdf with two pages struck reads "a.pdf (2/4)".
      entry.header = name + " (" + std::to_string(source.pages_to_keep.size()) + "/" +
                     std::to_string(total) + ")";
      // Every page struck: the header stays, saying so, rather than a blank place.
      if (source.pages_to_keep.empty())
        entry.header += " — " + text("all_pages_struck", "toutes les pages sont supprimées");
      // Added only once complete, so an exception in the steps above drops the whole entry and
      // never leaves half of one.
      entries.push_back(std::move(entry));
    } catch (const std::exception&) {
      // A source that cannot be opened (gone, damaged) is left out without a message.
    }
  }
  grid->show(std::move(entries));
}

void ModifyTab::_add_files() {
  platform::FileDialogOptions options;
  options.initial_dir = _get_initial_dir();
  options.filetypes = {{"PDF", "*.pdf"}};
  _add_paths(dialogs.open_files(options));
}

// Each path is handled on its own: one that is known, refused or unreadable is passed over and the
// rest are still added. The grid is refreshed once, after the last.
void ModifyTab::_add_paths(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    // The same file under another name (another case on Windows, a link) is the same source.
    const bool known = std::any_of(sources.begin(), sources.end(), [&](const Source& s) {
      // The plain comparison comes first, so the file system is asked only when the spellings
      // differ. Sources without a path never count as known.
      return s.path && (*s.path == path || platform::same_file(platform::path_from_utf8(*s.path),
                                                               platform::path_from_utf8(path)));
    });
    if (known) continue;
    try {
      // The bytes read here serve to check the file and find its password; the source keeps only
      // path and password, so thumbnails and merge go back to the file.
      const std::optional<pdf::Document> opened = app::open_asking_password(
          dialogs, get_t(),
          std::make_shared<const pdf::Bytes>(pdf::read_file(platform::path_from_utf8(path))),
          file_name(path));
      if (!opened) continue;  // the password prompt cancelled: nothing to report
      const pdf::Document& doc = *opened;
      const int pages = doc.page_count();
      // A file without pages could bring nothing to a merge, and its entry would show no
      // thumbnail at all: it is refused like a file that cannot be opened.
      if (pages == 0) {
        const quorel::TextTable t = get_t();
        dialogs.show_error(quorel::tr(t, "error", "Erreur"),
                           quorel::tr(t, "err_pdf_open", "Impossible d'ouvrir le PDF.") +
                               "\nthe document has no pages");
        continue;
      }
      Source source;
      source.path = path;
      // Kept so that the thumbnails and the merge can open the file without asking again.
      source.password = doc.password();
      // A new source starts with all its pages kept, counted from zero: three pages give {0, 1,
      // 2}.
      for (int i = 0; i < pages; ++i) source.pages_to_keep.insert(i);
      // The shortened name is for display only; the full path stays in the source. Row and source
      // are appended together to keep their indices equal.
      listbox.append(quorel::elide_middle(file_name(path), kListChars));
      sources.push_back(std::move(source));
      // Saved for each file added, so after several the folder of the last one remains.
      quorel::save_preferences({{"last_directory", folder_of(path)}});
    } catch (const std::exception& e) {
      const quorel::TextTable t = get_t();
      dialogs.show_error(quorel::tr(t, "error", "Erreur"), app::open_failure_message(t, e));
    }
  }
  _refresh_display();
}

void ModifyTab::_remove() {
  std::vector<int> selected = listbox.selection();
  // Highest index first, because each removal shifts the rows after it: with rows 1 and 3
  // selected, removing 1 first would turn 3 into 2 and the wrong source would go.
  std::sort(selected.rbegin(), selected.rend());
  for (int i : selected) {
    if (i < 0 || i >= static_cast<int>(sources.size())) continue;
    listbox.remove(i);
    sources.erase(sources.begin() + i);
  }
  _refresh_display();
}

// `step` is -1 for up and 1 for down. Nothing happens unless exactly one row is selected and its
// new place lies inside the list: with three sources, row 2 moved down would become 3 and is
// refused.
void ModifyTab::_move_source(int step) {
  const std::vector<int> selected = listbox.selection();
  if (selected.size() != 1) return;
  const int from = selected.front();
  const int to = from + step;
  if (from < 0 || to < 0 || to >= static_cast<int>(sources.size()) ||
      from >= static_cast<int>(sources.size()))
    return;
  std::swap(sources[static_cast<size_t>(from)], sources[static_cast<size_t>(to)]);
  // The list is refilled from a swapped copy of its texts, so the rows follow the sources.
  std::vector<std::string> entries = listbox.items();
  std::swap(entries[static_cast<size_t>(from)], entries[static_cast<size_t>(to)]);
  listbox.clear();
  for (const std::string& e : entries) listbox.append(e);
  // Refilling lost the selection; selecting the new place lets repeated clicks carry the same
  // source further.
  listbox.select(to);
  _refresh_display();
}

void ModifyTab::_clear() {
  listbox.clear();
  sources.clear();
  _refresh_display();
}

// Strikes the page without taking away its card: the index leaves `pages_to_keep` and the grid
// then shows it as struck. Its turn is kept, so a page brought back is still turned.
void ModifyTab::_remove_page(int src_idx, int page_idx) {
  if (src_idx >= 0 && src_idx < static_cast<int>(sources.size())) {
    sources[static_cast<size_t>(src_idx)].pages_to_keep.erase(page_idx);
  }
  _refresh_display();
}

// The source at `src_idx`, when it still has page `page_idx`: a source gone or damaged has no
// page to bring back or turn.
ModifyTab::Source* ModifyTab::_source_with_page(int src_idx, int page_idx) {
  if (src_idx < 0 || src_idx >= static_cast<int>(sources.size()) || page_idx < 0) return nullptr;
  Source& source = sources[static_cast<size_t>(src_idx)];
  try {
    const ThumbnailCache::KeyPtr key =
        source.data ? grid->cache().bytes(source.data)
                    : grid->cache().file(platform::path_from_utf8(source.path.value_or("")),
                                         source.password);
    // The count is taken from the opened document because `pages_to_keep` cannot tell a struck
    // page from one that does not exist.
    if (page_idx >= grid->cache().open(key).doc.page_count()) return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
  // Points into `sources`, so it is good only until that vector changes; callers use it at once.
  return &source;
}

void ModifyTab::_restore_page(int src_idx, int page_idx) {
  Source* found = _source_with_page(src_idx, page_idx);
  if (!found) return;
  Source& source = *found;
  source.pages_to_keep.insert(page_idx);
  _refresh_display();
}

// Adds quarter turns to the page's stored angle, negative `quarters` turning the other way. Struck
// pages can be turned too, since only the page's existence is checked.
void ModifyTab::_turn_page(int src_idx, int page_idx, int quarters) {
  Source* found = _source_with_page(src_idx, page_idx);
  if (!found) return;
  Source& source = *found;
  // The remainder of a negative number is negative in C++, hence the second step: from 0, one
  // quarter back gives -90, then 270. From 270, one quarter on gives 360, then 0.
  const int degrees = ((source.turns[page_idx] + 90 * quarters) % 360 + 360) % 360;
  if (degrees == 0) {
    // An upright page has no entry, not even the zero that the lookup above may have created.
    // Turning a page full circle thus leaves the map as it was, and unchanged_since_merge() sees
    // no change.
    source.turns.erase(page_idx);
  } else {
    source.turns[page_idx] = degrees;
  }
  _refresh_display();
}

// An index outside `sources` counts as not kept and goes to _restore_page(), which ignores it.
void ModifyTab::_toggle_page(int src_idx, int page_idx) {
  const bool kept = src_idx >= 0 && src_idx < static_cast<int>(sources.size()) &&
                    sources[static_cast<size_t>(src_idx)].pages_to_keep.count(page_idx);
  if (kept) {
    _remove_page(src_idx, page_idx);
  } else {
    _restore_page(src_idx, page_idx);
  }
}

void ModifyTab::update_language() {
  const quorel::TextTable t = get_t();
  lbl_heading.set_text(quorel::tr(t, "tab_merge"));
  btn_add.set_text(quorel::tr(t, "add_pdf"));
  btn_remove.set_text(quorel::tr(t, "remove"));
  btn_clear.set_text(quorel::tr(t, "clear_all"));
  btn_merge.set_text(quorel::tr(t, "merge"));
  btn_move_up.set_text(quorel::tr(t, "move_up", "▲ Monter"));
  btn_move_down.set_text(quorel::tr(t, "move_down", "▼ Descendre"));
  // The entries of documents from the editor are named in the language shown.
  for (size_t i = 0; i < sources.size() && static_cast<int>(i) < listbox.size(); ++i)
    if (!sources[i].path) listbox.set(static_cast<int>(i), quorel::tr(t, "doc_from_editor"));
  // The grid holds translated text as well (headers, the mark on struck pages, the placeholder),
  // so it is rebuilt.
  _refresh_display();
}

std::string ModifyTab::_get_initial_dir() const {
  if (initial_dir) return initial_dir();
  return platform::utf8_of(quorel::home_dir());
}

// Builds the merge's input as copies in list order, so later changes of the tab do not reach a
// running job. Sources with every page struck are left out.
std::vector<quorel::PageSource> ModifyTab::_kept_page_sources() const {
  std::vector<quorel::PageSource> out;
  for (const Source& s : sources) {
    if (s.pages_to_keep.empty()) continue;
    quorel::PageSource source;
    source.name = s.path ? file_name(*s.path) : text("doc_from_editor", "Document éditeur");
    // Bytes from the editor are used when present; otherwise the file is named by its path. A
    // source with neither cannot be merged.
    if (s.from_edit && s.data) {
      source.data = s.data;
    } else if (s.path) {
      source.path = platform::path_from_utf8(*s.path);
    } else {
      // Caught in _run_merge(), which reports it before any job exists.
      throw pdf::Error(source.name + ": the document has no file");
    }
    source.pages_to_keep = s.pages_to_keep;
    source.password = s.password;
    source.turns = s.turns;
    out.push_back(std::move(source));
  }
  return out;
}

// False before the first successful merge. Afterwards the sources must match the marks in number,
// order, path, kept pages, turns and bytes, so merely moving a source counts as a change.
bool ModifyTab::unchanged_since_merge() const {
  if (!merged_) return false;
  return std::equal(sources.begin(), sources.end(), merged_->begin(), merged_->end(),
                    [](const Source& s, const MergedMark& m) {
                      // The mark holds the bytes weakly and does not keep them alive. For a plain
                      // file both sides are null and compare equal.
                      return s.path == m.path && s.pages_to_keep == m.pages && s.turns == m.turns &&
                             s.data == m.data.lock();
                    });
}

// True means that the merge was started, not that it succeeded; _end_merge() reports the outcome.
// False covers an empty list, a merge already running, no page kept, a cancelled dialog and a
// source that cannot be prepared.
bool ModifyTab::_run_merge() {
  if (sources.empty() || job_) return false;
  // Checked before the file dialog, so nobody picks a destination for a merge with nothing in it.
  const bool any_page = std::any_of(sources.begin(), sources.end(),
                                    [](const Source& s) { return !s.pages_to_keep.empty(); });
  if (!any_page) {
    const quorel::TextTable t = get_t();
    dialogs.show_warning(quorel::tr(t, "error", "Erreur"),
                         quorel::tr(t, "err_no_pages_merge", "Aucune page à fusionner."));
    return false;
  }
  platform::FileDialogOptions options;
  options.initial_dir = _get_initial_dir();
  options.filetypes = {{"PDF", "*.pdf"}};
  options.default_extension = ".pdf";
  const std::optional<std::string> destination = dialogs.save_file(options);
  if (!destination || destination->empty()) return false;
  const quorel::TextTable t = get_t();
  // Stored before anything is copied: it stays even when the merge fails.
  quorel::save_preferences({{"last_directory", folder_of(*destination)}});
  // The texts of the outcome are fixed now and used by _end_merge(), so they stay in the language
  // in which the merge was started.
  merge_error_title_ = quorel::tr(t, "error", "Erreur");
  merge_error_text_ = quorel::tr(t, "err_merge_failed", "Échec de la fusion.");
  merge_done_title_ = quorel::tr(t, "success", "Succès");
  merge_done_text_ = quorel::tr(t, "merge_success", "Fusion réussie !");
  std::vector<quorel::PageSource> kept;
  try {
    kept = _kept_page_sources();
  } catch (const std::exception& e) {
    dialogs.show_error(merge_error_title_, merge_error_text_ + "\n" + e.what());
    return false;
  }
  // The list as it is now is what the file will hold, whatever changes while it is written.
  merging_marks_.clear();
  // Records the same fields that unchanged_since_merge() compares. They become `merged_` only once
  // the file is written.
  for (const Source& s : sources)
    merging_marks_.push_back({s.path, s.pages_to_keep, s.data, s.turns});
  // Every source is read before anything is written: one that cannot be read fails the merge
  // and leaves the destination as it was (even when it is one of the sources).
  job_ = std::make_unique<quorel::PageCopyJob>(
      std::move(kept), platform::path_from_utf8(*destination), merge_step_hook);
  // The button takes its current text here, just before the panel comes up, as update_language()
  // does not set it.
  btn_cancel_merge.set_text(quorel::tr(t, "cancel", "Annuler"));
  _show_progress(0, job_->total());
  // The first look is taken directly, not by timer: a job that is already over is ended, and its
  // message shown, before this method returns.
  _follow_merge();
  return true;
}

// How often the panel reads the merge's progress.
constexpr int kMergeFollowMs = 30;

void ModifyTab::_follow_merge() {
  // The timer that led here has fired. Zero marks it as spent, so the destructor and
  // _wait_for_merge() do not cancel it.
  merge_timer_ = 0;
  if (!job_) return;
  if (job_->state() != quorel::PageCopyJob::State::running) {
    _end_merge();
    return;
  }
  _show_progress(job_->done(), job_->total());
  // The timer fires once, so each tick sets the next; the chain stops when the job is no longer
  // running.
  merge_timer_ = parent.interp().after(kMergeFollowMs, [this] { _follow_merge(); });
}

// Only asks the job to stop. The panel stays until _follow_merge() or _wait_for_merge() finds the
// job no longer running and calls _end_merge().
void ModifyTab::_cancel_merge() {
  if (job_) job_->cancel();
}

// Blocks until the merge is over, for a caller that cannot go on without its outcome. True only
// when the file was written; false also when there is no merge.
bool ModifyTab::_wait_for_merge() {
  // The wait takes over from the timer, which would otherwise look at the job again after it was
  // ended here.
  if (merge_timer_) parent.interp().cancel(merge_timer_);
  merge_timer_ = 0;
  while (job_ && job_->state() == quorel::PageCopyJob::State::running) {
    _show_progress(job_->done(), job_->total());
    // The loop does not return to Tk's event loop, so the panel has to be redrawn by hand to show
    // the count.
    parent.interp().redraw_now();
    std::this_thread::sleep_for(std::chrono::milliseconds(kMergeFollowMs));
  }
  return job_ && _end_merge();
}

// Needs a job that is no longer running. `job_` is emptied before any message is shown, so code
// that runs meanwhile finds no merge in progress and the outcome is reported once.
bool ModifyTab::_end_merge() {
  // The thread has finished its work; the job's end only joins it.
  const std::unique_ptr<quorel::PageCopyJob> job = std::move(job_);
  _hide_progress();
  switch (job->state()) {
    case quorel::PageCopyJob::State::written:
      // Set before on_change(), so that a listener asking unchanged_since_merge() already gets the
      // new answer.
      merged_ = std::move(merging_marks_);
      if (on_change) on_change();
      dialogs.show_info(merge_done_title_, merge_done_text_);
      return true;
    case quorel::PageCopyJob::State::failed:
      // `merged_` is left alone on failure and on cancelling: the marks of an earlier successful
      // merge still hold.
      dialogs.show_error(merge_error_title_, merge_error_text_ + "\n" + job->error());
      return false;
    default:
      return false;  // cancelled: nothing to report
  }
}
