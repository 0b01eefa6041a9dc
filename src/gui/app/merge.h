#pragma once
// ModifyTab: the Modify tab. It collects PDF files (the sources), shows every page of each as a
// thumbnail, strikes single pages (a struck page stays shown, marked, and can be restored until
// the merge), removes sources or clears the list, and merges the kept pages of all sources into
// a new file, showing its progress.
//
// `sources` and `listbox` are index-aligned: entry i of the list box names source i, and every
// operation that adds, removes or clears changes both at the same index. The thumbnail grid
// (app::ThumbnailGrid) is rebuilt from `sources` after every change (`_refresh_display`); it
// makes widgets only for the cards near its view and renders only the thumbnails it shows, so
// a rebuild costs what is on screen whatever the sources hold.
//
// Contract: built once on the UI thread inside the Modify tab's frame; the frame, the
// interpreter and the dialogs outlive it. Its commands report their failures in dialogs and
// never throw; `_refresh_display` leaves a source that cannot be shown out of the grid
// silently.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/thumbnail_grid.h"
#include "gui/tk/interp.h"
#include "gui/tk/photo.h"
#include "gui/ui/button.h"
#include "gui/ui/frame.h"
#include "gui/ui/label.h"
#include "gui/ui/listbox.h"
#include "model/translations.h"
#include "pdf/document.h"
#include "pdf/ops/copy_pages.h"
#include "pdf/ops/copy_pages_job.h"
#include "platform/dialogs.h"

// Thumbnails are drawn at this many pixels per point.
inline constexpr double THUMB_SCALE = 0.28;

class ModifyTab {
 public:
  // One PDF of the tab.
  struct Source {
    // The file as the dialog gave it; none for a document handed over from the editor.
    std::optional<std::string> path;
    std::set<int> pages_to_keep;  // 0-based page indices still kept
    // The whole document in memory, for a document handed over from the editor.
    std::shared_ptr<const pdf::Bytes> data;
    bool from_edit = false;
    // The password the file was opened with when it was added (empty when it needs none);
    // every later opening of the file uses it.
    std::string password{};
    // Degrees clockwise (0, 90, 180 or 270) a page is turned by its card's buttons, struck or
    // not; pages not named are not turned.
    std::map<int, int> turns{};
  };

  // `initial_dir` gives the folder the file dialogs open in (the main window's start folder);
  // without it they open in the user's home folder.
  ModifyTab(ui::Frame& parent, std::function<quorel::TextTable()> get_translations,
            platform::Dialogs& dialogs, std::function<std::string()> initial_dir = {});
  // A merge still running is cancelled, and waited for.
  ~ModifyTab();
  ModifyTab(const ModifyTab&) = delete;
  ModifyTab& operator=(const ModifyTab&) = delete;

  // Commands of the buttons.
  void _add_files();
  // Adds the files as the add dialog does (a known path is skipped, one that cannot be opened
  // shows an error and the others are still added), then rebuilds the grid.
  void _add_paths(const std::vector<std::string>& paths);
  void _remove();
  void _clear();
  // Moves the source selected in the list box one place up (`step` -1) or down (+1), with its
  // list box entry, which stays selected; nothing unless exactly one entry is selected.
  void _move_source(int step);
  // Strikes page `page_idx` (its index in its document) of
  // source `src_idx`; no effect for a page that is not kept or a source that does not exist.
  void _remove_page(int src_idx, int page_idx);
  // Brings struck page `page_idx` of source `src_idx` back among the kept pages; no effect for
  // a page the document does not have or a source that does not exist.
  void _restore_page(int src_idx, int page_idx);
  Source* _source_with_page(int src_idx, int page_idx);
  // A card's button: strikes a kept page, restores a struck one.
  void _toggle_page(int src_idx, int page_idx);
  // Turns page `page_idx` of source `src_idx` a quarter turn clockwise (`quarters` 1) or
  // counter-clockwise (-1); the merge and the hand-over write it turned. No effect for a
  // page the document does not have or a source that does not exist.
  void _turn_page(int src_idx, int page_idx, int quarters);
  // Writes the kept pages of every source, source after source, into a new file, on a thread
  // of its own (pdf/ops/copy_pages_job.h): the window answers meanwhile, and the panel over the tab
  // shows the pages copied so far, with a button that cancels the merge (no file is written,
  // the old one at the destination stays). The end (the success or error dialog, the panel
  // gone before it) comes on the event loop. True when the merge started (not for a cancelled
  // dialog, a list without pages, or while another merge runs).
  bool _run_merge();
  // Whether a merge started by _run_merge has not ended yet.
  bool merging() const { return job_ != nullptr; }
  // The panel's cancel button: the running merge stops and writes nothing.
  void _cancel_merge();
  // Waits for the running merge, drawing its progress but taking no other event (for the
  // window's closing, which needs the file written first), and ends it. True when the file was
  // written.
  bool _wait_for_merge();
  // For tests: told on the merge's thread at each step, as PageCopyJob::StepHook.
  quorel::PageCopyJob::StepHook merge_step_hook;
  // True when the list is as it stood at the last successful merge (its work is in a file).
  bool unchanged_since_merge() const;
  // The sources that keep pages, in list order, for `quorel::copy_pages_to_new_document`, which
  // reads each once (from `data` for a document from the editor, otherwise from its file) and
  // names the one that cannot be read. Reads nothing; throws pdf::Error for a source with
  // neither bytes nor a file.
  std::vector<quorel::PageSource> _kept_page_sources() const;

  // Hand-over with the editor (merge_handover.cpp).
  // The kept pages of every source, source after source, as a new document opened from its
  // hand-over copy, with that copy; none and none when no source keeps a page or when the
  // document cannot be built (a source gone or damaged). Never throws, shows nothing;
  // `progress` is told the pages copied so far (pdf::copy_pages).
  std::pair<std::optional<pdf::Document>, std::shared_ptr<const pdf::Bytes>> get_filtered_document(
      const pdf::CopyProgress& progress = {}) const;
  // Replaces the whole source list by one source holding a copy of `doc` (nothing for null),
  // named by the `doc_from_editor` text. The caller keeps `doc`. A failure shows the
  // `err_pdf_corrupt` error dialog; one before the copy is made leaves the list as it was.
  // True when the list now holds the copy. Never throws.
  bool load_document_from_edit(const pdf::Document* doc);

  // The file name of the first source that keeps pages; empty when it has no file (a document
  // from the editor) or when no source keeps a page.
  std::string first_source_file_name() const;

  // Rebuilds the thumbnail area from `sources` (or shows the empty-state text).
  void _refresh_display();
  // Relabels the tab from the current text table and rebuilds the grid.
  void update_language();
  std::string _get_initial_dir() const;

  ui::Frame& parent;
  std::function<quorel::TextTable()> get_t;
  platform::Dialogs& dialogs;
  std::function<std::string()> initial_dir;

  std::vector<Source> sources;
  // Run after every change of the list or of its kept pages (the grid rebuilt).
  std::function<void()> on_change;
  ui::Frame left_frame, right_frame;
  ui::Label lbl_heading;
  ui::Button btn_add, btn_remove, btn_clear, btn_merge;
  ui::Frame move_row;
  ui::Button btn_move_up, btn_move_down;
  ui::Listbox listbox;
  ui::Frame content_frame;  // holds the grid
  std::unique_ptr<app::ThumbnailGrid> grid;
  // Shown over the tab while a merge runs, with the pages copied so far.
  ui::Frame progress_panel;
  ui::Label progress_label;
  ui::Button btn_cancel_merge;

 private:
  // The list as the last successful merge wrote it.
  struct MergedMark {
    std::optional<std::string> path;
    std::set<int> pages;
    std::weak_ptr<const pdf::Bytes> data;
    std::map<int, int> turns;
  };
  std::optional<std::vector<MergedMark>> merged_;
  // The running merge, the list it merges, and the timer that follows it.
  std::unique_ptr<quorel::PageCopyJob> job_;
  std::vector<MergedMark> merging_marks_;
  std::string merge_error_title_, merge_error_text_, merge_done_title_, merge_done_text_;
  tk::TimerId merge_timer_ = 0;
  void _follow_merge();
  // Ends the merge whose job is no longer running: the panel goes, then the dialog.
  bool _end_merge();
  void _build_ui();
  void _show_placeholder();
  // The merge's panel: shown (and drawn) with `done` of `total` pages, or hidden.
  void _show_progress(int done, int total);
  void _hide_progress();
  std::string text(const std::string& key, const std::string& fallback) const;
};
