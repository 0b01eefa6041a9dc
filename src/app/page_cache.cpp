#include "app/page_cache.h"

#include <new>

#include "pdf/render.h"
#include "tk/interp.h"

namespace app {

bool PageCache::holds(const pdf::Document& doc, double zoom) const noexcept {
  // Owner comparison: the control block of the bytes stays allocated while this weak
  // reference lives, so no later document can come to look like the one cached.
  const auto& bytes = doc.bytes();
  return zoom == zoom_ && !doc_.owner_before(bytes) && !bytes.owner_before(doc_);
}

bool PageCache::contains(const pdf::Document& doc, int page, double zoom) const noexcept {
  return holds(doc, zoom) && pages_.count(page) != 0;
}

void PageCache::clear() noexcept {
  pages_.clear();
  doc_.reset();
  zoom_ = 0;
}

std::shared_ptr<tk::Photo> PageCache::get(tk::Interp& interp, const pdf::Document& doc, int page,
                                          double zoom) noexcept {
  if (!holds(doc, zoom)) {
    clear();
    doc_ = doc.bytes();
    zoom_ = zoom;
  }
  if (auto it = pages_.find(page); it != pages_.end()) return it->second;
  std::shared_ptr<tk::Photo> photo;
  bool remember = true;
  try {
    pdf::Pixmap pix = pdf::render_page(doc, page, zoom);
    photo =
        std::make_shared<tk::Photo>(interp, pix.samples(), pix.width(), pix.height(), pix.stride());
    photo->keep_displayable();
  } catch (const pdf::Error& e) {
    // Broken content or a bad index stay broken; memory that ran out may come back.
    photo.reset();
    remember = !e.transient();
  } catch (const std::exception&) {
    // tk::Error (Tk could not allocate the image), std::bad_alloc: shown as an empty page this
    // time, tried again at the next rebuild.
    photo.reset();
    remember = false;
  }
  if (!remember) return photo;
  try {
    pages_[page] = photo;
  } catch (const std::bad_alloc&) {
    // Not remembered: rendered again next time.
  }
  return photo;
}

}  // namespace app
