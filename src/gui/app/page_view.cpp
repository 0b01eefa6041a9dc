#include "gui/app/page_view.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "gui/ui/widget.h"
#include "model/constants.h"
#include "model/theme.h"

namespace app {

namespace {

// An empty page stands in for one that cannot be rendered; a lighter one for a page whose
// image is still to come.
constexpr const char* kFailedPageFill = "#9E9E9E";
constexpr const char* kPlaceholderFill = "#F2F2F2";
// Room above a page for its label, so that a label scrolled into view comes with its page
// (interface pixels).
constexpr double kLabelRoom = 30;
// The margin around the view, in screens: pages this near are placed (and rendered when the
// budget allows); pages beyond twice that are dropped.
constexpr double kNearScreens = 1;
constexpr double kKeepScreens = 2;
// The cache holds three screens of pixels, never less than its default.
constexpr double kBudgetScreens = 3;
// Milliseconds between two render steps: long enough for Tk to draw what the step showed.
constexpr int kStepDelayMs = 1;
// Pixels drawn around the view's part of a page after a zoom.
constexpr double kPartMargin = 16;
// Documents longer than this read their page sizes in steps after the first screen (the sizes
// of 2400 pages take about 0.2 s to read), this many pages per step.
constexpr int kEagerSizes = 500;
constexpr int kSizesPerStep = 100;
// Read before the first screen: the pages it shows at the usual zooms, little more (each first
// page read costs a fifth of a millisecond).
constexpr int kFirstSizes = 12;
constexpr int kSizesDelayMs = 50;

std::string page_tag(int page) {
  return "page_" + std::to_string(page);
}

}  // namespace

PageView::PageView(tk::Interp& interp, tk::Canvas canvas, Hooks hooks)
    : interp_(interp), canvas_(std::move(canvas)), hooks_(std::move(hooks)) {}

PageView::~PageView() {
  for (auto* job : {&step_job_, &check_job_, &failure_job_, &sizes_job_})
    if (*job) interp_.cancel(**job);
}

void PageView::set_document(const pdf::Document* doc) {
  for (auto* job : {&step_job_, &check_job_, &failure_job_, &sizes_job_}) {
    if (*job) interp_.cancel(**job);
    job->reset();
  }
  end_pass();
  cache_.clear();
  placed_.clear();
  layout_.clear();
  row_bottom_.clear();
  doc_ = doc;
  sizes_.clear();
  sizes_read_ = 0;
  const int count = doc ? doc->page_count() : 0;
  if (count <= kEagerSizes) {
    if (doc) sizes_ = doc->readable_page_sizes(0, count);
    sizes_read_ = count;
  } else {
    // The first screen's pages now, the rest laid out like most of them until read.
    sizes_.assign(static_cast<size_t>(count), std::nullopt);
    doc->look_up_pages_by_walking(true);
    read_sizes(std::min(count, kFirstSizes));
    assumed_ = quorel::usual_size(sizes_, quorel::PageSize{612, 792});
    sizes_job_ = interp_.after(kSizesDelayMs, [this] { read_sizes_step(); });
  }
  layout_stale_ = false;
  laid_out_ = false;
  scroll_to_top_ = true;
  anchor_.reset();
  pass_wanted_ = false;
  failure_reported_ = false;
}

// ---- Geometry

PageView::Viewport PageView::viewport() const {
  const double x0 = canvas_.canvasx(0);
  const double y0 = canvas_.canvasy(0);
  double w = tk::to_double(interp_.call({"winfo", "width", canvas_.path()}));
  double h = tk::to_double(interp_.call({"winfo", "height", canvas_.path()}));
  // Not mapped yet: the size it asks for.
  if (w <= 1) w = tk::to_double(canvas_.cget("-width"));
  if (h <= 1) h = tk::to_double(canvas_.cget("-height"));
  return {x0, y0, x0 + w, y0 + h};
}

bool PageView::drawable(int page) const {
  return page >= 0 && static_cast<size_t>(page) < layout_.size() &&
         (page >= sizes_read_ || sizes_[static_cast<size_t>(page)].has_value());
}

bool PageView::read_sizes(int end) {
  const int first = sizes_read_;
  const std::vector<std::optional<quorel::PageSize>> part =
      doc_->readable_page_sizes(first, end - first);
  std::copy(part.begin(), part.end(), sizes_.begin() + first);
  sizes_read_ = end;
  // Every page read once: later work on the whole document (numbering, the hand-over) gets
  // MuPDF's page map again.
  if (end == static_cast<int>(sizes_.size())) doc_->look_up_pages_by_walking(false);
  bool differs = false;
  for (int p = first; p < end; ++p) {
    const auto& size = sizes_[static_cast<size_t>(p)];
    differs = differs || !size || size->width != assumed_.width || size->height != assumed_.height;
  }
  return differs;
}

void PageView::read_sizes_step() {
  sizes_job_.reset();
  if (!doc_) return;
  // The pages the user waits for come first: no step while one is still to be drawn.
  if (step_job_ || pass_) {
    sizes_job_ = interp_.after(kSizesDelayMs, [this] { read_sizes_step(); });
    return;
  }
  const int count = static_cast<int>(sizes_.size());
  layout_stale_ = read_sizes(std::min(count, sizes_read_ + kSizesPerStep)) || layout_stale_;
  if (sizes_read_ < count) {
    sizes_job_ = interp_.after(kStepDelayMs, [this] { read_sizes_step(); });
    return;
  }
  if (layout_stale_ && laid_out_ && hooks_.relaid_out) hooks_.relaid_out();
}

const std::vector<std::optional<quorel::PageSize>>& PageView::page_sizes() {
  if (doc_ && sizes_read_ < static_cast<int>(sizes_.size())) {
    if (sizes_job_) interp_.cancel(*sizes_job_);
    sizes_job_.reset();
    // All the rest at once: MuPDF's map of the pages, built in one pass, beats a walk per page.
    doc_->look_up_pages_by_walking(false);
    layout_stale_ = read_sizes(static_cast<int>(sizes_.size())) || layout_stale_;
  }
  return sizes_;
}

std::vector<int> PageView::pages_near(const Viewport& v, double margin) const {
  std::vector<int> out;
  if (layout_.empty()) return out;
  const double mx = (v.x1 - v.x0) * margin, my = (v.y1 - v.y0) * margin;
  const double top = v.y0 - my, bottom = v.y1 + my, left = v.x0 - mx, right = v.x1 + mx;
  // Rows come in order: the first page whose row reaches the top, then on while pages start
  // above the bottom.
  auto first = std::lower_bound(row_bottom_.begin(), row_bottom_.end(), top);
  for (size_t i = static_cast<size_t>(first - row_bottom_.begin()); i < layout_.size(); ++i) {
    const quorel::PagePos& p = layout_[i];
    if (p.y - ui::px(kLabelRoom) > bottom) break;
    if (!drawable(static_cast<int>(i))) continue;
    if (p.x + p.width < left || p.x > right || p.y + p.height < top) continue;
    out.push_back(static_cast<int>(i));
  }
  return out;
}

std::vector<int> PageView::pages_in_view() const {
  if (!laid_out_) return {};
  return pages_near(viewport(), 0);
}

std::vector<int> PageView::placed_pages() const {
  std::vector<int> out;
  out.reserve(placed_.size());
  for (const auto& [page, slot] : placed_) out.push_back(page);
  return out;
}

std::shared_ptr<tk::Photo> PageView::shown_image(int page) const {
  auto it = placed_.find(page);
  return it == placed_.end() ? nullptr : it->second.photo;
}

void PageView::update_budget(const Viewport& v) {
  const double screen = std::max(0.0, (v.x1 - v.x0) * (v.y1 - v.y0));
  cache_.set_budget(
      std::max<std::int64_t>(PageCache::kDefaultBudgetPixels,
                             static_cast<std::int64_t>(std::min(1e12, kBudgetScreens * screen))));
}

// ---- Rebuilding

void PageView::rebuild(double zoom) {
  placed_.clear();
  if (!doc_) return;
  cache_.forget_transient();  // memory that ran out may have come back
  bool zoomed = false;
  if (!laid_out_ || zoom != zoom_ || layout_stale_) {
    const bool new_zoom = !laid_out_ || zoom != zoom_;
    // The part of the document in view stays in view at the new zoom.
    std::optional<std::pair<double, double>> keep;
    if (laid_out_ && !scroll_to_top_) keep = {canvas_.xview().first, canvas_.yview().first};
    // Or a point of the document stays under the pointer (read before the layout changes).
    std::optional<quorel::PagePoint> anchored;
    if (anchor_ && laid_out_ && !scroll_to_top_ && new_zoom) {
      anchored = anchor_->point ? anchor_->point
                                : quorel::page_point_at(layout_, zoom_,
                                                        {canvas_.canvasx(anchor_->window.x),
                                                         canvas_.canvasy(anchor_->window.y)});
    }
    // Sizes read since the last layout: the page the view shows first keeps its place on
    // the screen, whatever the pages above it turned out to be.
    std::optional<ViewTop> top;
    if (laid_out_ && !scroll_to_top_ && !new_zoom) top = view_top(viewport());
    if (laid_out_ && new_zoom) {
      failure_reported_ = false;  // a new zoom tries failed pages again
      zoomed = true;
    }
    zoom_ = zoom;
    layout_stale_ = false;
    std::vector<quorel::PageSize> layout_sizes(sizes_.size(), assumed_);
    for (size_t i = 0; i < sizes_.size() && static_cast<int>(i) < sizes_read_; ++i)
      layout_sizes[i] = sizes_[i].value_or(quorel::PageSize{});
    quorel::PageLayout layout = quorel::layout_pages(layout_sizes, zoom, ui::scale());
    layout_ = std::move(layout.pages);
    region_ = layout.scroll_region;
    row_bottom_.assign(layout_.size(), 0);
    for (size_t i = 0; i < layout_.size(); i += quorel::PAGES_PER_ROW) {
      const size_t end = std::min(layout_.size(), i + quorel::PAGES_PER_ROW);
      double bottom = 0;
      for (size_t j = i; j < end; ++j) bottom = std::max(bottom, layout_[j].y + layout_[j].height);
      if (i > 0) bottom = std::max(bottom, row_bottom_[i - 1]);
      for (size_t j = i; j < end; ++j) row_bottom_[j] = bottom;
    }
    canvas_.set_scrollregion(region_.x0, region_.y0, region_.x1, region_.y1);
    if (scroll_to_top_) {
      canvas_.xview({"moveto", 0});
      canvas_.yview({"moveto", 0});
    } else if (anchored) {
      scroll_point_to(*anchored, anchor_->window);
    } else if (top) {
      keep_view_top(*top);
    } else if (keep) {
      canvas_.xview({"moveto", keep->first});
      canvas_.yview({"moveto", keep->second});
    }
    laid_out_ = true;
    scroll_to_top_ = false;
    pass_wanted_ = pass_wanted_ || new_zoom;
  }
  anchor_.reset();
  const Viewport v = viewport();
  update_budget(v);
  const bool short_document = !quorel::renders_in_batches(static_cast<int>(layout_.size()));
  std::vector<int> near = pages_near(v, kNearScreens);
  if (short_document) {
    // A short document is drawn whole at once: a handful of pages, wherever the view is.
    near.clear();
    for (int p = 0; p < static_cast<int>(layout_.size()); ++p)
      if (drawable(p)) near.push_back(p);
    for (int p : near)
      if (needs_render(p)) cache_.get(interp_, *doc_, p, zoom_);
    pass_wanted_ = false;
  } else if (zoomed) {
    pass_wanted_ = false;
    end_pass();
  } else if (pass_wanted_) {
    pass_wanted_ = false;
    int in_view = 0;
    for (int p : pages_near(v, 0)) in_view += needs_render(p) ? 1 : 0;
    if (in_view > 0 && !pass_) {
      pass_ = FirstPass{in_view, 0};
      hooks_.show_loading(0, in_view);
    }
  }
  for (int p : near) place(p);
  // A zoom of a document on screen shows what is in view sharp at once, before the canvas is
  // drawn again: one change of the screen, no panel, no wait for the loop's next turn. Only
  // the visible parts of the pages are drawn now; their whole images come in the next steps.
  if (zoomed)
    for (int p : pages_near(v, 0))
      if (needs_render(p)) show_part(p, v);
  if (zoomed && step_job_) {
    interp_.cancel(*step_job_);
    step_job_.reset();
  }
  draw_first_ = zoomed;
  cache_.trim([this](int p) { return placed(p); });
  schedule();
  for (int p : near)
    if (cache_.failed(*doc_, p, zoom_)) report_failure(p);
}

PageView::ViewTop PageView::view_top(const Viewport& v) const {
  ViewTop a;
  if (layout_.empty()) return a;
  // The first page whose row goes below the view's top (the last one past the document's end).
  auto row = std::upper_bound(row_bottom_.begin(), row_bottom_.end(), v.y0);
  auto page = static_cast<size_t>(
      std::min<std::ptrdiff_t>(row - row_bottom_.begin(), std::ssize(layout_) - 1));
  // The first page whose top is in view is the one read; only a view inside a page keeps the
  // page's point under its top.
  for (size_t p = page; p < layout_.size() && layout_[p].y < v.y1; ++p) {
    if (layout_[p].y >= v.y0) {
      page = p;
      break;
    }
  }
  const quorel::PagePos& pos = layout_[page];
  a.page = static_cast<int>(page);
  a.dx = v.x0 - pos.x;
  a.dy = v.y0 - pos.y;
  a.height = pos.height;
  return a;
}

void PageView::keep_view_top(const ViewTop& a) {
  if (a.page < 0 || a.page >= std::ssize(layout_)) return;
  const quorel::PagePos& pos = layout_[static_cast<size_t>(a.page)];
  const double width = region_.x1 - region_.x0, height = region_.y1 - region_.y0;
  const double dy = a.dy > 0 && a.height > 0 ? a.dy * pos.height / a.height : a.dy;
  if (width > 0) canvas_.xview({"moveto", std::max(0.0, pos.x + a.dx - region_.x0) / width});
  if (height > 0)
    canvas_.yview({"moveto", std::max(0.0, std::round(pos.y + dy) - region_.y0) / height});
}

void PageView::place(int page) {
  const quorel::PagePos& pos = layout_[static_cast<size_t>(page)];
  const std::string tag = page_tag(page);
  Slot slot;
  slot.photo = cache_.find(*doc_, page, zoom_);
  if (slot.photo) {
    slot.base = canvas_.create_image(pos.x, pos.y, slot.photo->name(),
                                     {"-anchor", "nw", "-tags", tk::list({tag})});
  } else {
    // A failed page keeps the layout readable and its objects reachable; a page still to come
    // shows where it will be.
    const bool failed = cache_.failed(*doc_, page, zoom_);
    slot.base = canvas_.create_rectangle(pos.x, pos.y, pos.x + pos.width, pos.y + pos.height,
                                         {"-fill", failed ? kFailedPageFill : kPlaceholderFill,
                                          "-outline", "", "-tags", tk::list({tag})});
  }
  placed_[page] = slot;
  const quorel::Point label = quorel::page_label_position(pos, ui::scale());
  canvas_.create_text(
      label.x, label.y, quorel::page_label_text(page, static_cast<int>(layout_.size())),
      {"-fill", quorel::color("text", "white"), "-font", tk::list({"Arial", 12, "bold"}), "-tags",
       tk::list({"page_label_" + std::to_string(page)})});
  if (hooks_.draw_records) hooks_.draw_records(page, pos);
}

void PageView::drop(int page) {
  for (const std::string& tag :
       {page_tag(page), "page_label_" + std::to_string(page), page_tag(page) + "_annot"})
    canvas_.remove(tag);
  placed_.erase(page);
}

void PageView::show_rendered(int page, const std::shared_ptr<tk::Photo>& photo) {
  auto it = placed_.find(page);
  if (it == placed_.end()) return;
  Slot& slot = it->second;
  if (slot.part) {
    canvas_.remove(tk::Canvas::id(slot.part));
    slot.part = 0;
    slot.part_photo.reset();
  }
  const std::string base = tk::Canvas::id(slot.base);
  if (!photo) {
    canvas_.itemconfigure(base, {"-fill", kFailedPageFill});
    return;
  }
  const quorel::PagePos& pos = layout_[static_cast<size_t>(page)];
  // The image takes the placeholder's place in the stacking order.
  const int image = canvas_.create_image(pos.x, pos.y, photo->name(),
                                         {"-anchor", "nw", "-tags", tk::list({page_tag(page)})});
  canvas_.lower(tk::Canvas::id(image), base);
  canvas_.remove(base);
  slot.base = image;
  slot.photo = photo;
}

// ---- Rendering

bool PageView::needs_render(int page) const {
  return doc_ && drawable(page) && !cache_.contains(*doc_, page, zoom_);
}

std::optional<int> PageView::next_to_render() {
  if (!doc_ || !laid_out_) return std::nullopt;
  const Viewport v = viewport();
  for (int p : pages_near(v, 0))
    if (needs_render(p)) return p;
  // Then the margin, nearest first, while the budget holds the pages placed and this one.
  const double cy = (v.y0 + v.y1) / 2;
  std::vector<int> margin;
  for (int p : pages_near(v, kNearScreens))
    if (needs_render(p)) margin.push_back(p);
  auto distance = [&](int p) {
    const quorel::PagePos& pos = layout_[static_cast<size_t>(p)];
    return std::abs(pos.y + pos.height / 2 - cy);
  };
  std::sort(margin.begin(), margin.end(), [&](int a, int b) { return distance(a) < distance(b); });
  const std::int64_t shown = cache_.pixels_of([this](int p) { return placed(p); });
  for (int p : margin) {
    const quorel::PagePos& pos = layout_[static_cast<size_t>(p)];
    const auto pixels = static_cast<std::int64_t>(pos.width * pos.height);
    if (shown + pixels <= cache_.budget()) return p;
  }
  return std::nullopt;
}

void PageView::render(int page) {
  std::shared_ptr<tk::Photo> photo = cache_.get(interp_, *doc_, page, zoom_);
  show_rendered(page, photo);
  if (!photo) report_failure(page);
}

void PageView::show_part(int page, const Viewport& v) {
  auto it = placed_.find(page);
  if (it == placed_.end()) return;
  const quorel::PagePos& pos = layout_[static_cast<size_t>(page)];
  // A few pixels more on each side: the canvas's border and highlight ring are not its view.
  const double m = kPartMargin;
  const pdf::PixelRect part{std::max(0, static_cast<int>(std::floor(v.x0 - m - pos.x))),
                            std::max(0, static_cast<int>(std::floor(v.y0 - m - pos.y))),
                            static_cast<int>(std::ceil(v.x1 + m - pos.x)),
                            static_cast<int>(std::ceil(v.y1 + m - pos.y))};
  const bool whole = part.x0 == 0 && part.y0 == 0 && part.x1 >= pos.width && part.y1 >= pos.height;
  std::optional<PageCache::Part> shown;
  if (!whole) shown = cache_.render_part(interp_, *doc_, page, zoom_, part);
  if (!shown) {
    render(page);
    return;
  }
  Slot& slot = it->second;
  slot.part = canvas_.create_image(pos.x + shown->x, pos.y + shown->y, shown->photo->name(),
                                   {"-anchor", "nw", "-tags", tk::list({page_tag(page)})});
  // Above the placeholder, below the page's label and objects.
  canvas_.lower(tk::Canvas::id(slot.part), "page_label_" + std::to_string(page));
  slot.part_photo = std::move(shown->photo);
}

void PageView::report_failure(int page) {
  if (failure_reported_) return;
  failure_reported_ = true;
  const std::string why = cache_.failure(page);
  // Said from the event loop: a dialog here would run events in the middle of a step.
  failure_job_ = interp_.after(0, [this, page, why] {
    failure_job_.reset();
    if (hooks_.page_failed) hooks_.page_failed(page, why);
  });
}

void PageView::render_step() {
  step_job_.reset();  // this timer has fired
  std::optional<int> page = next_to_render();
  if (!page) {
    end_pass();
    return;
  }
  try {
    render(*page);
    cache_.trim([this](int p) { return placed(p); });
  } catch (...) {
    // A canvas that refuses items ends the pass: no panel may stay up over it.
    end_pass();
    throw;
  }
  if (pass_) {
    ++pass_->done;
    bool in_view_left = false;
    for (int p : pages_in_view()) in_view_left = in_view_left || needs_render(p);
    if (!in_view_left) {
      end_pass();
    } else {
      hooks_.show_loading(std::min(pass_->done, pass_->total), pass_->total);
    }
  }
  schedule();
}

void PageView::render_near_now() {
  while (std::optional<int> page = next_to_render()) render(*page);
  cache_.trim([this](int p) { return placed(p); });
  end_pass();
}

void PageView::schedule() {
  if (step_job_ || !doc_) return;
  if (!next_to_render()) {
    end_pass();
    return;
  }
  if (!draw_first_) {
    step_job_ = interp_.after(kStepDelayMs, [this] { render_step(); });
    return;
  }
  // What a zoom showed reaches the screen before the next page takes the loop: the step waits
  // for the redraw, and for the X server to have the last of it (Tk's `update` syncs with it),
  // which Xlib would otherwise keep in its buffer until the step is over.
  draw_first_ = false;
  step_job_ = interp_.after_idle([this] {
    step_job_.reset();
    interp_.update_idletasks();
    if (!step_job_) step_job_ = interp_.after(kStepDelayMs, [this] { render_step(); });
  });
}

void PageView::end_pass() {
  if (!pass_) return;
  pass_.reset();
  if (hooks_.hide_loading) hooks_.hide_loading();
}

// ---- Scrolling

void PageView::viewport_changed() {
  if (check_job_ || !doc_) return;
  check_job_ = interp_.after(0, [this] {
    check_job_.reset();
    check_viewport();
  });
}

void PageView::check_viewport() {
  if (!doc_ || !laid_out_) return;
  // A short document has every page placed since the rebuild.
  if (!quorel::renders_in_batches(static_cast<int>(layout_.size()))) return;
  const Viewport v = viewport();
  update_budget(v);
  std::set<int> keep;
  for (int p : pages_near(v, kKeepScreens)) keep.insert(p);
  std::vector<int> dropped;
  for (const auto& [page, slot] : placed_)
    if (!keep.count(page)) dropped.push_back(page);
  for (int p : dropped) drop(p);
  std::vector<int> added;
  for (int p : pages_near(v, kNearScreens)) {
    if (placed(p)) continue;
    place(p);
    added.push_back(p);
    // Below every later page, as if it had been drawn in page order.
    auto next = placed_.upper_bound(p);
    if (next != placed_.end()) {
      const std::string mine =
          page_tag(p) + "||page_label_" + std::to_string(p) + "||" + page_tag(p) + "_annot";
      canvas_.addtag("page_view_new", mine);
      canvas_.lower("page_view_new", tk::Canvas::id(next->second.base));
      canvas_.dtag("page_view_new", "page_view_new");
    }
  }
  cache_.trim([this](int p) { return placed(p); });
  if ((!added.empty() || !dropped.empty()) && hooks_.pages_changed)
    hooks_.pages_changed(added, dropped);
  schedule();
}

void PageView::bring_into_view(int page) {
  if (!drawable(page) || !laid_out_) return;
  const std::vector<int> shown = pages_in_view();
  if (std::find(shown.begin(), shown.end(), page) != shown.end()) return;
  const double height = region_.y1 - region_.y0;
  const double width = region_.x1 - region_.x0;
  const quorel::PagePos& pos = layout_[static_cast<size_t>(page)];
  if (height > 0) canvas_.yview({"moveto", std::max(0.0, pos.y - ui::px(kLabelRoom)) / height});
  const Viewport v = viewport();
  if (width > 0 && (pos.x + pos.width < v.x0 || pos.x > v.x1))
    canvas_.xview({"moveto", std::max(0.0, pos.x - quorel::PAGE_SPACING) / width});
  if (check_job_) {
    interp_.cancel(*check_job_);
    check_job_.reset();
  }
  check_viewport();
}

void PageView::anchor_next_zoom(quorel::Point window, std::optional<quorel::PagePoint> point) {
  anchor_ = ZoomAnchor{window, point};
}

void PageView::scroll_point_to(const quorel::PagePoint& point, quorel::Point window) {
  const std::optional<quorel::Point> at = quorel::canvas_point_of(layout_, zoom_, point);
  if (!at) return;
  // The view's corner goes to the point less its place in the window; Tk keeps it within the
  // scroll region.
  const double width = region_.x1 - region_.x0;
  const double height = region_.y1 - region_.y0;
  if (width > 0) canvas_.xview({"moveto", (at->x - window.x - region_.x0) / width});
  if (height > 0) canvas_.yview({"moveto", (at->y - window.y - region_.y0) / height});
}

void PageView::show_point_at(const quorel::PagePoint& point, quorel::Point window) {
  if (!laid_out_) return;
  scroll_point_to(point, window);
  if (check_job_) {
    interp_.cancel(*check_job_);
    check_job_.reset();
  }
  check_viewport();
}

std::shared_ptr<tk::Photo> PageView::image(int page, double zoom) {
  if (!doc_) return nullptr;
  return cache_.get(interp_, *doc_, page, zoom);
}

}  // namespace app
