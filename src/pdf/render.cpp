#include "pdf/render.h"

#include <cmath>

#include "pdf/content_limit.h"
#include "pdf/handles.h"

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

std::int64_t pixel_count(fz_irect box) {
  return static_cast<std::int64_t>(box.x1 - box.x0) * static_cast<std::int64_t>(box.y1 - box.y0);
}

}  // namespace

int rendered_extent(double points, double zoom) {
  fz_irect box = pixel_box(fz_make_rect(0, 0, static_cast<float>(points), 1), zoom);
  return box.x1 - box.x0;
}

Pixmap render_page(const Document& doc, int page, double zoom) {
  if (!(zoom > 0) || !std::isfinite(zoom)) throw Error("invalid zoom for rendering");
  PageRef p =
      PageRef::adopt(call([&](fz_context* c) { return fz_load_page(c, &doc.raw()->super, page); }));
  const fz_rect bounds = call([&](fz_context* c) {
    check_content_size(c, pdf_page_from_fz_page(c, p.get())->obj);
    return fz_bound_page(c, p.get());
  });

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
  fz_pixmap* pix = call([&](fz_context* c) {
    return fz_new_pixmap_from_page(c, p.get(), fz_scale(s, s), fz_device_rgb(c), 0);
  });
  return Pixmap(pix, scale, reduced);
}

}  // namespace pdf
