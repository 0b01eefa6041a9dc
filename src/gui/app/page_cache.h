#pragma once
// The page image cache of the page view: pages of the open document rendered at the current
// zoom, as Tk photos ready for the canvas, within a budget of pixels.
//
// Entries are keyed by page index and belong to one document and one zoom: asking with another
// document or zoom forgets every entry first, so a stale page can never be shown even when a
// caller forgets to `clear()`.
//
// Memory has a ceiling whatever the document and the zoom: `trim` drops the least recently
// shown pages until the pixels held fit the budget, sparing the pages the caller still shows.
// A photo holds 4 bytes per pixel in Tk; the budget counts pixels.
//
// A page that cannot be rendered is remembered as failed (get() gives null, `failure` says
// why), so that a rebuild at every pointer motion does not try it again; a new zoom or document
// tries again. A failure of the system rather than of the page (memory ran out, Tk could not
// allocate the image) is remembered only until `forget_transient`, which the page view calls
// at each rebuild: the next rebuild tries again, and one pass never loops on it.
//
// Ownership: the cache shares its photos with the canvas items that show them (the page view
// keeps its own reference while a page is placed), so dropping an entry never blanks a shown
// page. The Interp must outlive the cache. Never throws from get(): every rendering failure is
// a failed entry.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "gui/tk/photo.h"
#include "pdf/document.h"
#include "pdf/render.h"

namespace tk {
class Interp;
}

namespace app {

class PageCache {
 public:
  // The budget when none is set: about a dozen pages of A4 at 100 % (64 MB of photos).
  static constexpr std::int64_t kDefaultBudgetPixels = 16'000'000;

  // The photo of page `page` of `doc` at `zoom`, rendered on first use; null when the page
  // cannot be rendered. The photo has the size the renderer gives (not the truncated layout
  // size); a page too large for the renderer's pixel budget comes at a reduced scale.
  std::shared_ptr<tk::Photo> get(tk::Interp& interp, const pdf::Document& doc, int page,
                                 double zoom) noexcept;
  // The photo held for the page, without rendering (null when none or failed); marks it shown.
  std::shared_ptr<tk::Photo> find(const pdf::Document& doc, int page, double zoom);
  // Part of a page's rendering at `zoom`, drawn now and not kept: what the view shows of a page
  // until the whole page comes. None when it cannot be drawn, or when the page is drawn at a
  // reduced scale (the whole rendering then says why, or shows it).
  struct Part {
    std::shared_ptr<tk::Photo> photo;
    int x = 0, y = 0;  // its corner in the page's whole rendering
  };
  std::optional<Part> render_part(tk::Interp& interp, const pdf::Document& doc, int page,
                                  double zoom, const pdf::PixelRect& part) noexcept;
  // Whether `get` would answer without rendering (a photo or a remembered failure). Never throws.
  bool contains(const pdf::Document& doc, int page, double zoom) const noexcept;
  // Whether rendering the page failed; `failure` gives the reason.
  bool failed(const pdf::Document& doc, int page, double zoom) const;
  std::string failure(int page) const;
  // Forgets the failures of the system (memory, Tk), so that the next `get` tries them again.
  void forget_transient() noexcept;

  void set_budget(std::int64_t pixels) { budget_ = pixels; }
  std::int64_t budget() const { return budget_; }
  // Pixels of every photo held, and of the photos of the pages `keep` accepts.
  std::int64_t pixels() const { return pixels_; }
  std::int64_t pixels_of(const std::function<bool(int)>& keep) const;
  // Drops the least recently shown photos that `keep` does not spare until the pixels held fit
  // the budget.
  void trim(const std::function<bool(int)>& keep);

  // Forgets every page.
  void clear() noexcept;
  std::size_t size() const { return pages_.size(); }
  // Pages rendered since construction (failures included), for tests and benchmarks.
  long renders() const { return renders_; }

 private:
  struct Entry {
    std::shared_ptr<tk::Photo> photo;  // null: rendering failed
    std::string failure;
    bool transient = false;  // the failure was the system's (memory), not the page's
    std::int64_t pixels = 0;
    std::uint64_t last_shown = 0;
  };
  bool holds(const pdf::Document& doc, double zoom) const noexcept;
  void take(const pdf::Document& doc, double zoom);
  std::map<int, Entry> pages_;
  std::weak_ptr<const pdf::Bytes> doc_;  // identity of the document (its bytes' control block)
  double zoom_ = 0;
  std::int64_t budget_ = kDefaultBudgetPixels;
  std::int64_t pixels_ = 0;
  std::uint64_t clock_ = 0;
  long renders_ = 0;
};

}  // namespace app
