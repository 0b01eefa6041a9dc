#pragma once
// The page image cache of the page view: each page of the open document rendered once at the
// current zoom, as a Tk photo ready for the canvas.
//
// Entries are keyed by page index and belong to one document and one zoom: asking with another
// document or zoom forgets every entry first, so a stale page can never be shown even when a
// caller forgets to `clear()`. Every page is kept until then (nothing is evicted).
//
// A page that cannot be rendered is remembered as failed (get() gives null), so that a rebuild
// at every pointer motion does not try it again; a new zoom or document tries again. A failure of
// the system rather than of the page (memory ran out) is not remembered: the next get() tries
// again.
//
// Each photo is kept displayable between rebuilds (see tk::Photo::keep_displayable): when no
// canvas item shows a photo while the event loop runs, Tk drops its display copy and showing it
// again costs a hundred times more.
//
// Ownership: the cache shares its photos with the canvas's current view (`tk_images`); photos
// are deleted once both let go. The Interp must outlive the cache. Never throws from get():
// every rendering failure is a failed entry.

#include <map>
#include <memory>

#include "pdf/document.h"
#include "tk/photo.h"

namespace tk {
class Interp;
}

namespace app {

class PageCache {
 public:
  // The photo of page `page` of `doc` at `zoom`, rendered on first use; null when the page
  // cannot be rendered. The photo has the size the renderer gives (not the truncated layout
  // size); a page too large for the renderer's pixel budget comes at a reduced scale.
  std::shared_ptr<tk::Photo> get(tk::Interp& interp, const pdf::Document& doc, int page,
                                 double zoom) noexcept;
  // Whether `get` would answer without rendering (a photo or a remembered failure). Never throws.
  bool contains(const pdf::Document& doc, int page, double zoom) const noexcept;
  // Forgets every page.
  void clear() noexcept;
  std::size_t size() const { return pages_.size(); }

 private:
  bool holds(const pdf::Document& doc, double zoom) const noexcept;
  std::map<int, std::shared_ptr<tk::Photo>> pages_;  // null: rendering failed
  std::weak_ptr<const pdf::Bytes> doc_;  // identity of the document (its bytes' control block)
  double zoom_ = 0;
};

}  // namespace app
