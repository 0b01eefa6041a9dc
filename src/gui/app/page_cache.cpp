#include "gui/app/page_cache.h"

#include <algorithm>
#include <new>
#include <vector>

#include "gui/tk/interp.h"
#include "pdf/render.h"

namespace app {

bool PageCache::holds(const pdf::Document& doc, double zoom) const noexcept {
  // Owner comparison: the control block of the bytes stays allocated while this weak
  // reference lives, so no later document can come to look like the one cached.
  const auto& bytes = doc.bytes();
  return zoom == zoom_ && !doc_.owner_before(bytes) && !bytes.owner_before(doc_);
}

void PageCache::take(const pdf::Document& doc, double zoom) {
  if (holds(doc, zoom)) return;
  clear();
  doc_ = doc.bytes();
  zoom_ = zoom;
}

bool PageCache::contains(const pdf::Document& doc, int page, double zoom) const noexcept {
  return holds(doc, zoom) && pages_.count(page) != 0;
}

bool PageCache::failed(const pdf::Document& doc, int page, double zoom) const {
  if (!holds(doc, zoom)) return false;
  auto it = pages_.find(page);
  return it != pages_.end() && !it->second.photo;
}

std::string PageCache::failure(int page) const {
  auto it = pages_.find(page);
  return it == pages_.end() ? std::string() : it->second.failure;
}

void PageCache::clear() noexcept {
  pages_.clear();
  doc_.reset();
  zoom_ = 0;
  pixels_ = 0;
}

std::shared_ptr<tk::Photo> PageCache::find(const pdf::Document& doc, int page, double zoom) {
  if (!holds(doc, zoom)) return nullptr;
  auto it = pages_.find(page);
  if (it == pages_.end()) return nullptr;
  it->second.last_shown = ++clock_;
  return it->second.photo;
}

std::shared_ptr<tk::Photo> PageCache::get(tk::Interp& interp, const pdf::Document& doc, int page,
                                          double zoom) noexcept {
  take(doc, zoom);
  if (auto it = pages_.find(page); it != pages_.end()) {
    it->second.last_shown = ++clock_;
    return it->second.photo;
  }
  Entry entry;
  entry.last_shown = ++clock_;
  ++renders_;
  try {
    // Tk's own pixel layout: the photo takes the rows with one copy, not a loop per pixel.
    pdf::Pixmap pix =
        pdf::render_page(doc, page, zoom, pdf::kInteractiveRenderBound, pdf::Pixels::rgba);
    entry.photo = std::make_shared<tk::Photo>(interp, pix.samples(), pix.width(), pix.height(),
                                              pix.stride(), pix.pixel_size());
    entry.pixels = std::int64_t{pix.width()} * pix.height();
  } catch (const pdf::Error& e) {
    // Broken content or a bad index stay broken; memory that ran out may come back.
    entry.photo.reset();
    entry.failure = e.what();
    entry.transient = e.transient();
  } catch (const std::bad_alloc&) {
    entry.photo.reset();
    entry.failure = "out of memory";
    entry.transient = true;
  } catch (const std::exception& e) {
    // tk::Error (Tk could not allocate the image): shown as failed this time, tried again at
    // the next rebuild.
    entry.photo.reset();
    entry.failure = e.what();
    entry.transient = true;
  }
  pixels_ += entry.pixels;
  std::shared_ptr<tk::Photo> photo = entry.photo;
  try {
    pages_[page] = std::move(entry);
  } catch (...) {
    // Not remembered: rendered again next time.
    pixels_ -= entry.pixels;
    return nullptr;
  }
  return photo;
}

std::optional<PageCache::Part> PageCache::render_part(tk::Interp& interp, const pdf::Document& doc,
                                                      int page, double zoom,
                                                      const pdf::PixelRect& part) noexcept {
  try {
    pdf::Pixmap pix =
        pdf::render_page(doc, page, zoom, pdf::kInteractiveRenderBound, pdf::Pixels::rgba, &part);
    if (pix.reduced()) return std::nullopt;
    Part out;
    out.photo = std::make_shared<tk::Photo>(interp, pix.samples(), pix.width(), pix.height(),
                                            pix.stride(), pix.pixel_size());
    out.x = pix.x();
    out.y = pix.y();
    return out;
  } catch (...) {
    return std::nullopt;  // the whole page's rendering comes next, and says why
  }
}

void PageCache::forget_transient() noexcept {
  for (auto it = pages_.begin(); it != pages_.end();)
    it = !it->second.photo && it->second.transient ? pages_.erase(it) : std::next(it);
}

std::int64_t PageCache::pixels_of(const std::function<bool(int)>& keep) const {
  std::int64_t sum = 0;
  for (const auto& [page, e] : pages_)
    if (keep(page)) sum += e.pixels;
  return sum;
}

void PageCache::trim(const std::function<bool(int)>& keep) {
  if (pixels_ <= budget_) return;
  // Oldest first; a failure costs nothing and stays remembered.
  std::vector<std::pair<std::uint64_t, int>> order;
  for (const auto& [page, e] : pages_)
    if (e.photo && !keep(page)) order.emplace_back(e.last_shown, page);
  std::sort(order.begin(), order.end());
  for (const auto& [when, page] : order) {
    if (pixels_ <= budget_) break;
    auto it = pages_.find(page);
    pixels_ -= it->second.pixels;
    pages_.erase(it);
  }
}

}  // namespace app
