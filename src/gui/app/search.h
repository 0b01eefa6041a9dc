#pragma once
// DocumentSearch: the search bar over the page view (Ctrl+F, the sidebar's search button). It
// finds a word or a phrase on every page with the censor's own matcher (quorel::TextMatcher
// through quorel::find_words, so a hit is what "censor all" covers, word pieces included), and
// keeps its own state: the query, the options, the hits, the current hit.
//
// The search never holds the event loop: it reads the pages a few at a time, one timer step
// of at most kStepBudgetMs (at least one page) after another, and the counts grow as it goes
// ("12 sur 340 pages…"). A new query, new options, another document or closing the bar
// cancels the steps in flight.
//
// Highlights follow the page view's viewport rule: only pages that carry items on the canvas
// get highlight items (`draw_page` when the view places a page, `page_dropped` when it drops
// one), tagged "search_hit", "search_hit_page_<page>" and "search_hit_<index>".
//
// It reaches the editor only through its hooks. Contract: on the UI thread; the interpreter,
// the canvas, the dialogs and whatever the hooks reach outlive it.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/label_table.h"
#include "gui/tk/canvas.h"
#include "gui/tk/interp.h"
#include "gui/ui/button.h"
#include "gui/ui/checkbox.h"
#include "gui/ui/entry.h"
#include "gui/ui/frame.h"
#include "gui/ui/label.h"
#include "model/geometry.h"
#include "model/text_match.h"
#include "pdf/document.h"
#include "platform/dialogs.h"

namespace app {

class DocumentSearch {
 public:
  static constexpr int kStepBudgetMs = 12;  // reading pages in one step of the event loop
  static constexpr int kStepDelayMs = 1;

  struct Hit {
    int page = 0;
    std::vector<quorel::Rect> boxes;  // page points, each a censure box of "censor all"
  };

  struct Hooks {
    std::function<const pdf::Document*()> document;  // null: none open
    std::function<const std::vector<quorel::PagePos>&()> layout;
    std::function<double()> zoom;
    std::function<bool(int page)> placed;  // the page carries items on the canvas
    // Scrolls so that the canvas box `box` of page `page` is in view.
    std::function<void(int page, const quorel::Rect& box)> reveal;
    // Turns every hit into censure boxes, as one undo step.
    std::function<void(const std::vector<Hit>& hits)> censor;
    std::function<std::string(const std::string& key, const std::string& fallback)> text;
  };

  struct Options {
    bool match_case = false;
    bool whole_words = true;
    bool ignore_accents = false;
  };

  DocumentSearch(tk::Interp& interp, tk::Canvas canvas, platform::Dialogs& dialogs, Hooks hooks);
  ~DocumentSearch();
  DocumentSearch(const DocumentSearch&) = delete;
  DocumentSearch& operator=(const DocumentSearch&) = delete;

  // Builds the bar in the canvas pane `pane`, hidden, its labels registered.
  void build(ui::Frame& pane, LabelTable& labels);
  // Shows the bar (nothing without a document) and gives its field the keyboard, its text
  // selected.
  void open();
  // Cancels the search, removes the highlights and hides the bar.
  void close();
  bool is_open() const { return open_; }

  // Searches the document for `query` from its first page (the field's text when typed).
  void set_query(const std::string& query);
  void set_options(const Options& options);
  const Options& options() const { return options_; }
  // The next or the previous hit (wrapping around) becomes current and is scrolled into view.
  void next();
  void previous();
  // After showing the count and the pages (a question), every hit becomes censure boxes.
  void censor_all();

  // The document shown changed: the search starts again on it (or stops without one).
  void document_changed();
  // The page view placed page `page` (its corner at `pos`) or dropped it.
  void draw_page(int page, const quorel::PagePos& pos);
  void page_dropped(int page);

  bool searching() const { return job_.has_value(); }
  int pages_searched() const { return next_page_; }
  const std::vector<Hit>& hits() const { return hits_; }
  std::optional<size_t> current() const { return current_; }
  // How long the search of the present query took to its first hit and to its last page.
  std::optional<std::chrono::steady_clock::duration> time_to_first_hit() const {
    return first_hit_after_;
  }
  std::optional<std::chrono::steady_clock::duration> time_to_end() const { return end_after_; }

  ui::Frame& bar() { return bar_; }
  ui::Entry& entry() { return entry_; }
  ui::Label& lbl_count() { return lbl_count_; }
  ui::Label& lbl_progress() { return lbl_progress_; }
  ui::CheckBox& chk_match_case() { return chk_case_; }
  ui::CheckBox& chk_whole_words() { return chk_words_; }
  ui::CheckBox& chk_ignore_accents() { return chk_accents_; }
  ui::Button& btn_previous() { return btn_prev_; }
  ui::Button& btn_next() { return btn_next_; }
  ui::Button& btn_censor_all() { return btn_censor_; }
  ui::Button& btn_close() { return btn_close_; }

 private:
  void restart();
  void cancel();
  void step();
  void search_page(int page);
  void make_current(size_t index);
  void show_counts();
  void draw_hit(size_t index, const quorel::PagePos& pos);
  std::string text(const std::string& key, const std::string& fallback) const;

  tk::Interp& interp_;
  tk::Canvas canvas_;
  platform::Dialogs& dialogs_;
  Hooks hooks_;
  ui::Frame bar_;
  ui::Frame row_, options_row_;
  ui::Entry entry_;
  ui::Label lbl_count_, lbl_progress_;
  ui::Button btn_prev_, btn_next_, btn_censor_, btn_close_;
  ui::CheckBox chk_case_, chk_words_, chk_accents_;

  bool open_ = false;
  std::string query_;
  Options options_;
  std::optional<quorel::TextMatcher> matcher_;
  const pdf::Document* doc_ = nullptr;
  int next_page_ = 0;
  int total_pages_ = 0;
  std::vector<Hit> hits_;
  std::map<int, std::pair<size_t, size_t>> by_page_;  // page → its hits [first, last)
  std::optional<size_t> current_;
  std::optional<tk::TimerId> job_;
  std::chrono::steady_clock::time_point started_;
  std::optional<std::chrono::steady_clock::duration> first_hit_after_, end_after_;
};

}  // namespace app
