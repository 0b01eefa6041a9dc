#pragma once
// ThumbnailGrid: the Modify tab's grid of page cards under a header per source, on one canvas:
// as many cards to a row as fit the visible width, every card as wide as the widest thumbnail
// needs (re-flowed when the width changes), so the grid never scrolls sideways unless one card
// alone is wider than the view. Its cost follows the visible part of the grid, not the page count:
//  - the layout (rows, their heights, the scroll region) covers every card of every source,
//    from the page sizes alone (a long source's late ones taken as most of its first pages'
//    until they are read, in steps, and the grid laid out again without moving the row in
//    view);
//  - card and header widgets exist only for the rows in or near the view (one screen around
//    it), taken from a pool and placed as canvas window items at their place in the grid, so
//    a grid taller than the X11 window-coordinate limit (32 767 pixels) is reachable whole;
//  - the thumbnails of the cards in view are rendered at once, those of the margin one per
//    timer step; until then a card shows a grey placeholder of the thumbnail's size;
//  - the thumbnails are kept in a ThumbnailCache within its budget.
//
// The owner says what to show (`show`) and is told which page a card's button was pressed
// for: "✕" on a kept page, "↺" on a struck one, which stays in its place, marked, until the
// owner restores it.
//
// Contract: UI thread; the parent frame and the interpreter outlive it. `show` reports a
// source it cannot show by leaving it out (the owner has opened it before); a page that cannot
// be rendered shows a darker placeholder. Never throws from its timers.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/thumbnail_cache.h"
#include "gui/tk/interp.h"
#include "gui/ui/button.h"
#include "gui/ui/canvas.h"
#include "gui/ui/frame.h"
#include "gui/ui/label.h"
#include "gui/ui/scrollbar.h"

namespace app {

class ThumbnailGrid {
 public:
  // One source in the grid: its index in the owner's list, header text, identity, the page
  // indices its cards show (ascending, all within its page count) and those of them struck.
  struct Entry {
    int src_idx = 0;
    std::string header;
    ThumbnailCache::KeyPtr key;
    std::vector<int> pages;
    std::set<int> struck;
    std::string struck_text;     // the count label of a struck card
    std::map<int, int> turns{};  // degrees clockwise a page is shown turned (none: 0)
  };
  // A card on the canvas.
  struct Card {
    int src_idx = 0;  // what its button strikes or restores
    int page_idx = 0;
    bool struck = false;
    ui::Frame frame;
    ui::Label image;
    ui::Label count;  // "k/n"
    ui::Button strike;
    ui::Frame turn_row;                // under the count: "↺" and "↻"
    ui::Button turn_left, turn_right;  // a quarter turn each way
    int turn = 0;                      // degrees clockwise the thumbnail shows
    int row = -1, column = -1;         // its place in the grid (rows count the header rows too)
    int image_width = 0;               // the room its thumbnail gets: the same on every card
    std::string image_name, count_text;
    int item = 0;                                 // its canvas window item
    std::shared_ptr<std::pair<int, int>> target;  // (src_idx, page_idx) for the button
    size_t entry = 0;                             // what it shows: card k of entry `entry`
    int k = 0;
    bool pending = false;  // a placeholder until its thumbnail is rendered
  };
  struct Header {
    ui::Label label;
    int row = -1;
    int pad_top = 0;  // 5 above the first source's header, 15 above the others (times the scale)
    int item = 0;
  };

  ThumbnailGrid(ui::Frame& parent, double scale,
                std::function<void(int src_idx, int page_idx)> pressed);
  ~ThumbnailGrid();
  ThumbnailGrid(const ThumbnailGrid&) = delete;
  ThumbnailGrid& operator=(const ThumbnailGrid&) = delete;

  // Told of a press on a card's "↺" (-1) or "↻" (+1).
  void set_turned(std::function<void(int src_idx, int page_idx, int quarters)> turned) {
    turned_ = std::move(turned);
  }

  ThumbnailCache& cache() { return cache_; }
  const ThumbnailCache& cache() const { return cache_; }

  // Shows `entries` (kept where the view is), or the empty-state text.
  void show(std::vector<Entry> entries);
  void show_placeholder(const std::string& text);

  // What is on the canvas now: the cards and headers near the view, in grid order.
  const std::vector<Card>& cards() const { return cards_; }
  const std::vector<Header>& headers() const { return headers_; }
  // The thumbnails the cards show now (placeholders left out).
  std::vector<std::shared_ptr<tk::Photo>> images();
  const ui::Label& placeholder() const { return placeholder_; }
  // The header texts of the whole grid, in order (shown or not).
  std::vector<std::string> header_texts() const;
  // Rows of the whole grid, header rows included.
  int rows() const { return static_cast<int>(rows_.size()); }
  // Cards to a row now, and the width each card's place takes.
  int columns() const { return columns_; }
  double cell_width() const { return cell_width_; }
  // Scrolls so that card `k` of entry `entry` is in view, and places it.
  void bring_into_view(size_t entry, int k);

  std::string canvas_path() const { return canvas_.path(); }
  std::pair<double, double> xview() const { return canvas_.ops().xview(); }
  std::pair<double, double> yview() const { return canvas_.ops().yview(); }
  void xview_moveto(double fraction);
  void yview_moveto(double fraction);
  bool rendering() const { return step_job_.has_value(); }
  // Sizes of a long source are still to be read (see the layout above).
  bool reading_sizes() const { return sizes_job_.has_value(); }

 private:
  struct Row {
    double y = 0, height = 0;
    size_t entry = 0;
    int first = -1;  // the first card's k, or -1 for the header row
  };
  struct Viewport {
    double y0 = 0, y1 = 0;
  };
  Viewport viewport() const;
  void measure();
  void lay_out();
  // The width the cards may fill, and how many of them fit in it.
  int visible_width() const;
  int fitting_columns() const;
  // Lays the grid out again for a new width, the card at the top of the view kept there.
  void reflow();
  void place_near_view();
  Card take_card();
  Header take_header();
  void set_card(Card& card, size_t entry, int k, double x, double y, int row, int column);
  std::pair<int, int> thumb_size(size_t entry, int k) const;
  const std::string& blank(int width, int height, bool failed);
  bool in_view(const Card& card, const Viewport& v) const;
  void render(Card& card);
  void schedule();
  void step();
  // Reads the page sizes a long source opened without, a part per step once the thumbnails
  // wanted are drawn; when all are read and some differ, lays the grid out again with the row
  // under the view's top where it was.
  void schedule_sizes(int delay_ms);
  void read_sizes_step();
  void on_view(ui::Scrollbar& bar, const std::vector<std::string>& args);
  // Scrolls the card showing (src_idx, page_idx) wholly into view.
  void reveal(std::pair<int, int> target);
  // Tab from the card showing `target` to the next card's first button (`step` 1) or the
  // previous card's last one (-1); proceeds (the next control of the window) past either end.
  tk::Flow focus_neighbour(std::pair<int, int> target, int step);
  void wheel_on(const ui::Widget& w);

  tk::Interp& interp_;
  double scale_;
  int columns_ = 1;
  std::function<void(int, int)> pressed_;
  std::function<void(int, int, int)> turned_;
  // Per entry, per card: its rank among the kept cards (-1 for a struck one).
  std::vector<std::vector<int>> ranks_;
  std::vector<int> kept_counts_;
  ui::Frame& parent_;
  ui::Canvas canvas_;
  ui::Scrollbar v_scroll_, h_scroll_;
  ui::Label placeholder_;
  tk::Command yscroll_command_, xscroll_command_;
  std::vector<tk::Binding> wheel_;
  ThumbnailCache cache_;

  std::vector<Entry> entries_;
  std::vector<std::vector<std::pair<int, int>>> sizes_;  // per entry, thumbnail sizes per k
  std::vector<Row> rows_;
  double cell_width_ = 0;
  int extra_width_ = -1, extra_height_ = 0, header_height_ = 0;
  std::vector<Card> cards_, spare_cards_;
  std::vector<Header> headers_, spare_headers_;
  std::map<std::string, std::shared_ptr<tk::Photo>> blanks_;    // "WxH" or "WxH!" (failed)
  std::vector<std::pair<ThumbnailCache::KeyPtr, int>> failed_;  // pages that cannot be drawn
  bool has_failed(const ThumbnailCache::KeyPtr& key, int page) const;
  bool shown(const ThumbnailCache::KeyPtr& key, int page) const;
  std::optional<tk::TimerId> step_job_, check_job_, sizes_job_;
  bool sizes_changed_ = false;  // sizes read since the layout differ from those it used
};

}  // namespace app
