#include "pdf/redact_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "pdf/image_file.h"

namespace pdf {

namespace {

// A copy of `pix` whose pixels are at most half a point on the page, each source pixel repeated
// (nearest neighbour, so the look is unchanged): a rule drawn as a 1 × 1 image mask stretched
// over a table keeps all but the part under a box when its pixels are cleared. Left at its own
// resolution when that is fine enough already, or when the copy would pass 4 megapixels.
fz_pixmap* finer_copy(fz_context* c, fz_pixmap* pix, fz_matrix to_page) {
  constexpr double finest = 0.5;  // points per pixel
  constexpr double most = 4e6;    // pixels
  const double across = std::hypot(to_page.a, to_page.b), down = std::hypot(to_page.c, to_page.d);
  int fx = std::max(1, static_cast<int>(std::ceil(across / finest / pix->w)));
  int fy = std::max(1, static_cast<int>(std::ceil(down / finest / pix->h)));
  if ((fx == 1 && fy == 1) || double(pix->w) * fx * pix->h * fy > most)
    return fz_clone_pixmap(c, pix);
  fz_pixmap* out =
      fz_new_pixmap(c, pix->colorspace, pix->w * fx, pix->h * fy, pix->seps, pix->alpha);
  const int n = pix->n;
  for (int y = 0; y < out->h; ++y) {
    const unsigned char* src = pix->samples + static_cast<size_t>(y / fy) * pix->stride;
    unsigned char* dst = out->samples + static_cast<size_t>(y) * out->stride;
    for (int x = 0; x < out->w; ++x) std::memcpy(dst + x * n, src + (x / fx) * n, n);
  }
  out->xres = pix->xres;
  out->yres = pix->yres;
  return out;
}

// An image mask of one bit per pixel from `pix` (one channel, 255 where it paints): MuPDF would
// write a mask made from a pixmap with 8 bits per sample, which an image mask cannot have, and
// readers then draw nothing (a table's rule drawn so vanished whole).
fz_image* one_bit_mask(fz_context* c, fz_pixmap* pix) {
  const int row = (pix->w + 7) / 8;
  fz_buffer* bits = fz_new_buffer(c, static_cast<size_t>(row) * pix->h);
  fz_compressed_buffer* cbuf = nullptr;
  fz_image* image = nullptr;
  fz_var(cbuf);
  fz_var(image);
  fz_try(c) {
    for (int y = 0; y < pix->h; ++y) {
      const unsigned char* s = pix->samples + static_cast<size_t>(y) * pix->stride;
      for (int x0 = 0; x0 < pix->w; x0 += 8) {
        int byte = 0;
        for (int k = 0; k < 8; ++k)
          if (x0 + k < pix->w && s[(x0 + k) * pix->n + pix->n - 1] >= 128) byte |= 0x80 >> k;
        fz_append_byte(c, bits, byte);
      }
    }
    cbuf = fz_new_compressed_buffer(c);
    cbuf->buffer = fz_keep_buffer(c, bits);
    cbuf->params.type = FZ_IMAGE_RAW;
    const float decode[2] = {1, 0};  // a set bit paints
    image = fz_new_image_from_compressed_buffer(c, pix->w, pix->h, 1, nullptr, pix->xres, pix->yres,
                                                0, 1, decode, nullptr, cbuf, nullptr);
    cbuf = nullptr;  // the image owns it
  }
  fz_always(c) {
    fz_drop_buffer(c, bits);
    fz_drop_compressed_buffer(c, cbuf);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
  return image;
}

// Photos keep their kind: re-encoded at this quality (the usual range of cameras and scanners is
// 75–95), a JPEG stays a JPEG of about its old size instead of growing into a lossless copy.
constexpr int kJpegQuality = 92;

// Whether `image` is a plain JPEG whose decoded pixels can be written back as one: grey or RGB
// (its own colour space, ICC included), no decode array or colour key to apply again.
bool rewritable_jpeg(fz_context* c, fz_image* image) {
  fz_compressed_buffer* buf = fz_compressed_image_buffer(c, image);
  if (!buf || buf->params.type != FZ_IMAGE_JPEG) return false;
  if (image->use_decode || image->use_colorkey || image->imagemask || image->bpc != 8) return false;
  const int n = fz_colorspace_n(c, image->colorspace);
  return image->colorspace && (n == 1 || n == 3);
}

// A JPEG image of `pix` in `original`'s colour space and resolution. C calls only.
fz_image* jpeg_like(fz_context* c, fz_pixmap* pix, fz_image* original, fz_image* mask) {
  fz_buffer* data = nullptr;
  fz_output* out = nullptr;
  fz_compressed_buffer* cbuf = nullptr;
  fz_image* result = nullptr;
  fz_var(data);
  fz_var(out);
  fz_var(cbuf);
  fz_var(result);
  fz_try(c) {
    data = fz_new_buffer(c, 64 * 1024);
    out = fz_new_output_with_buffer(c, data);
    fz_write_pixmap_as_jpeg(c, out, pix, kJpegQuality, 0);
    fz_close_output(c, out);
    cbuf = fz_new_compressed_buffer(c);
    cbuf->buffer = fz_keep_buffer(c, data);
    cbuf->params.type = FZ_IMAGE_JPEG;
    cbuf->params.u.jpeg.color_transform = -1;
    fz_compressed_buffer* taken = cbuf;  // the image owns it, also when it throws
    cbuf = nullptr;
    result = fz_new_image_from_compressed_buffer(
        c, pix->w, pix->h, 8, original->colorspace, original->xres, original->yres,
        original->interpolate, 0, nullptr, nullptr, taken, mask);
  }
  fz_always(c) {
    fz_drop_output(c, out);
    fz_drop_buffer(c, data);
    fz_drop_compressed_buffer(c, cbuf);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
  return result;
}

// A copy of `image` with every pixel that touches a box cleared, its soft mask likewise; a JPEG
// photo stays a JPEG in its colour space (see rewritable_jpeg).
// `to_page` maps the image's unit square to page points. C calls only; throws MuPDF errors.
fz_image* redacted_copy(fz_context* c, fz_image* image, fz_matrix to_page, const PageBoxes* st) {
  fz_pixmap* pix = nullptr;
  fz_pixmap* copy = nullptr;
  fz_image* mask = nullptr;
  fz_image* result = nullptr;
  fz_var(pix);
  fz_var(copy);
  fz_var(mask);
  fz_var(result);
  fz_try(c) {
    pix = fz_get_unscaled_pixmap_from_image(c, image);
    // A copy (the decoded pixmap may be shared through MuPDF's store); for an image mask, fine
    // enough that what lies outside the boxes keeps its pixels.
    copy = image->imagemask ? finer_copy(c, pix, to_page) : fz_clone_pixmap(c, pix);
    fz_matrix to_unit = fz_invert_matrix(to_page);
    int w = copy->w, h = copy->h;
    for (size_t i = 0; i < st->count; ++i) {
      const Rect& b = st->boxes[i];
      fz_rect u = fz_transform_rect(fz_make_rect(b.x0, b.y0, b.x1, b.y1), to_unit);
      // Unit square: x to the right, y upwards; pixmap rows run from the top.
      fz_irect px;
      px.x0 = (int)std::floor(fz_clamp(u.x0, 0, 1) * w);
      px.x1 = (int)std::ceil(fz_clamp(u.x1, 0, 1) * w);
      px.y0 = (int)std::floor((1 - fz_clamp(u.y1, 0, 1)) * h);
      px.y1 = (int)std::ceil((1 - fz_clamp(u.y0, 0, 1)) * h);
      if (px.x1 > px.x0 && px.y1 > px.y0) fz_clear_pixmap_rect_with_value(c, copy, 0, px);
    }
    if (image->mask) mask = redacted_copy(c, image->mask, to_page, st);
    if (image->imagemask) {
      result = one_bit_mask(c, copy);
    } else if (rewritable_jpeg(c, image)) {
      result = jpeg_like(c, copy, image, mask);
    } else {
      result = fz_new_image_from_pixmap(c, copy, mask);
    }
  }
  fz_always(c) {
    fz_drop_pixmap(c, pix);
    fz_drop_pixmap(c, copy);
    fz_drop_image(c, mask);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
  return result;
}

}  // namespace

bool touches_any(const PageBoxes& st, const fz_rect& r) {
  Rect area{r.x0, r.y0, r.x1, r.y1};
  for (size_t i = 0; i < st.count; ++i)
    if (st.boxes[i].touches(area)) return true;
  return false;
}

fz_image* redact_image(fz_context* c, const PageBoxes& boxes, fz_matrix ctm, const char* name,
                       fz_image* image) {
  const PageBoxes* st = &boxes;
  fz_matrix to_page = fz_concat(ctm, st->page_ctm);
  fz_rect area = fz_transform_rect(fz_unit_rect, to_page);
  if (!touches_any(boxes, area)) {
    // MuPDF names inline images so; a resource named so only costs a reference, never a crash.
    bool is_inline = name && std::strcmp(name, "<inline>") == 0;
    return is_inline ? fz_keep_image(c, image) : image;
  }
  ++st->taken;
  // A flat (non-invertible) placement paints nothing visible: drop it.
  if (std::fabs(to_page.a * to_page.d - to_page.b * to_page.c) < 1e-12) return nullptr;
  if (image->w <= 0 || image->h <= 0) return nullptr;
  // Decoding is what the redaction of pixels costs: the same bound as for pictures.
  if (static_cast<std::int64_t>(image->w) * image->h > kMaxImagePixels)
    fz_throw(c, FZ_ERROR_LIMIT,
             "an image of %d x %d pixels under a censure box is too large to censor", image->w,
             image->h);
  return redacted_copy(c, image, to_page, st);
}

}  // namespace pdf
