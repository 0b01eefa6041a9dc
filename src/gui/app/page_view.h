#pragma once
// PageView: the pages of the open document on the editor's canvas, two per row, each with its
// label, at the current zoom. Its work follows the viewport, not the page count:
//  - the layout table and the scroll region cover the whole document, but canvas items exist
//    only for the pages in or near the view (the view plus one screen around it); the others
//    are placed when they scroll in and dropped when they are far away;
//  - a page not rendered yet shows as a plain page-sized placeholder with its label;
//  - pages are rendered on the event loop one per timer step, the pages in view first, then
//    those of the margin while the cache's budget allows, so input never waits for more than
//    one page render;
//  - the cache (PageCache) keeps its pixels within a budget of three screens, never below its
//    floor; the pages in view are never dropped.
// After an open, the first pages in view are rendered behind the loading panel (the hooks show
// it), counting the pages of that pass; a zoom renders the visible parts of the pages in view
// at once, before the canvas is drawn again, and their whole images in the next steps;
// rebuilds, edits and scrolling never show the panel.
//
// The records drawn over a page are the owner's: `draw_records` is called right after the
// page's image and label are made, so a page's objects lie above it and below later pages.
//
// Contract: used on the UI thread; the interpreter, the canvas and the document outlive it (or
// the document is replaced with `set_document` first). The hooks may throw (Tk errors); a page
// that cannot be rendered never throws: it shows as failed and `page_failed` is called once per
// document and zoom.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/page_cache.h"
#include "gui/tk/canvas.h"
#include "gui/tk/interp.h"
#include "gui/tk/photo.h"
#include "model/page_layout.h"
#include "model/zoom_fit.h"
#include "pdf/document.h"

namespace app {

class PageView {
 public:
  struct Hooks {
    // Draws the records of `page` over it (its corner at `pos`).
    std::function<void(int page, const quorel::PagePos& pos)> draw_records;
    // Pages placed on or dropped from the canvas outside a rebuild (scrolling, a resize).
    std::function<void(const std::vector<int>& placed, const std::vector<int>& dropped)>
        pages_changed;
    // The loading panel: shown with its plain text (`done` 0), then with the pages of the
    // pass rendered so far out of `total`; then hidden.
    std::function<void(int done, int total)> show_loading;
    std::function<void()> hide_loading;
    // A page could not be rendered (once per document and zoom).
    std::function<void(int page, const std::string& why)> page_failed;
    // The sizes of a long document, read in steps once its first screen is drawn, differ from
    // those it was laid out with: the owner rebuilds the view, and the first page whose top is
    // in view stays where it is on the screen.
    std::function<void()> relaid_out;
  };

  PageView(tk::Interp& interp, tk::Canvas canvas, Hooks hooks);
  ~PageView();
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  // The document shown from now on (null: none). Forgets the cache, the layout and the pending
  // steps, ends a first pass (hides the panel) and scrolls back to the top at the next rebuild.
  void set_document(const pdf::Document* doc);
  // Lays out at `zoom` (when the document or the zoom changed), sets the scroll region and
  // places the pages in or near the view on a canvas the caller has emptied. A new zoom keeps
  // the part of the document in view and starts a first pass there. Documents of at most
  // RENDER_BATCH_THRESHOLD pages render their pages near the view at once.
  void rebuild(double zoom);
  // The view moved or changed size: places and drops pages (at the next turn of the loop).
  void viewport_changed();
  // Renders now every page near the view that is not rendered yet, and shows it.
  void render_near_now();
  // One step of the schedule: renders and shows the most wanted page.
  void render_step();
  // Scrolls so that `page` is in view (nothing when it already is).
  void bring_into_view(int page);
  // The next rebuild at a new zoom scrolls so that the document point now under `window` (a
  // point of the canvas's window) stays under it, or so that `point` comes under it. Any
  // rebuild forgets it; without one, the part of the document in view stays in view.
  void anchor_next_zoom(quorel::Point window, std::optional<quorel::PagePoint> point = {});
  // Scrolls now so that `point` lies under `window` (as near as the scroll region allows).
  void show_point_at(const quorel::PagePoint& point, quorel::Point window);
  // The part of the canvas on screen, in canvas pixels.
  quorel::Rect visible_area() const { return viewport(); }

  const std::vector<quorel::PagePos>& layout() const { return layout_; }
  // The sizes of every page (none for a page whose size cannot be read); finishes reading them
  // first when a long document has not been read whole yet.
  const std::vector<std::optional<quorel::PageSize>>& page_sizes();
  bool placed(int page) const { return placed_.count(page) != 0; }
  std::vector<int> placed_pages() const;
  // The pages that intersect the visible part of the canvas.
  std::vector<int> pages_in_view() const;
  // The photo a placed page shows (null for a placeholder, a failed page or a page not placed).
  std::shared_ptr<tk::Photo> shown_image(int page) const;
  // The page's photo at `zoom` from the cache, rendered now when needed; null when it cannot be.
  std::shared_ptr<tk::Photo> image(int page, double zoom);
  bool rendering() const { return step_job_.has_value(); }
  // The first pages, whose sizes are read (all of them but in a long document just opened).
  int sizes_read() const { return sizes_read_; }
  bool loading() const { return pass_.has_value(); }
  const PageCache& cache() const { return cache_; }
  PageCache& cache() { return cache_; }

 private:
  struct Slot {
    int base = 0;  // the image, placeholder or failed-page item (the page's lowest)
    std::shared_ptr<tk::Photo> photo;
    // Just above the placeholder, after a zoom: the page's visible part until the whole comes.
    int part = 0;
    std::shared_ptr<tk::Photo> part_photo;
  };
  using Viewport = quorel::Rect;
  // A page and where the view's top-left corner is from its own, with its height then.
  struct ViewTop {
    int page = -1;
    double dx = 0, dy = 0, height = 0;
  };
  struct FirstPass {
    int total = 0;  // pages in view to render when it started
    int done = 0;
  };

  Viewport viewport() const;
  // The page the view shows first: the first whose top is in view, or the one the view is in.
  ViewTop view_top(const Viewport& v) const;
  // Scrolls so that its page is where it was from the view's corner (the same point of the
  // page at the view's top, for a view inside the page).
  void keep_view_top(const ViewTop& top);
  // Pages that meet `v` grown by `margin` screens, in page order.
  std::vector<int> pages_near(const Viewport& v, double margin) const;
  bool drawable(int page) const;
  bool needs_render(int page) const;
  std::optional<int> next_to_render();
  void place(int page);
  void drop(int page);
  // Makes the page's base item show what the cache holds for it.
  void show_rendered(int page, const std::shared_ptr<tk::Photo>& photo);
  void render(int page);
  // Shows at once the part of `page` within `v`, or the whole page when all of it is there.
  void show_part(int page, const Viewport& v);
  // Calls `page_failed` from the event loop, once per document and zoom.
  void report_failure(int page);
  void schedule();
  void update_budget(const Viewport& v);
  void end_pass();
  void check_viewport();
  // Moves the view so that `point` lies under `window`, at the current layout.
  void scroll_point_to(const quorel::PagePoint& point, quorel::Point window);
  // Reads the sizes of pages [sizes_read_, end); true when one differs from `assumed_`.
  bool read_sizes(int end);
  void read_sizes_step();

  tk::Interp& interp_;
  tk::Canvas canvas_;
  Hooks hooks_;
  const pdf::Document* doc_ = nullptr;
  double zoom_ = 0;
  bool laid_out_ = false;
  bool scroll_to_top_ = false;
  std::vector<std::optional<quorel::PageSize>> sizes_;
  // Pages whose size is read; a long document lays the others out at `assumed_` (the first
  // page's size) until steps after its first screen have read them.
  int sizes_read_ = 0;
  quorel::PageSize assumed_{612, 792};
  bool layout_stale_ = false;
  std::vector<quorel::PagePos> layout_;
  std::vector<double> row_bottom_;  // per page, the bottom of its row (non-decreasing)
  quorel::ScrollRegion region_;
  PageCache cache_;
  std::map<int, Slot> placed_;
  std::optional<tk::TimerId> step_job_, check_job_, failure_job_, sizes_job_;
  std::optional<FirstPass> pass_;
  bool pass_wanted_ = false;
  bool draw_first_ = false;  // the next step waits for the redraw
  bool failure_reported_ = false;
  struct ZoomAnchor {
    quorel::Point window;
    std::optional<quorel::PagePoint> point;
  };
  std::optional<ZoomAnchor> anchor_;
};

}  // namespace app
