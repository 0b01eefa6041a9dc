/*
 * Finds a query across the open document in short timer steps and outlines the hits on the canvas.
 * A change of query, options or document goes through restart(), which drops the old results and
 * schedules step(); step() feeds pages to search_page(), which appends to hits_ and records each
 * page's index range in by_page_. Indices into hits_ tie everything together: the current hit, the
 * page ranges and the canvas tags, so they are cleared as one. A pending job_ is what marks a
 * search as running, and show_counts() derives the labels and the censor button from it.
 */
#include "gui/app/search.h"

#include <algorithm>

#include "pdf/context.h"
#include "pdf/ops/page_words.h"

namespace app {

namespace {

constexpr const char* kHitTag = "search_hit";
constexpr const char* kHitColor = "#FFB300";
constexpr const char* kCurrentColor = "#E91E63";

// Groups the highlights of one page, so that they can be removed without touching those of other
// pages.
std::string page_tag(int page) {
  return std::string(kHitTag) + "_page_" + std::to_string(page);
}
// The index is the hit's position in hits_, so a tag means something only until the hits are
// cleared.
std::string hit_tag(size_t index) {
  return std::string(kHitTag) + "_" + std::to_string(index);
}

// "3, 7, 12-14": page numbers from 1, runs joined; at most `limit` runs, then "…".
std::string page_list(const std::vector<int>& pages, size_t limit = 40) {
  std::string out;
  size_t runs = 0;
  for (size_t i = 0; i < pages.size();) {
    // Extends the run while the next page follows directly, which needs ascending pages without
    // duplicates. Indices {2, 6, 11, 12, 13} give "3, 7, 12-14".
    size_t j = i;
    while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1) ++j;
    // Tested only when another run is waiting, so a list of exactly `limit` runs ends without the
    // ellipsis.
    if (runs == limit) return out + ", …";
    if (!out.empty()) out += ", ";
    out += std::to_string(pages[i] + 1);
    if (j > i) out += "-" + std::to_string(pages[j] + 1);
    ++runs;
    i = j + 1;
  }
  return out;
}

}  // namespace

DocumentSearch::DocumentSearch(tk::Interp& interp, tk::Canvas canvas, platform::Dialogs& dialogs,
                               Hooks hooks)
    : interp_(interp), canvas_(std::move(canvas)), dialogs_(dialogs), hooks_(std::move(hooks)) {}

DocumentSearch::~DocumentSearch() {
  // The pending timer's callback holds `this`, so it must not outlive the object.
  if (job_) interp_.cancel(*job_);
}

std::string DocumentSearch::text(const std::string& key, const std::string& fallback) const {
  return hooks_.text ? hooks_.text(key, fallback) : fallback;
}

void DocumentSearch::build(ui::Frame& pane, LabelTable& labels) {
  using ui::State;
  bar_ = ui::Frame(
      pane,
      {.fg_color = "#1a1a1a", .corner_radius = 8, .border_width = 1, .border_color = "#00A8E8"});
  row_ = ui::Frame(bar_, {.fg_color = "transparent"});
  row_.pack({"-padx", 8, "-pady", tk::list({6, 2}), "-fill", "x"});
  entry_ = ui::Entry(row_, {.width = 180});
  entry_.pack({"-side", "left", "-padx", 2});
  lbl_count_ = ui::Label(row_, {.text = "", .width = 70});
  lbl_count_.pack({"-side", "left", "-padx", 4});
  btn_prev_ = ui::Button(row_, {.text = "▲", .width = 28, .command = [this] { previous(); }});
  btn_prev_.pack({"-side", "left", "-padx", 1});
  btn_next_ = ui::Button(row_, {.text = "▼", .width = 28, .command = [this] { next(); }});
  btn_next_.pack({"-side", "left", "-padx", 1});
  btn_close_ = ui::Button(row_, {.text = "✕", .width = 28, .command = [this] { close(); }});
  btn_close_.pack({"-side", "left", "-padx", tk::list({4, 0})});

  options_row_ = ui::Frame(bar_, {.fg_color = "transparent"});
  options_row_.pack({"-padx", 8, "-pady", tk::list({2, 6}), "-fill", "x"});
  auto changed = [this] {
    set_options({.match_case = chk_case_.get(),
                 .whole_words = chk_words_.get(),
                 .ignore_accents = chk_accents_.get()});
  };
  chk_case_ = ui::CheckBox(
      options_row_, {.text = labels.add(chk_case_, "search_match_case"), .command = changed});
  chk_case_.pack({"-side", "left", "-padx", 2});
  // Checked from the start to agree with the default of Options::whole_words; the two must change
  // together.
  chk_words_ = ui::CheckBox(
      options_row_,
      {.text = labels.add(chk_words_, "search_whole_words"), .checked = true, .command = changed});
  chk_words_.pack({"-side", "left", "-padx", 2});
  chk_accents_ =
      ui::CheckBox(options_row_,
                   {.text = labels.add(chk_accents_, "search_ignore_accents"), .command = changed});
  chk_accents_.pack({"-side", "left", "-padx", 2});
  lbl_progress_ = ui::Label(bar_, {.text = "", .anchor = "w"});
  lbl_progress_.pack({"-padx", 10, "-fill", "x"});
  btn_censor_ = ui::Button(bar_, {.text = labels.add(btn_censor_, "search_censor_all"),
                                  .fg_color = "black",
                                  .text_color = "white",
                                  .border_width = 1,
                                  .state = State::disabled,
                                  .command = [this] { censor_all(); }});
  btn_censor_.pack({"-padx", 8, "-pady", tk::list({2, 8}), "-anchor", "e"});

  // Typing searches; Enter and Shift+Enter walk through the hits; Escape closes.
  entry_.bind("<KeyRelease>", [this](const tk::Event&) {
    // Keys that leave the text alone, such as arrows, Shift or Enter, also send a release. Without
    // this test they would restart the search and lose the current hit.
    if (entry_.get() != query_) set_query(entry_.get());
    return tk::Flow::proceed;
  });
  for (const char* key : {"<Return>", "<KP_Enter>"}) {
    entry_.bind(key, [this](const tk::Event& e) {
      if (e.state & tk::kShift)
        previous();
      else
        next();
      return tk::Flow::stop;
    });
  }
  entry_.bind("<Escape>", [this](const tk::Event&) {
    close();
    return tk::Flow::stop;
  });
}

void DocumentSearch::open() {
  const pdf::Document* doc = hooks_.document ? hooks_.document() : nullptr;
  if (!doc) return;
  if (!open_) {
    open_ = true;
    bar_.place({"-relx", 1.0, "-x", -ui::px(24), "-y", ui::px(10), "-anchor", "ne"});
  }
  bar_.lift();
  // Reopening an already open bar on the same document keeps its hits. After close() doc_ is null,
  // so the next opening always starts afresh.
  if (doc != doc_) restart();
  entry_.focus();
  entry_.select_all();
}

void DocumentSearch::close() {
  cancel();
  canvas_.remove(kHitTag);
  hits_.clear();
  by_page_.clear();
  current_.reset();
  matcher_.reset();
  query_.clear();
  doc_ = nullptr;
  next_page_ = 0;
  entry_.set("");
  // With the hits, the matcher and the job all gone, both labels become blank and the censor
  // button is disabled.
  show_counts();
  if (open_) bar_.place_forget();
  open_ = false;

  interp_.try_call({"focus", canvas_.path()});
}

void DocumentSearch::set_query(const std::string& query) {
  query_ = query;
  // Typed text is already in the field; only a query set from code has to be copied there.
  if (entry_.get() != query) entry_.set(query);
  restart();
}

void DocumentSearch::set_options(const Options& options) {
  options_ = options;
  // A click has already changed its box, so these tests matter when the options come from code:
  // they bring the boxes into line.
  if (options.match_case != chk_case_.get())
    options.match_case ? chk_case_.select() : chk_case_.deselect();
  if (options.whole_words != chk_words_.get())
    options.whole_words ? chk_words_.select() : chk_words_.deselect();
  if (options.ignore_accents != chk_accents_.get())
    options.ignore_accents ? chk_accents_.select() : chk_accents_.deselect();
  restart();
}

void DocumentSearch::document_changed() {
  // A closed bar has nothing to refresh, and open() will fetch the document itself.
  if (!open_) return;
  restart();
}

void DocumentSearch::cancel() {
  if (job_) interp_.cancel(*job_);
  // Clearing the id also makes searching() false.
  job_.reset();
}

void DocumentSearch::restart() {
  // The old step goes first, so that it cannot run against the cleared state.
  cancel();
  canvas_.remove(kHitTag);
  hits_.clear();
  by_page_.clear();
  current_.reset();
  matcher_.reset();
  first_hit_after_.reset();
  end_after_.reset();
  next_page_ = 0;
  doc_ = hooks_.document ? hooks_.document() : nullptr;
  total_pages_ = doc_ ? doc_->page_count() : 0;
  if (doc_ && !query_.empty()) {
    try {
      // Two options are the reverse of the matcher's: the defaults, match_case false and
      // whole_words true, become ignore_case true and inside_words false.
      matcher_.emplace(std::vector<std::string>{query_},
                       quorel::MatchOptions{.ignore_case = !options_.match_case,
                                            .inside_words = !options_.whole_words,
                                            .ignore_accents = options_.ignore_accents});
    } catch (const quorel::PatternError&) {
      matcher_.reset();  // only spaces or punctuation: nothing to look for
    }
  }
  if (matcher_) {
    started_ = std::chrono::steady_clock::now();
    job_ = interp_.after(kStepDelayMs, [this] { step(); });
  }
  // Comes after the scheduling, so that the bar shows progress; without a job, a valid matcher and
  // no hits would read as "no result".
  show_counts();
}

void DocumentSearch::step() {
  // This timer has fired and its id is spent. Unless another step is scheduled below, the search
  // counts as finished.
  job_.reset();
  if (!doc_ || !matcher_) return;
  const auto start = std::chrono::steady_clock::now();
  const auto budget = std::chrono::milliseconds(kStepBudgetMs);
  // The budget is checked after each page, so a slow page still makes progress. With 12 ms, pages
  // of 5 ms each stop the step after the third, at 15 ms.
  do {
    search_page(next_page_++);
  } while (next_page_ < total_pages_ && std::chrono::steady_clock::now() - start < budget);
  if (next_page_ < total_pages_) {
    job_ = interp_.after(kStepDelayMs, [this] { step(); });
  } else {
    end_after_ = std::chrono::steady_clock::now() - started_;
  }
  show_counts();
}

void DocumentSearch::search_page(int page) {
  std::vector<quorel::Word> words;
  try {
    words = quorel::get_page_words(*doc_, page);
    quorel::trim_adjacent_lines(words);  // as the word layer and the command line do
  } catch (const pdf::Error&) {
    return;  // a page that cannot be read has nothing to find
  }
  // Marks where this page's hits begin: with 5 hits already found and 3 more here, the range is
  // [5, 8).
  const size_t first = hits_.size();
  for (quorel::WordHit& found : quorel::find_words(words, *matcher_)) {
    Hit hit{page, {}};
    for (const pdf::Rect& b : found.boxes)
      if (!b.empty()) hit.boxes.push_back(b);
    // A hit is kept only with at least one non-empty box, which make_current() relies on when it
    // takes the first.
    if (!hit.boxes.empty()) hits_.push_back(std::move(hit));
  }
  if (hits_.size() == first) return;
  by_page_[page] = {first, hits_.size()};
  // Hits on a page that is not placed are only recorded; draw_page() draws them when the view
  // places it.
  if (hooks_.placed && hooks_.placed(page)) {
    const auto& layout = hooks_.layout();
    if (static_cast<size_t>(page) < layout.size())
      for (size_t i = first; i < hits_.size(); ++i) draw_hit(i, layout[static_cast<size_t>(page)]);
  }
  // Only the first hit found moves the view; hits from later pages leave the user where they are.
  if (!current_) {
    first_hit_after_ = std::chrono::steady_clock::now() - started_;
    make_current(first);
  }
}

void DocumentSearch::draw_hit(size_t index, const quorel::PagePos& pos) {
  const double zoom = hooks_.zoom();
  const bool is_current = current_ && *current_ == index;
  const Hit& hit = hits_[index];
  for (const quorel::Rect& b : hit.boxes) {
    // Page points are scaled by the zoom, then shifted by the page's corner: x0 = 50 at zoom 1.5
    // on a page at x = 100 lands at 175.
    canvas_.create_rectangle(
        pos.x + b.x0 * zoom, pos.y + b.y0 * zoom, pos.x + b.x1 * zoom, pos.y + b.y1 * zoom,
        {"-outline", is_current ? kCurrentColor : kHitColor, "-width", ui::px(is_current ? 3 : 2),
         "-tags", tk::list({kHitTag, page_tag(hit.page), hit_tag(index)})});
  }
}

void DocumentSearch::draw_page(int page, const quorel::PagePos& pos) {
  auto it = by_page_.find(page);
  if (it == by_page_.end()) return;
  // Clears the page's earlier rectangles, so that placing it again does not stack a second set.
  canvas_.remove(page_tag(page));
  for (size_t i = it->second.first; i < it->second.second; ++i) draw_hit(i, pos);
}

void DocumentSearch::page_dropped(int page) {
  // Only the canvas items go; the hits stay recorded for the next time the page is placed.
  if (by_page_.count(page)) canvas_.remove(page_tag(page));
}

void DocumentSearch::make_current(size_t index) {
  if (current_)
    canvas_.itemconfigure(hit_tag(*current_), {"-outline", kHitColor, "-width", ui::px(2)});
  // Set before the scroll below: if that places the page, draw_hit() must already see this hit as
  // current to colour it.
  current_ = index;
  const Hit& hit = hits_[index];
  canvas_.itemconfigure(hit_tag(index), {"-outline", kCurrentColor, "-width", ui::px(3)});
  canvas_.raise(hit_tag(index));
  const auto& layout = hooks_.layout();
  if (static_cast<size_t>(hit.page) >= layout.size() || !hooks_.reveal) return;
  const quorel::PagePos& pos = layout[static_cast<size_t>(hit.page)];
  const double zoom = hooks_.zoom();
  // Grows to enclose all boxes of the hit, which may span lines: x 300-400 on one and 50-90 on the
  // next give 50-400.
  quorel::Rect box = hit.boxes.front();
  for (const quorel::Rect& b : hit.boxes) {
    box.x0 = std::min(box.x0, b.x0), box.y0 = std::min(box.y0, b.y0);
    box.x1 = std::max(box.x1, b.x1), box.y1 = std::max(box.y1, b.y1);
  }
  hooks_.reveal(hit.page, {pos.x + box.x0 * zoom, pos.y + box.y0 * zoom, pos.x + box.x1 * zoom,
                           pos.y + box.y1 * zoom});
}

void DocumentSearch::next() {
  if (hits_.empty()) return;
  make_current(current_ ? (*current_ + 1) % hits_.size() : 0);
  show_counts();
}

void DocumentSearch::previous() {
  if (hits_.empty()) return;
  // Adding the size before subtracting keeps the unsigned index from going below zero: with 10
  // hits, 0 becomes 9.
  make_current(current_ ? (*current_ + hits_.size() - 1) % hits_.size() : hits_.size() - 1);
  show_counts();
}

void DocumentSearch::show_counts() {
  // The label has no path until build() has created it, and there is nothing to update before
  // then.
  if (!lbl_count_.path().empty()) {
    std::string count;
    if (!hits_.empty())
      count = std::to_string(current_ ? *current_ + 1 : 0) + " / " + std::to_string(hits_.size());
    else if (matcher_ && !searching())
      count = text("search_no_hit", "Aucun résultat");
    lbl_count_.set_text(count);
    std::string progress;
    if (searching())
      progress = std::to_string(next_page_) + " " + text("search_pages_of", "sur") + " " +
                 std::to_string(total_pages_) + " " + text("search_pages", "pages…");
    lbl_progress_.set_text(progress);
    btn_censor_.set_state(!searching() && !hits_.empty() ? ui::State::normal : ui::State::disabled);
  }
}

void DocumentSearch::censor_all() {
  // The count and the pages shown are the whole document's: only a finished search censors.
  if (searching() || hits_.empty() || !hooks_.censor) return;
  std::vector<int> pages;
  // The map yields each page with hits once, in ascending order, as page_list() needs to join
  // runs.
  for (const auto& [page, range] : by_page_) pages.push_back(page);
  const std::string message =
      text("search_censor_question", "Couvrir chaque occurrence d'une boîte de censure ?") +
      "\n\n" + std::to_string(hits_.size()) + " " + text("search_hits", "occurrences") + ", " +
      std::to_string(pages.size()) + " " + text("search_on_pages", "pages :") + " " +
      page_list(pages);
  // Both "no" and "cancel" leave the document and the hits as they are.
  if (dialogs_.ask_yes_no_cancel(text("search_censor_title", "Censurer tout"), message) !=
      platform::Answer::yes)
    return;
  hooks_.censor(hits_);
}

}  // namespace app
