#include "pdf/render.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "pdf/content_limit.h"
#include "pdf/content_work.h"
#include "pdf/handles.h"
#include "pdf/rasterize.h"

namespace pdf {

void Pixmap::Drop::operator()(fz_pixmap* p) const noexcept {
  fz_drop_pixmap(ctx(), p);
}

Pixmap::Pixmap(fz_pixmap* pix, double scale, bool reduced)
    : pix_(pix), scale_(scale), reduced_(reduced) {
  fz_context* c = ctx();
  width_ = fz_pixmap_width(c, pix);
  height_ = fz_pixmap_height(c, pix);
  stride_ = static_cast<int>(fz_pixmap_stride(c, pix));
  pixel_size_ = fz_pixmap_components(c, pix);
  samples_ = fz_pixmap_samples(c, pix);
}

Pixmap::~Pixmap() = default;

namespace {

// The pixel box MuPDF's renderer allocates for `bounds` at scale `s` (float arithmetic, as
// MuPDF does it, so the numbers agree to the pixel).
fz_irect pixel_box(fz_rect bounds, double s) {
  return fz_round_rect(
      fz_transform_rect(bounds, fz_scale(static_cast<float>(s), static_cast<float>(s))));
}

// Sets the cookie's abort flag once `bound` has passed, unless dismissed first. The drawing
// stays on the caller's thread; this one only waits, and MuPDF's interpreter reads the flag
// between operators.
class Watchdog {
 public:
  Watchdog(int* abort, std::chrono::milliseconds bound) {
    if (bound.count() <= 0) return;
    thread_ = std::thread([this, abort, bound] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!woken_.wait_for(lock, bound, [this] { return dismissed_; }))
        std::atomic_ref<int>(*abort).store(1, std::memory_order_relaxed);
    });
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      dismissed_ = true;
    }
    woken_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool dismissed_ = false;
  std::thread thread_;
};

std::string seconds(std::chrono::milliseconds t) {
  const auto ms = t.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::int64_t pixel_count(fz_irect box) {
  return static_cast<std::int64_t>(box.x1 - box.x0) * static_cast<std::int64_t>(box.y1 - box.y0);
}

}  // namespace

int rendered_extent(double points, double zoom) {
  fz_irect box = pixel_box(fz_make_rect(0, 0, static_cast<float>(points), 1), zoom);
  return box.x1 - box.x0;
}

Pixmap render_page(const Document& doc, int page, double zoom, std::chrono::milliseconds time_bound,
                   Pixels layout, const PixelRect* part) {
  if (!(zoom > 0) || !std::isfinite(zoom)) throw Error("invalid zoom for rendering");
  const MemoryCeiling ceiling(kMaxPageMemory);
  const auto started = std::chrono::steady_clock::now();
  PageRef p =
      PageRef::adopt(call([&](fz_context* c) { return fz_load_page(c, &doc.raw()->super, page); }));
  const fz_rect bounds = call([&](fz_context* c) {
    check_content_size(c, pdf_page_from_fz_page(c, p.get())->obj);
    return fz_bound_page(c, p.get());
  });
  check_page_work(doc.raw(), page, time_bound);

  // A huge page (say 20000 × 20000 points at zoom 4: 6.4 gigapixels) must never be allocated
  // whole: shrink the scale until the pixmap fits the budget, and tell the caller.
  double scale = zoom;
  bool reduced = false;
  std::int64_t pixels = pixel_count(pixel_box(bounds, scale));
  if (pixels > kMaxRenderPixels) {
    reduced = true;
    scale *= std::sqrt(static_cast<double>(kMaxRenderPixels) / static_cast<double>(pixels));
    while (scale > 0 && pixel_count(pixel_box(bounds, scale)) > kMaxRenderPixels) scale *= 0.999;
    if (!(scale > 0)) throw Error("the page is too large to be shown");
  }

  const float s = static_cast<float>(scale);
  const fz_irect whole = pixel_box(bounds, scale);
  fz_irect box = whole;
  if (part && !reduced) {
    box = fz_intersect_irect(whole, fz_make_irect(whole.x0 + part->x0, whole.y0 + part->y0,
                                                  whole.x0 + part->x1, whole.y0 + part->y1));
    if (fz_is_empty_irect(box)) throw Error("no pixel of the page in the part asked");
  }
  fz_cookie cookie = {};
  fz_cookie* cp = &cookie;
  fz_pixmap* pix = nullptr;
  {
    // What reading the page took already counts against the bound.
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    if (time_bound.count() > 0 && spent >= time_bound) cookie.abort = 1;
    Watchdog watchdog(&cookie.abort, time_bound.count() > 0 ? std::max(time_bound - spent,
                                                                       std::chrono::milliseconds(1))
                                                            : time_bound);
    pix = call([&](fz_context* c) {
      return rasterize_page(c, p.get(), box, s, cp, layout == Pixels::rgba);
    });
  }
  Pixmap result(pix, scale, reduced);
  result.x_ = box.x0 - whole.x0;
  result.y_ = box.y0 - whole.y0;
  if (cookie.abort) throw Error("the page takes longer than " + seconds(time_bound) + " to draw");
  return result;
}

}  // namespace pdf
