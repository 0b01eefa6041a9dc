/*
 * Shows the pages of several sources as a scrolling grid of cards on one canvas, with widgets made
 * only for the rows in or near the view. `show` takes the entries and ranks their pages, `lay_out`
 * turns page sizes into rows, and `place_near_view` puts pooled cards on those rows. Pages in view
 * are rendered at once, those in the margin one per timer step, and page sizes still unread are
 * read in timer steps of their own. A card's `row` and `entry` are indices into `rows_` and
 * `entries_`, so after either is rebuilt the cards must be placed again before they are looked up.
 */
#include "gui/app/thumbnail_grid.h"

#include <algorithm>
#include <cmath>

#include "model/theme.h"
#include "pdf/render.h"

namespace app {

namespace {

// Interface pixels (the canvas is in the screen's: ui::px).
constexpr double kCardPad = 6;  // around each card
// The side of the two turn buttons as well as of the strike button.
constexpr int kStrikeSize = 28;
// 2 * 28 for the buttons, 4 for the gap between them (2 from each) and 10 for the row's own
// padding of 5 on both sides: 70.
constexpr int kTurnRowWidth = 2 * kStrikeSize + 4 + 10;  // "↺" and "↻" with their spacing

// The page's turn in degrees; a page absent from `turns` is upright.
int turn_of(const app::ThumbnailGrid::Entry& e, int page) {
  const auto it = e.turns.find(page);
  return it == e.turns.end() ? 0 : it->second;
}
// Height of the margin above and below the view, in views: a view 800 high has cards for up to 800
// more on each side.
constexpr double kNearScreens = 1;
// Each step renders one page and goes back to the event loop, so input is handled between two
// pages.
constexpr int kStepDelayMs = 1;
// The sizes a long source opened without: this many pages per step, the first step this long
// after the grid is shown.
constexpr int kSizesPerStep = 100;
// Also the wait before the next try while thumbnails are still being rendered.
constexpr int kSizesDelayMs = 50;
// The wheel bindings are made once on this tag; `wheel_on` adds the tag to each widget that should
// answer to them.
constexpr const char* kWheelTag = "QuorelThumbnailGrid";
constexpr const char* kBlankFill = "#5A5A5A";
constexpr const char* kFailedFill = "#3A3A3A";
constexpr int kMaxBlank = 2000;

// Compares with KeyLess, the order the cache's maps use, and not by pointer.
bool same_key(const ThumbnailCache::KeyPtr& a, const ThumbnailCache::KeyPtr& b) {
  const ThumbnailCache::KeyLess less;
  return !less(a, b) && !less(b, a);
}

}  // namespace

// Builds the canvas and the scroll bars without gridding them, which is left to `show` and
// `lay_out`. The callbacks capture `this`, so the grid must not move in memory while they are
// registered.
ThumbnailGrid::ThumbnailGrid(ui::Frame& parent, double scale, std::function<void(int, int)> pressed)
    : interp_(parent.interp()),
      scale_(scale),
      pressed_(std::move(pressed)),
      parent_(parent),
      cache_(parent.interp(), scale) {
  // Cell (0, 0), the canvas, takes all spare room; the bars in column 1 and row 1 keep their own
  // size.
  parent_.grid_rowconfigure(0, {"-weight", 1});
  parent_.grid_columnconfigure(0, {"-weight", 1});
  canvas_ = ui::Canvas(parent_, {.fg_color = "transparent"});
  v_scroll_ = ui::Scrollbar(parent_, {.orientation = ui::Orientation::vertical,
                                      .command = [this](const std::vector<std::string>& a) {
                                        canvas_.ops().yview(tk::Args(a.begin(), a.end()));
                                      }});
  h_scroll_ = ui::Scrollbar(parent_, {.orientation = ui::Orientation::horizontal,
                                      .command = [this](const std::vector<std::string>& a) {
                                        canvas_.ops().xview(tk::Args(a.begin(), a.end()));
                                      }});
  // Tk calls this with the first and last visible fractions when the vertical view changes,
  // whether the bar, the wheel or the code moved it. That is how scrolling leads to new cards.
  yscroll_command_ = interp_.create_command([this](const std::vector<std::string>& a) {
    on_view(v_scroll_, a);
    return std::string();
  });
  xscroll_command_ = interp_.create_command([this](const std::vector<std::string>& a) {
    on_view(h_scroll_, a);
    return std::string();
  });
  canvas_.configure({"-borderwidth", 0, "-highlightthickness", 0, "-yscrollcommand",
                     yscroll_command_.name(), "-xscrollcommand", xscroll_command_.name()});
  // The wheel over the canvas or any card scrolls the grid (sideways with Shift); Control is
  // left to the zoom.
  auto wheel = [this](int units, bool sideways) {
    // `units` is the direction fixed by the binding, or 0 when it has to be read from the event.
    return [this, units, sideways](const tk::Event& e) {
      if (e.state & tk::kControl) return tk::Flow::proceed;
      // A positive delta means up: 120 gives -1, one unit towards the top. Only the sign counts,
      // not the amount.
      const int u = units != 0 ? units : (e.delta > 0 ? -1 : 1);
      tk::Canvas c = canvas_.ops();
      const auto view = sideways ? c.xview() : c.yview();
      // Everything is visible in this direction, so nothing scrolls, but the event is still
      // consumed.
      if (view.first <= 0 && view.second >= 1) return tk::Flow::stop;
      if (sideways) {
        c.xview({"scroll", u, "units"});
      } else {
        c.yview({"scroll", u, "units"});
      }
      return tk::Flow::stop;
    };
  };
  // Tk on X11 traditionally reports the wheel as buttons 4 (up) and 5 (down), elsewhere as
  // <MouseWheel>, so both forms are bound.
  wheel_.push_back(interp_.bind(kWheelTag, "<Button-4>", wheel(-1, false)));
  wheel_.push_back(interp_.bind(kWheelTag, "<Button-5>", wheel(1, false)));
  // With Shift held Tk runs only the most specific matching binding of a tag, so the plain one
  // does not scroll as well.
  wheel_.push_back(interp_.bind(kWheelTag, "<Shift-Button-4>", wheel(-1, true)));
  wheel_.push_back(interp_.bind(kWheelTag, "<Shift-Button-5>", wheel(1, true)));
  wheel_.push_back(interp_.bind(kWheelTag, "<MouseWheel>", wheel(0, false)));
  wheel_.push_back(interp_.bind(kWheelTag, "<Shift-MouseWheel>", wheel(0, true)));
  wheel_on(canvas_);
  // Lays out again only when another number of columns fits: with cells 200 wide, going from 650
  // to 790 keeps 3 columns and moves nothing, while 810 makes it 4.
  canvas_.bind("<Configure>", [this](const tk::Event&) {
    if (!rows_.empty() && fitting_columns() != columns_) reflow();
    return tk::Flow::proceed;
  });
}

// The queued jobs capture `this` and must not run once the grid is gone.
ThumbnailGrid::~ThumbnailGrid() {
  for (auto* job : {&step_job_, &check_job_, &sizes_job_})
    if (*job) interp_.cancel(**job);
}

// Tags both paths of the widget, since Tk delivers the wheel to the window under the pointer and
// not to its parents.
void ThumbnailGrid::wheel_on(const ui::Widget& w) {
  for (const std::string& path : {w.path(), w.geometry_path()}) {
    std::vector<std::string> tags = interp_.call_list({"bindtags", path});
    // The tag may be there already, from an earlier call or because both paths name one window.
    if (std::find(tags.begin(), tags.end(), kWheelTag) != tags.end()) continue;
    // Second place, after the widget's own tag and before its class: {path, class, ...} becomes
    // {path, kWheelTag, class, ...}. The wheel handler can then stop the event before the class
    // bindings see it.
    tags.insert(tags.begin() + std::min<size_t>(1, tags.size()), kWheelTag);
    tk::Args list;
    for (const auto& t : tags) list.push_back(t);
    interp_.call({"bindtags", path, tk::list(list)});
  }
}

// ---- Showing

void ThumbnailGrid::show_placeholder(const std::string& text) {
  entries_.clear();
  sizes_.clear();
  // Without rows `on_view` and the resize binding do nothing, so the changes to the canvas below
  // cannot queue a placement.
  rows_.clear();
  for (auto* job : {&step_job_, &check_job_, &sizes_job_}) {
    if (*job) interp_.cancel(**job);
    job->reset();
  }
  cards_.clear();
  spare_cards_.clear();
  headers_.clear();
  spare_headers_.clear();
  canvas_.ops().remove("all");
  // An empty map keeps nothing: thumbnails and open documents are all dropped.
  cache_.retain({});
  canvas_.grid_remove();
  v_scroll_.grid_remove();
  h_scroll_.grid_remove();
  // `show` empties the label, so a message that directly follows another one only changes its
  // text.
  if (!placeholder_) {
    placeholder_ = ui::Label(parent_, {.text = text,
                                       .font = ui::Font{"Arial", 14},
                                       .fg_color = "transparent",
                                       .justify = "center"});
  } else {
    placeholder_.set_text(text);
  }
  placeholder_.grid({"-row", 0, "-column", 0, "-padx", 20, "-pady", 50});
}

// Replaces what the grid shows. The cards of the previous call stay in `cards_` with outdated
// indices until `place_near_view` matches them by source and page index, so nothing before it may
// look up their row or entry.
void ThumbnailGrid::show(std::vector<Entry> entries) {
  if (placeholder_) placeholder_ = ui::Label();
  canvas_.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
  v_scroll_.grid({"-row", 0, "-column", 1, "-sticky", "ns"});
  entries_ = std::move(entries);
  // The cache keeps what the grid may still show: the pages of the sources shown.
  std::map<ThumbnailCache::KeyPtr, std::set<int>, ThumbnailCache::KeyLess> shown;
  ranks_.clear();
  kept_counts_.clear();
  for (const Entry& e : entries_) {
    // Entries that share a key add their pages to one set.
    shown[e.key].insert(e.pages.begin(), e.pages.end());
    std::vector<int> ranks;
    int kept = 0;
    // The rank counts only the pages kept and is -1 for a struck one: pages 0, 1, 2 with 1 struck
    // get 0, -1, 1 and a kept count of 2, shown as "1/2", the struck text and "2/2".
    for (int p : e.pages) ranks.push_back(e.struck.count(p) ? -1 : kept++);
    ranks_.push_back(std::move(ranks));
    kept_counts_.push_back(kept);
  }
  cache_.retain(shown);
  // Failures are remembered while their source is shown. A changed file comes with a new key, so
  // its pages are tried again.
  std::erase_if(failed_, [&](const auto& f) { return !shown.count(f.first); });
  // Jobs queued for the previous entries must not run on the new ones; the calls below queue what
  // is still needed.
  for (auto* job : {&step_job_, &check_job_, &sizes_job_}) {
    if (*job) interp_.cancel(**job);
    job->reset();
  }
  // The order matters: `lay_out` needs the frame sizes measured here, and `place_near_view` needs
  // the rows.
  measure();
  lay_out();
  place_near_view();
  schedule_sizes(kSizesDelayMs);
}

// Finds the room a card takes beyond its thumbnail. A negative `extra_width_` means not measured
// yet, so this is done once.
void ThumbnailGrid::measure() {
  if (extra_width_ >= 0) return;
  // One card and one header measured once: every card is its thumbnail plus the same frame.
  Card probe = take_card();
  // Wider than the card's rows of buttons, so that only the frame's own room is measured.
  const int w = 200, h = 80;
  probe.image.set_image(blank(w, h, false));
  probe.count.set_text("1/1");
  Header header = take_header();
  header.label.set_text("x (1/1)");
  // Tk works out requested sizes when idle; without this the requests read below would not yet
  // count the image and the texts.
  interp_.update_idletasks();
  // The image's own size is taken off: a probe that asks for 222 around an image of 200 leaves 22
  // for the frame.
  extra_width_ = std::max(0, probe.frame.req_width() - w);
  extra_height_ = std::max(0, probe.frame.req_height() - h);
  header_height_ = header.label.req_height();
  // The probes join the pools and are used like other cards and headers.
  spare_cards_.push_back(std::move(probe));
  spare_headers_.push_back(std::move(header));
}

// `k` is a position in the entry's list of pages, not a page index. The size already has the turn
// applied.
std::pair<int, int> ThumbnailGrid::thumb_size(size_t entry, int k) const {
  return sizes_[entry][static_cast<size_t>(k)];
}

// Works in two passes, because the widest thumbnail of all the sources sets the cell width, and so
// the number of columns, before a row can be cut. The row numbers held by cards are outdated
// afterwards.
void ThumbnailGrid::lay_out() {
  sizes_.clear();
  rows_.clear();
  // The layout made here uses the sizes as known now, so earlier changes are accounted for.
  sizes_changed_ = false;
  double widest = 0;
  for (size_t e = 0; e < entries_.size(); ++e) {
    std::vector<std::pair<int, int>> sizes;
    const ThumbnailCache::Opened* opened = nullptr;
    // A source that cannot be opened keeps its header and cards; its pages take the default size
    // below.
    try {
      opened = &cache_.open(entries_[e].key);
    } catch (const std::exception&) {
    }
    for (int p : entries_[e].pages) {
      std::optional<quorel::PageSize> s;
      if (opened) s = opened->size(p);
      // US Letter in points, for a page whose size is unknown.
      const quorel::PageSize size = s.value_or(quorel::PageSize{612, 792});
      sizes.emplace_back(pdf::rendered_extent(size.width, scale_),
                         pdf::rendered_extent(size.height, scale_));
      // A quarter turn shows the page on its side.
      if (turn_of(entries_[e], p) % 180 != 0) std::swap(sizes.back().first, sizes.back().second);
      widest = std::max(widest, static_cast<double>(sizes.back().first));
    }
    sizes_.push_back(std::move(sizes));
  }
  // The turn buttons set the least width: with thumbnails 50 wide, 12 for the frame and no screen
  // scaling, a cell is 70 + 12 + 2 * 6 = 94.
  cell_width_ = std::max(widest, static_cast<double>(ui::px(kTurnRowWidth))) + extra_width_ +
                2 * ui::px(kCardPad);
  columns_ = fitting_columns();
  // Sideways scrolling only for a card wider than the view on its own.
  if (cell_width_ > visible_width())
    h_scroll_.grid({"-row", 1, "-column", 0, "-sticky", "ew"});
  else
    h_scroll_.grid_remove();
  double y = 0;
  for (size_t e = 0; e < entries_.size(); ++e) {
    const double pad_top = ui::px(e == 0 ? 5 : 15);
    // A header is a row with `first` = -1, and an entry without pages still gets one. Rows are
    // added from top to bottom without gaps, an order the binary searches over `rows_` depend on.
    rows_.push_back({y, pad_top + header_height_ + ui::px(5), e, -1});
    y += rows_.back().height;
    const int n = static_cast<int>(entries_[e].pages.size());
    // `first` is the position of the row's first page: 7 pages in 3 columns give rows at 0, 3 and
    // 6, the last with one card. Each row is as high as its own tallest page needs.
    for (int k = 0; k < n; k += columns_) {
      int tallest = 0;
      for (int j = k; j < std::min(n, k + columns_); ++j)
        tallest = std::max(tallest, sizes_[e][static_cast<size_t>(j)].second);
      rows_.push_back({y, tallest + extra_height_ + 2 * ui::px(kCardPad), e, k});
      y += rows_.back().height;
    }
  }
  canvas_.ops().set_scrollregion(0, 0, cell_width_ * columns_, std::max(y, 1.0));
}

int ThumbnailGrid::visible_width() const {
  const int w = canvas_.width();
  if (w > 1) return w;
  // Not laid out yet: what its frame leaves beside the scroll bar.
  return std::max(1, parent_.width() - v_scroll_.req_width());
}

// At least one column, even when a cell is wider than the view. Before the first layout the cell
// width is not positive and must not be divided by.
int ThumbnailGrid::fitting_columns() const {
  if (cell_width_ <= 0) return 1;
  return std::max(1, static_cast<int>(visible_width() / cell_width_));
}

// Lays out for a new number of columns and keeps the topmost visible card in view. That card is
// looked for first, while the cards' row numbers still fit `rows_`.
void ThumbnailGrid::reflow() {
  const Viewport v = viewport();
  std::optional<std::pair<size_t, int>> top;
  for (const Card& card : cards_) {
    const Row& r = rows_[static_cast<size_t>(card.row)];
    // `cards_` is in grid order, so the first card that ends below the view's top is the topmost
    // one visible.
    if (r.y + r.height > v.y0) {
      top = {card.entry, card.k};
      break;
    }
  }
  lay_out();
  // A view at the very top stays there; moving the first card's row to the edge would push its
  // header out of sight.
  if (top && v.y0 > 0) {
    bring_into_view(top->first, top->second);
  } else {
    place_near_view();
  }
}

// The visible band in canvas coordinates, the ones `rows_` uses. Before the canvas is laid out its
// requested height stands in.
ThumbnailGrid::Viewport ThumbnailGrid::viewport() const {
  tk::Canvas c = canvas_.ops();
  const double y0 = c.canvasy(0);
  double h = canvas_.height();
  if (h <= 1) h = canvas_.req_height();
  return {y0, y0 + h};
}

// Takes a card from the pool or builds one. A pooled card still has the image, text and colours of
// its last page, which `set_card` replaces where they differ.
ThumbnailGrid::Card ThumbnailGrid::take_card() {
  if (!spare_cards_.empty()) {
    Card card = std::move(spare_cards_.back());
    spare_cards_.pop_back();
    return card;
  }
  Card card;
  // Shared because Card objects are moved between the pool and `cards_`: the callbacks below hold
  // this same pair and read it when they run.
  card.target = std::make_shared<std::pair<int, int>>(0, 0);
  card.frame = ui::Frame(
      canvas_, {.fg_color = quorel::color("bg_section"), .corner_radius = 6, .border_width = 1});
  card.image = ui::Label(card.frame, {.fg_color = quorel::color("bg_section")});
  card.image.grid({"-row", 0, "-column", 0, "-padx", 5, "-pady", 5});
  card.count = ui::Label(card.frame, {.fg_color = "transparent"});
  card.count.grid({"-row", 1, "-column", 0, "-padx", 5, "-pady", 2});
  // The buttons act on whatever page the card shows at the time of the press; made top to
  // bottom, which is the order Tab visits them.
  std::shared_ptr<std::pair<int, int>> target = card.target;
  card.turn_row = ui::Frame(card.frame, {.fg_color = "transparent"});
  card.turn_row.grid({"-row", 2, "-column", 0, "-padx", 5, "-pady", tk::list({2, 0})});
  // `quarters` is passed to the handler, -1 for left and 1 for right. The button does not turn the
  // card itself; the turn drawn is the one in the entry's `turns`.
  const auto turn_button = [&](const char* glyph, int quarters) {
    return ui::Button(card.turn_row, {.text = glyph,
                                      .width = kStrikeSize,
                                      .height = kStrikeSize,
                                      .command = [this, target, quarters] {
                                        const auto [s, p] = *target;
                                        if (turned_) turned_(s, p, quarters);
                                      }});
  };
  card.turn_left = turn_button("↺", -1);
  card.turn_left.pack({"-side", "left", "-padx", tk::list({0, 2})});
  card.turn_right = turn_button("↻", 1);
  card.turn_right.pack({"-side", "left", "-padx", tk::list({2, 0})});
  // The button strikes or restores the page.
  card.strike = ui::Button(card.frame, {.text = "✕",
                                        .width = kStrikeSize,
                                        .height = kStrikeSize,
                                        .fg_color = quorel::color("danger"),
                                        .command = [this, target] {
                                          const auto [s, p] = *target;
                                          pressed_(s, p);
                                        }});
  card.strike.grid({"-row", 3, "-column", 0, "-padx", 5, "-pady", 5});
  // A card reached by Tab comes into view; Tab goes on to the next card (Shift+Tab back to the
  // previous one) even where it has no widget yet, the rows being made only near the view.
  for (ui::Button* b : {&card.turn_left, &card.turn_right, &card.strike})
    b->bind("<FocusIn>", [this, target](const tk::Event&) {
      reveal(*target);
      return tk::Flow::proceed;
    });
  // Bound on the card's last button, as <<PrevWindow>> is on its first: between the buttons of one
  // card Tk's own traversal does the work.
  card.strike.bind("<<NextWindow>>", [this, target](const tk::Event& e) {
    return e.state & tk::kControl ? tk::Flow::proceed : focus_neighbour(*target, 1);
  });
  card.turn_left.bind("<<PrevWindow>>", [this, target](const tk::Event& e) {
    return e.state & tk::kControl ? tk::Flow::proceed : focus_neighbour(*target, -1);
  });
  for (const ui::Widget* w :
       {static_cast<const ui::Widget*>(&card.frame), static_cast<const ui::Widget*>(&card.image),
        static_cast<const ui::Widget*>(&card.count), static_cast<const ui::Widget*>(&card.strike),
        static_cast<const ui::Widget*>(&card.turn_row),
        static_cast<const ui::Widget*>(&card.turn_left),
        static_cast<const ui::Widget*>(&card.turn_right)})
    wheel_on(*w);
  return card;
}

ThumbnailGrid::Header ThumbnailGrid::take_header() {
  if (!spare_headers_.empty()) {
    Header h = std::move(spare_headers_.back());
    spare_headers_.pop_back();
    return h;
  }
  Header h;
  h.label = ui::Label(
      canvas_, {.font = ui::Font{"Arial", 12, true}, .fg_color = "transparent", .anchor = "w"});
  wheel_on(h.label);
  return h;
}

// One photo for each size and colour, found by a key such as "120x155", or "120x155!" for the
// failed colour. It is kept until `place_near_view` finds no card that uses it.
const std::string& ThumbnailGrid::blank(int width, int height, bool failed) {
  const std::string key =
      std::to_string(width) + "x" + std::to_string(height) + (failed ? "!" : "");
  auto it = blanks_.find(key);
  if (it == blanks_.end()) {
    auto photo = std::make_shared<tk::Photo>(interp_);
    // A hostile page size gets a placeholder of bounded size, not gigabytes of grey.
    interp_.call({photo->name(), "put", failed ? kFailedFill : kBlankFill, "-to", 0, 0,
                  std::clamp(width, 1, kMaxBlank), std::clamp(height, 1, kMaxBlank)});
    it = blanks_.emplace(key, std::move(photo)).first;
  }
  return it->second->name();
}

// Makes the card show the page at position `k` of the entry. Image, texts and colours are compared
// with what the card recorded last, so Tk is called only for what changed.
void ThumbnailGrid::set_card(Card& card, size_t entry, int k, double x, double y, int row,
                             int column) {
  const Entry& e = entries_[entry];
  card.src_idx = e.src_idx;
  card.page_idx = e.pages[static_cast<size_t>(k)];
  *card.target = {card.src_idx, card.page_idx};
  tk::Canvas c = canvas_.ops();
  // An `item` of 0 means the card has no window on the canvas yet. An existing one is moved only
  // when its row or column differs; setting both to -1 beforehand forces the move.
  if (card.item == 0) {
    card.item = c.create_window(x, y, card.frame.geometry_path(), {"-anchor", "nw"});
  } else if (card.row != row || card.column != column) {
    c.set_coords(tk::Canvas::id(card.item), {x, y});
  }
  card.row = row;
  card.column = column;
  card.entry = entry;
  card.k = k;
  card.turn = turn_of(e, card.page_idx);
  std::string image;
  if (auto photo = cache_.find(e.key, card.page_idx, card.turn)) {
    image = photo->name();
    card.pending = false;
  } else {
    const bool failed = has_failed(e.key, card.page_idx);
    const auto [w, h] = thumb_size(entry, k);
    image = blank(w, h, failed);
    // Pending means a placeholder is showing and a render is still due. A page that failed is not
    // pending, so it is not tried again.
    card.pending = !failed;
  }
  if (card.image_name != image) {
    card.image.set_image(image);
    card.image_name = image;
  }
  // Every card as wide as the widest: a narrower thumbnail sits centred in the same room.
  const int room = static_cast<int>(cell_width_ - extra_width_ - 2 * ui::px(kCardPad));
  if (card.image_width != room) {
    card.image.set_width(room);
    card.image_width = room;
  }
  const int rank = ranks_[entry][static_cast<size_t>(k)];
  const std::string count =
      rank < 0 ? e.struck_text
               : std::to_string(rank + 1) + "/" + std::to_string(kept_counts_[entry]);
  if (card.struck != (rank < 0)) {
    // A struck card stays in its place, framed in red, with the button that brings it back.
    card.struck = rank < 0;
    card.frame.set_fg_color(quorel::color(card.struck ? "danger" : "bg_section"));
    card.count.set_fg_color("transparent");  // takes the frame's new colour
    card.turn_row.set_fg_color("transparent");
    // So do the rings of the turn buttons, until one holds the focus.
    card.turn_left.set_fg_color(card.turn_left.fg_color());
    card.turn_right.set_fg_color(card.turn_right.fg_color());
    card.strike.set_text(card.struck ? "↺" : "✕");
    card.strike.set_fg_color(quorel::color(card.struck ? "success" : "danger"));
  }
  if (card.count_text != count) {
    card.count.set_text(count);
    card.count_text = count;
  }
}

// Brings the widgets in line with the rows around the view and leaves `cards_` in grid order.
// Needs `rows_` to be up to date with `entries_`.
void ThumbnailGrid::place_near_view() {
  tk::Canvas c = canvas_.ops();
  const Viewport v = viewport();
  // For a view from 1000 to 1800 the margin is 800, so rows that reach into 200 to 2600 get
  // widgets.
  const double margin = (v.y1 - v.y0) * kNearScreens;
  // The rows to show, then the widgets: those showing the same page stay where they are.
  std::map<std::pair<int, int>, Card> old;
  for (Card& card : cards_)
    old.emplace(std::make_pair(card.src_idx, card.page_idx), std::move(card));
  cards_.clear();
  for (Header& h : headers_) spare_headers_.push_back(std::move(h));
  headers_.clear();
  std::vector<Header*> used_headers;
  // The first row whose bottom is not above the margin; row bottoms only grow down the list, so a
  // binary search finds it.
  auto first = std::lower_bound(rows_.begin(), rows_.end(), v.y0 - margin,
                                [](const Row& r, double y) { return r.y + r.height < y; });
  std::vector<std::tuple<size_t, int, int, int>> wanted;  // entry, k, row, column
  std::vector<std::pair<size_t, int>> wanted_headers;     // row index, entry
  for (auto it = first; it != rows_.end() && it->y <= v.y1 + margin; ++it) {
    const int row = static_cast<int>(it - rows_.begin());
    if (it->first < 0) {
      wanted_headers.emplace_back(static_cast<size_t>(row), it->entry);
      continue;
    }
    const int n = static_cast<int>(entries_[it->entry].pages.size());
    for (int k = it->first; k < std::min(n, it->first + columns_); ++k)
      wanted.emplace_back(it->entry, k, row, k - it->first);
  }
  // Reuse first the cards that show the same page.
  std::vector<std::optional<Card>> reused(wanted.size());
  // This pass comes before any card is taken from the pool, so a page that already has a card
  // keeps it with its image.
  for (size_t i = 0; i < wanted.size(); ++i) {
    const auto& [e, k, row, column] = wanted[i];
    auto found = old.find({entries_[e].src_idx, entries_[e].pages[static_cast<size_t>(k)]});
    if (found != old.end()) {
      reused[i] = std::move(found->second);
      old.erase(found);
    }
  }
  // What is left has scrolled away. It joins the pool before the next loop draws on it, so old
  // rows supply the cards of new ones. Removing the canvas item leaves the widget alive, and
  // `item` = 0 has `set_card` make another.
  for (auto& [id, card] : old) {
    if (card.item) c.remove(tk::Canvas::id(card.item));
    card.item = 0;
    card.row = card.column = -1;
    spare_cards_.push_back(std::move(card));
  }
  for (size_t i = 0; i < wanted.size(); ++i) {
    const auto& [e, k, row, column] = wanted[i];
    Card card = reused[i] ? std::move(*reused[i]) : take_card();
    const Row& r = rows_[static_cast<size_t>(row)];
    set_card(card, e, k, column * cell_width_ + ui::px(kCardPad), r.y + ui::px(kCardPad), row,
             column);
    cards_.push_back(std::move(card));
  }
  // `take_header` hands out headers as they are and the loop below overwrites `item`, so old
  // canvas items must be removed first.
  for (Header& h : spare_headers_) {
    if (h.item) c.remove(tk::Canvas::id(h.item));
    h.item = 0;
  }
  for (const auto& [row, e] : wanted_headers) {
    Header h = take_header();
    const Row& r = rows_[row];
    h.row = static_cast<int>(row);
    // Has to match the padding `lay_out` counted in the height of the header row.
    h.pad_top = ui::px(e == 0 ? 5 : 15);
    h.label.set_text(entries_[e].header);
    h.item =
        c.create_window(ui::px(5), r.y + h.pad_top, h.label.geometry_path(), {"-anchor", "nw"});
    headers_.push_back(std::move(h));
  }
  // Tab goes from card to card in grid order, whatever order the pool made them in.
  for (const Card& card : cards_) interp_.call({"raise", card.frame.geometry_path()});
  // The thumbnails in view at once, the margin's one per step.
  for (Card& card : cards_)
    if (card.pending && in_view(card, v)) render(card);
  // Placeholders of sizes no card shows any more go: a document of many page sizes would
  // otherwise gather one per size.
  std::erase_if(blanks_, [&](const auto& b) {
    return std::none_of(cards_.begin(), cards_.end(),
                        [&](const Card& c) { return c.image_name == b.second->name(); }) &&
           std::none_of(spare_cards_.begin(), spare_cards_.end(),
                        [&](const Card& c) { return c.image_name == b.second->name(); });
  });
  schedule();
}

// A row partly in view counts, and so does one that only touches an edge.
bool ThumbnailGrid::in_view(const Card& card, const Viewport& v) const {
  const Row& r = rows_[static_cast<size_t>(card.row)];
  return r.y + r.height >= v.y0 && r.y <= v.y1;
}

// Failures are recorded by source and page without the turn, so turning a failed page does not
// lead to another try.
bool ThumbnailGrid::has_failed(const ThumbnailCache::KeyPtr& key, int page) const {
  return std::any_of(failed_.begin(), failed_.end(),
                     [&](const auto& f) { return f.second == page && same_key(f.first, key); });
}

// Cards in the margin count as shown too, so `trim` spares thumbnails just outside the view.
bool ThumbnailGrid::shown(const ThumbnailCache::KeyPtr& key, int page) const {
  return std::any_of(cards_.begin(), cards_.end(), [&](const Card& c) {
    return c.page_idx == page && same_key(entries_[c.entry].key, key);
  });
}

void ThumbnailGrid::render(Card& card) {
  if (!card.pending) return;
  // Cleared before the attempt: a page that throws would otherwise stay pending and `step` would
  // pick it again.
  card.pending = false;
  const Entry& e = entries_[card.entry];
  std::string image;
  try {
    image = cache_.render(e.key, card.page_idx, turn_of(e, card.page_idx))->name();
  } catch (const std::exception&) {
    // Damaged content, no memory: a darker placeholder says this page cannot be drawn.
    failed_.emplace_back(e.key, card.page_idx);
    const auto [w, h] = thumb_size(card.entry, card.k);
    image = blank(w, h, true);
  }
  card.image.set_image(image);
  card.image_name = image;
  // Spares the pages of `cards_`, this one included, which is why `place_near_view` fills `cards_`
  // completely before it renders.
  cache_.trim([this](const ThumbnailCache::KeyPtr& key, int page) { return shown(key, page); });
}

// Keeps at most one step queued; the chain ends when no card is pending.
void ThumbnailGrid::schedule() {
  if (step_job_) return;
  if (std::none_of(cards_.begin(), cards_.end(), [](const Card& c) { return c.pending; })) return;
  step_job_ = interp_.after(kStepDelayMs, [this] { step(); });
}

// Renders the pending card nearest the middle of the view and queues the next step. The view is
// read anew each time, so the order follows the scrolling.
void ThumbnailGrid::step() {
  // Reset first, or `schedule` below would take this job for one still waiting.
  step_job_.reset();
  const Viewport v = viewport();
  const double middle = (v.y0 + v.y1) / 2;
  Card* best = nullptr;
  double best_distance = 0;
  for (Card& card : cards_) {
    if (!card.pending) continue;
    const Row& r = rows_[static_cast<size_t>(card.row)];
    // For a middle of 1400, a row centred at 900 (500 away) goes before one centred at 2100 (700
    // away). At equal distance the first in grid order wins.
    const double d = std::abs(r.y + r.height / 2 - middle);
    if (!best || d < best_distance) {
      best = &card;
      best_distance = d;
    }
  }
  if (!best) return;
  render(*best);
  schedule();
}

// Queues a step while sizes are unread, and one more after the last of them if a size differed,
// since that final step lays the grid out again. Sources that cannot be opened have nothing to
// read.
void ThumbnailGrid::schedule_sizes(int delay_ms) {
  if (sizes_job_) return;
  const bool unread = std::any_of(entries_.begin(), entries_.end(), [this](const Entry& e) {
    try {
      return !cache_.open(e.key).complete();
    } catch (const std::exception&) {
      return false;
    }
  });
  if (unread || sizes_changed_) sizes_job_ = interp_.after(delay_ms, [this] { read_sizes_step(); });
}

// Reads one batch per call and lays out once at the end. A source of 640 pages opens with 40 sizes
// known; six steps read the other 600, and a seventh lays out if any differed.
void ThumbnailGrid::read_sizes_step() {
  sizes_job_.reset();
  // The thumbnails in view and in the margin come first.
  if (step_job_) {
    schedule_sizes(kSizesDelayMs);
    return;
  }
  for (const Entry& e : entries_) {
    ThumbnailCache::Opened* opened = nullptr;
    try {
      opened = &cache_.open(e.key);
    } catch (const std::exception&) {
      continue;
    }
    if (opened->complete()) continue;
    // The call stands on the left of the ||, or an earlier change would cause the reading to be
    // skipped.
    sizes_changed_ = ThumbnailCache::read_sizes(*opened, kSizesPerStep) || sizes_changed_;
    schedule_sizes(kStepDelayMs);
    return;
  }
  if (!sizes_changed_ || rows_.empty()) return;
  // The row under the view's top stays where it is on the screen: found again by its source
  // and first card, since the cards to a row may change with the widest page.
  const Viewport v = viewport();
  auto top = std::lower_bound(rows_.begin(), rows_.end(), v.y0,
                              [](const Row& r, double y) { return r.y + r.height <= y; });
  // A copy, since `lay_out` clears `rows_`. Past the last row, that row is taken.
  const Row kept = top == rows_.end() ? rows_.back() : *top;
  // How far the view's top lies below the row's top: at 1000 in a row that starts at 940 it is 60,
  // and if the row moves to 1300 the view goes to 1360.
  const double below = v.y0 - kept.y;
  lay_out();
  // A header matches its entry's header, a card row the one that now holds its first page:
  // position 6 with 4 columns is in the row from 4 to 7.
  auto again = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) {
    return r.entry == kept.entry && (kept.first < 0 ? r.first < 0
                                                    : r.first >= 0 && r.first <= kept.first &&
                                                          kept.first < r.first + columns_);
  });
  const auto region = canvas_.ops().scrollregion();
  const double height = region ? region->y1 - region->y0 : 0;
  // Tk takes the position as a fraction of the scroll region: 1360 in a height of 6800 is 0.2.
  if (again != rows_.end() && height > 0) yview_moveto(std::max(0.0, again->y + below) / height);
  // Every card moves to its row's new place.
  for (Card& card : cards_) card.row = card.column = -1;
  // A check still queued would only repeat the placement made below.
  if (check_job_) {
    interp_.cancel(*check_job_);
    check_job_.reset();
  }
  place_near_view();
}

// ---- Scrolling

void ThumbnailGrid::on_view(ui::Scrollbar& bar, const std::vector<std::string>& args) {
  // Passes the two fractions on to the scroll bar, which does not follow the canvas by itself.
  tk::Args words{bar.path(), "set"};
  words.insert(words.end(), args.begin(), args.end());
  interp_.call(words);
  if (check_job_ || rows_.empty()) return;
  // Deferred and queued once, so several view changes in one turn of the event loop lead to a
  // single placement.
  check_job_ = interp_.after(0, [this] {
    check_job_.reset();
    place_near_view();
  });
}

void ThumbnailGrid::xview_moveto(double fraction) {
  canvas_.ops().xview({"moveto", fraction});
}

void ThumbnailGrid::yview_moveto(double fraction) {
  canvas_.ops().yview({"moveto", fraction});
}

// Scrolls the row of the card to the top of the view, as far as the scroll region allows, and
// places the cards at once, so they exist when this returns. A position found in no row changes
// nothing.
void ThumbnailGrid::bring_into_view(size_t entry, int k) {
  for (size_t r = 0; r < rows_.size(); ++r) {
    const Row& row = rows_[r];
    if (row.entry != entry || row.first < 0 || k < row.first || k >= row.first + columns_) continue;
    const auto region = canvas_.ops().scrollregion();
    const double height = region ? region->y1 - region->y0 : 0;
    if (height > 0) yview_moveto(row.y / height);
    if (check_job_) {
      interp_.cancel(*check_job_);
      check_job_.reset();
    }
    place_near_view();
    return;
  }
}

// `target` is passed by value because placing cards rewrites the pairs they hold.
void ThumbnailGrid::reveal(std::pair<int, int> target) {
  const Viewport v = viewport();
  for (const Card& card : cards_) {
    if (*card.target != target) continue;
    const Row& r = rows_[static_cast<size_t>(card.row)];
    // This rebuilds `cards_`, after which neither `card` nor the loop's iterator may be used;
    // hence the return.
    if (r.y < v.y0 || r.y + r.height > v.y1) bring_into_view(card.entry, card.k);
    return;
  }
}

// Moves the focus one card on or back, entering by the first button going forward and by the last
// going back. `proceed` leaves the key to Tk's own traversal.
tk::Flow ThumbnailGrid::focus_neighbour(std::pair<int, int> target, int step) {
  const auto at = std::find_if(cards_.begin(), cards_.end(),
                               [&](const Card& c) { return *c.target == target; });
  if (at == cards_.end()) return tk::Flow::proceed;
  // The card before or after it in the grid, across the sources.
  size_t entry = at->entry;
  int k = at->k + step;
  // Steps across sources and past those without pages: after position 2 of 3 comes position 0 of
  // the next entry that has any. Beyond the first or last entry the focus may leave the grid.
  while (k < 0 || k >= static_cast<int>(entries_[entry].pages.size())) {
    if (step < 0 ? entry == 0 : entry + 1 >= entries_.size()) return tk::Flow::proceed;
    entry += step;
    k = step < 0 ? static_cast<int>(entries_[entry].pages.size()) - 1 : 0;
  }
  auto find = [&] {
    return std::find_if(cards_.begin(), cards_.end(),
                        [&](const Card& c) { return c.entry == entry && c.k == k; });
  };
  auto next = find();
  const Viewport v = viewport();
  if (next == cards_.end() || rows_[static_cast<size_t>(next->row)].y < v.y0 ||
      rows_[static_cast<size_t>(next->row)].y + rows_[static_cast<size_t>(next->row)].height >
          v.y1) {
    // Placing rebuilds `cards_`, so `next` is looked up again below. The idle tasks run first so
    // that a card just put on the canvas can be laid out before it is given the focus.
    bring_into_view(entry, k);
    interp_.update_idletasks();
    next = find();
    if (next == cards_.end()) return tk::Flow::proceed;
  }
  (step > 0 ? next->turn_left : next->strike).focus();
  return tk::Flow::stop;
}

std::vector<std::string> ThumbnailGrid::header_texts() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.header);
  return out;
}

// The thumbnails of the cards now placed, margin included; cards that still show a placeholder are
// left out. Each lookup also marks the thumbnail as shown in the cache.
std::vector<std::shared_ptr<tk::Photo>> ThumbnailGrid::images() {
  std::vector<std::shared_ptr<tk::Photo>> out;
  for (const Card& card : cards_)
    if (auto photo = cache_.find(entries_[card.entry].key, card.page_idx, card.turn))
      out.push_back(photo);
  return out;
}

}  // namespace app
