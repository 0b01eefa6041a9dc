#pragma once
// Rendering a page into an RGB pixmap, without alpha or with an opaque alpha byte (the layout
// Tk's photo images keep, which they take with a plain copy: the page view).
//
// Ownership: `Pixmap` owns MuPDF's pixmap; `samples()` points into it and stays valid as long
// as the Pixmap lives, so the Tk layer can hand the pixels to Tk_PhotoPutBlock without a copy.
// Throws `pdf::Error` with MuPDF's description (bad page index, broken page content, no
// memory); a zoom that is not a positive finite number is an Error too.

#include <chrono>
#include <cstdint>
#include <memory>

#include "pdf/document.h"

struct fz_pixmap;

namespace pdf {

// The most pixels one rendering may hold (40 megapixels: 120 MB of RGB, 160 MB of RGBA). A page
// that would be larger at the asked zoom is rendered at a reduced scale that fits; see
// `Pixmap::scale`.
inline constexpr std::int64_t kMaxRenderPixels = 40'000'000;

// How long the window may wait for one page (the page view, the thumbnails): a page that takes
// longer is given up and shown as failed, and the window goes on answering.
inline constexpr std::chrono::milliseconds kInteractiveRenderBound{2000};

// How a rendering lays out its pixels.
enum class Pixels { rgb, rgba };

// Pixels [x0, x1) × [y0, y1) of a page's whole rendering.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class Pixmap {
 public:
  Pixmap(Pixmap&&) noexcept = default;
  Pixmap& operator=(Pixmap&&) noexcept = default;
  ~Pixmap();

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }  // bytes per row (pixel_size() × width)
  // 3 (R, G, B) or 4 (R, G, B and an alpha of 255).
  int pixel_size() const { return pixel_size_; }
  // Packed rows, top row first (for Tk_PhotoPutBlock: pixelSize pixel_size(), pitch stride(),
  // offsets 0, 1, 2 and 3 or none).
  const unsigned char* samples() const { return samples_; }
  // The scale the page was actually drawn at: the zoom asked for, or less when the page
  // was too large for kMaxRenderPixels (then `reduced()` is true and the image is smaller
  // than the page's size at the asked zoom; the caller shows it smaller or says so).
  double scale() const { return scale_; }
  bool reduced() const { return reduced_; }
  // Where its top-left pixel lies in the page's whole rendering (0, 0 but for a part).
  int x() const { return x_; }
  int y() const { return y_; }

 private:
  friend Pixmap render_page(const Document&, int, double, std::chrono::milliseconds, Pixels,
                            const PixelRect*);
  struct Drop {
    void operator()(fz_pixmap* p) const noexcept;
  };
  explicit Pixmap(fz_pixmap* pix, double scale, bool reduced);
  std::unique_ptr<fz_pixmap, Drop> pix_;
  int width_ = 0, height_ = 0, stride_ = 0, pixel_size_ = 3, x_ = 0, y_ = 0;
  const unsigned char* samples_ = nullptr;
  double scale_ = 1;
  bool reduced_ = false;
};

// The pixel size MuPDF gives a page of `width` × `height` points at `zoom`:
// ceil(W·z − 0.001) on each axis (not the truncated layout size).
int rendered_extent(double points, double zoom);

// Page `page` (from 0) drawn at `zoom` pixels per point on white, annotations included. With a
// `time_bound`, drawing stops there (MuPDF's cookie) and the page fails with "the page takes
// longer than N s to draw", an Error that is not transient: trying again would take as long.
// A page whose forms draw themselves, or whose work passes the bounds of content_work.h, fails
// before anything is drawn. With `Pixels::rgba` every pixel's alpha is 255. With a `part`, only
// those pixels (within the page) are drawn, the same as the whole rendering's there; a page
// drawn at a reduced scale is drawn whole. An empty part is an Error.
Pixmap render_page(const Document& doc, int page, double zoom,
                   std::chrono::milliseconds time_bound = std::chrono::milliseconds(0),
                   Pixels layout = Pixels::rgb, const PixelRect* part = nullptr);

}  // namespace pdf
