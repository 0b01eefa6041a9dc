#include "pdf/redact_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// Photos keep their kind: a JPEG stays a JPEG, re-encoded at about its own quality (estimated
// from its quantisation tables), so that it keeps about its look and size; at this quality when
// its data show none (the usual range of cameras and scanners is 75–95).
constexpr int kJpegQuality = 92;

// The quantisation tables of libjpeg's quality scale (natural order; only their sorted values
// are compared), for the light and the colour channels.
constexpr int kLightTable[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                 58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                 22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                 77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                 103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
constexpr int kColourTable[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                  24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

}  // namespace

int jpeg_quality(const unsigned char* data, size_t size) noexcept {
  // The tables of the DQT segments before the first scan, by their number (0 light, 1 colour).
  // Fixed arrays: this runs inside MuPDF's callbacks, where nothing may throw.
  int tables[2][64];
  bool found[2] = {false, false};
  size_t i = 2;
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return kJpegQuality;
  while (i + 4 <= size && data[i] == 0xFF) {
    const int marker = data[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    const size_t length = (size_t{data[i + 2]} << 8) | data[i + 3];
    if (length < 2 || i + 2 + length > size || marker == 0xDA) break;
    if (marker == 0xDB) {
      size_t j = i + 4;
      const size_t end = i + 2 + length;
      while (j < end) {
        const int precision = data[j] >> 4, id = data[j] & 15;
        const size_t bytes = precision ? 128 : 64;
        if (j + 1 + bytes > end) break;
        if (id < 2) {
          for (size_t k = 0; k < 64; ++k)
            tables[id][k] =
                precision ? (data[j + 1 + 2 * k] << 8) | data[j + 2 + 2 * k] : data[j + 1 + k];
          found[id] = true;
        }
        j += 1 + bytes;
      }
    }
    i += 2 + length;
  }
  if (!found[0]) return kJpegQuality;
  for (int id = 0; id < 2; ++id)
    if (found[id]) std::sort(tables[id], tables[id] + 64);
  // The quality whose scaled tables come nearest, value for value (the higher one on a tie).
  int best = kJpegQuality;
  long best_error = -1;
  for (int q = 100; q >= 1; --q) {
    const long scale = q < 50 ? 5000 / q : 200 - 2 * q;
    long error = 0;
    for (int id = 0; id < 2; ++id) {
      if (!found[id]) continue;
      int want[64];
      for (int k = 0; k < 64; ++k)
        want[k] = static_cast<int>(
            std::clamp(((id ? kColourTable : kLightTable)[k] * scale + 50) / 100, 1L, 32767L));
      std::sort(want, want + 64);
      for (int k = 0; k < 64; ++k) error += std::labs(long{want[k]} - tables[id][k]);
    }
    if (best_error < 0 || error < best_error) {
      best_error = error;
      best = q;
    }
  }
  return best;
}

namespace {

// The colour space a replacement is written in. MuPDF's device spaces carry ICC profiles, and an
// image made in one is written with the profile (ICCBased): a picture stored in a device space
// gets the device space as MuPDF makes it without profiles, which is written as the device space
// it was (and converted through the default profiles should anything draw it). A new reference.
// C calls only.
fz_colorspace* as_stored(fz_context* c, fz_colorspace* cs) {
  const int device = FZ_COLORSPACE_IS_DEVICE;
  if (cs == fz_device_gray(c))
    return fz_new_colorspace(c, FZ_COLORSPACE_GRAY, device, 1, "DeviceGray");
  if (cs == fz_device_rgb(c))
    return fz_new_colorspace(c, FZ_COLORSPACE_RGB, device, 3, "DeviceRGB");
  if (cs == fz_device_cmyk(c))
    return fz_new_colorspace(c, FZ_COLORSPACE_CMYK, device, 4, "DeviceCMYK");
  return fz_keep_colorspace(c, cs);
}

// Whether `image` is a plain JPEG whose decoded pixels can be written back as one: grey or RGB
// (its own colour space, ICC included), no decode array or colour key to apply again.
bool rewritable_jpeg(fz_context* c, fz_image* image) {
  fz_compressed_buffer* buf = fz_compressed_image_buffer(c, image);
  if (!buf || buf->params.type != FZ_IMAGE_JPEG) return false;
  if (image->use_decode || image->use_colorkey || image->imagemask || image->bpc != 8) return false;
  const int n = fz_colorspace_n(c, image->colorspace);
  return image->colorspace && (n == 1 || n == 3);
}

// A JPEG image of `pix` in `original`'s colour space and resolution, at about its quality.
// C calls only.
fz_image* jpeg_like(fz_context* c, fz_pixmap* pix, fz_image* original, fz_image* mask) {
  fz_buffer* data = nullptr;
  fz_output* out = nullptr;
  fz_compressed_buffer* cbuf = nullptr;
  fz_colorspace* cs = nullptr;
  fz_image* result = nullptr;
  fz_var(data);
  fz_var(out);
  fz_var(cbuf);
  fz_var(cs);
  fz_var(result);
  fz_try(c) {
    const fz_buffer* own = fz_compressed_image_buffer(c, original)->buffer;
    const int quality = own ? jpeg_quality(own->data, own->len) : kJpegQuality;
    const size_t own_size = own ? own->len : 0;
    // MuPDF writes the colours at full resolution, where most photos keep them at half: when
    // that makes the copy more than a tenth larger than the photo, a quality a little lower (by
    // 8 at most) keeps it about its size.
    for (int q = quality;; q -= 2) {
      fz_drop_output(c, out);
      out = nullptr;
      fz_drop_buffer(c, data);
      data = nullptr;
      data = fz_new_buffer(c, 64 * 1024);
      out = fz_new_output_with_buffer(c, data);
      fz_write_pixmap_as_jpeg(c, out, pix, q, 0);
      fz_close_output(c, out);
      if (own_size == 0 || data->len <= own_size + own_size / 10 || q <= quality - 8 || q <= 50)
        break;
    }
    cbuf = fz_new_compressed_buffer(c);
    cbuf->buffer = fz_keep_buffer(c, data);
    cbuf->params.type = FZ_IMAGE_JPEG;
    cbuf->params.u.jpeg.color_transform = -1;
    cs = as_stored(c, original->colorspace);
    fz_compressed_buffer* taken = cbuf;  // the image owns it, also when it throws
    cbuf = nullptr;
    result = fz_new_image_from_compressed_buffer(c, pix->w, pix->h, 8, cs, original->xres,
                                                 original->yres, original->interpolate, 0, nullptr,
                                                 nullptr, taken, mask);
  }
  fz_always(c) {
    fz_drop_colorspace(c, cs);
    fz_drop_output(c, out);
    fz_drop_buffer(c, data);
    fz_drop_compressed_buffer(c, cbuf);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
  return result;
}

// A palette by colour: a table of twice the largest palette's size (open addressing).
struct PaletteIndex {
  static constexpr int slots = 512;
  unsigned int keys[slots];
  int index[slots];
  int n = 0;  // bytes of a colour

  unsigned int key_of(const unsigned char* p) const {
    unsigned int k = 0;
    for (int j = 0; j < n; ++j) k = (k << 8) | p[j];
    return k;
  }
  unsigned int slot_of(unsigned int k) const {
    unsigned int h = (k * 2654435761u) >> 23;  // 9 bits
    while (index[h] >= 0 && keys[h] != k) h = (h + 1) % slots;
    return h;
  }
  // The palette index of the colour at `p`, or -1.
  int find(const unsigned char* p) const { return index[slot_of(key_of(p))]; }
};

// Writes to `out` (one byte a pixel) the palette index of every pixel of `pix`, `fallback` for
// black; false when a pixel's colour is not in the palette.
bool palette_indices(unsigned char* out, const fz_pixmap* pix, const PaletteIndex& pal,
                     unsigned int black_key, int fallback) {
  for (int y = 0; y < pix->h; ++y) {
    const unsigned char* row = pix->samples + static_cast<size_t>(y) * pix->stride;
    for (int x = 0; x < pix->w; ++x) {
      const unsigned char* p = row + x * pal.n;
      int i = pal.find(p);
      if (i < 0 && pal.key_of(p) == black_key) i = fallback;
      if (i < 0) return false;
      *out++ = static_cast<unsigned char>(i);
    }
  }
  return true;
}

// An indexed image of `pix` (the image's pixels expanded to its palette's colours, some made
// black) in `original`'s palette, so that a palette picture stays one; black where the palette has
// none is its darkest colour (the black box covers those pixels). Null when a pixel's colour is
// not in the palette. C calls only.
fz_image* indexed_like(fz_context* c, fz_pixmap* pix, fz_image* original, fz_image* mask) {
  fz_colorspace* cs = original->colorspace;
  fz_colorspace* base = cs->u.indexed.base;
  const int high = cs->u.indexed.high, nb = fz_colorspace_n(c, base);
  const unsigned char* lookup = cs->u.indexed.lookup;
  if (!lookup || nb < 1 || nb > 4 || pix->n != nb || pix->alpha || high < 0 || high > 255)
    return nullptr;
  PaletteIndex pal;
  pal.n = nb;
  for (int& i : pal.index) i = -1;
  const bool ink = fz_colorspace_is_subtractive(c, base);
  int darkest = 0, darkest_sum = -1;
  for (int i = 0; i <= high; ++i) {
    const unsigned char* p = lookup + i * nb;
    const unsigned int k = pal.key_of(p), h = pal.slot_of(k);
    if (pal.index[h] < 0) {
      pal.keys[h] = k;
      pal.index[h] = i;
    }
    // Darkness: the ink laid down, or the light missing (weighted as the eye sees red, green and
    // blue).
    static constexpr int weight[3] = {3, 6, 1};
    int sum = 0;
    for (int j = 0; j < nb; ++j) sum += ink ? p[j] : (255 - p[j]) * (nb == 3 ? weight[j] : 1);
    if (sum > darkest_sum) darkest_sum = sum, darkest = i;
  }
  unsigned char black[4] = {};
  for (int j = 0; j < nb; ++j) black[j] = ink ? 255 : 0;
  const unsigned int black_key = pal.key_of(black);

  const size_t pixels = static_cast<size_t>(pix->w) * pix->h;
  fz_buffer* data = fz_new_buffer(c, pixels);
  if (!palette_indices(data->data, pix, pal, black_key, darkest)) {
    fz_drop_buffer(c, data);
    return nullptr;
  }
  data->len = pixels;
  fz_compressed_buffer* cbuf = nullptr;
  fz_colorspace* stored = nullptr;
  fz_colorspace* indexed = nullptr;
  unsigned char* palette = nullptr;
  fz_image* result = nullptr;
  fz_var(cbuf);
  fz_var(stored);
  fz_var(indexed);
  fz_var(palette);
  fz_var(result);
  fz_try(c) {
    const size_t bytes = static_cast<size_t>(high + 1) * nb;
    palette = static_cast<unsigned char*>(fz_malloc(c, bytes));
    std::memcpy(palette, lookup, bytes);
    stored = as_stored(c, base);
    indexed = fz_new_indexed_colorspace(c, stored, high, palette);
    palette = nullptr;  // the colour space owns it
    cbuf = fz_new_compressed_buffer(c);
    cbuf->buffer = fz_keep_buffer(c, data);
    cbuf->params.type = FZ_IMAGE_RAW;
    fz_compressed_buffer* taken = cbuf;  // the image owns it, also when it throws
    cbuf = nullptr;
    result = fz_new_image_from_compressed_buffer(c, pix->w, pix->h, 8, indexed, original->xres,
                                                 original->yres, original->interpolate, 0, nullptr,
                                                 nullptr, taken, mask);
  }
  fz_always(c) {
    fz_free(c, palette);
    fz_drop_colorspace(c, indexed);
    fz_drop_colorspace(c, stored);
    fz_drop_compressed_buffer(c, cbuf);
    fz_drop_buffer(c, data);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
  return result;
}

// The pixels of a `w` × `h` pixmap under `u` (the box in the image's unit square, y up; pixmap
// rows run from the top). For an image mask, every pixel the box touches (finer_copy made them
// small). For a picture, whose pixels may be a point wide or more, only the pixels wholly under
// the box, so that the blanked area never shows beside the black drawn over it; a box narrower
// than a pixel takes the pixels it touches.
fz_irect pixels_under(fz_rect u, int w, int h, bool touching) {
  constexpr double hair = 0.01;  // of a pixel, for edges that fall on a pixel's edge
  const double x0 = fz_clamp(u.x0, 0, 1) * w, x1 = fz_clamp(u.x1, 0, 1) * w;
  const double y0 = (1 - fz_clamp(u.y1, 0, 1)) * h, y1 = (1 - fz_clamp(u.y0, 0, 1)) * h;
  fz_irect out{(int)std::floor(x0 + hair), (int)std::floor(y0 + hair), (int)std::ceil(x1 - hair),
               (int)std::ceil(y1 - hair)};
  if (touching) return out;
  fz_irect whole{(int)std::ceil(x0 - hair), (int)std::ceil(y0 - hair), (int)std::floor(x1 + hair),
                 (int)std::floor(y1 + hair)};
  if (whole.x1 > whole.x0 && whole.y1 > whole.y0) return whole;
  return out;
}

// Paints `area` of `pix` black in its colour space (no ink in an additive space, full ink in a
// subtractive one), opaque; an image mask's pixels paint nothing.
void blacken(fz_context* c, fz_pixmap* pix, fz_irect area, bool mask) {
  area = fz_intersect_irect(area, fz_pixmap_bbox(c, pix));
  if (fz_is_empty_irect(area)) return;
  unsigned char black[FZ_MAX_COLORS + 1] = {};
  const int colourants = pix->n - pix->alpha;
  const bool ink = !mask && pix->colorspace && fz_colorspace_is_subtractive(c, pix->colorspace);
  for (int k = 0; k < pix->n; ++k) black[k] = k >= colourants || ink ? 255 : 0;
  if (mask) std::memset(black, 0, sizeof black);
  const int n = pix->n;
  for (int y = area.y0; y < area.y1; ++y) {
    unsigned char* row = pix->samples + static_cast<size_t>(y - pix->y) * pix->stride;
    for (int x = area.x0; x < area.x1; ++x) std::memcpy(row + (x - pix->x) * n, black, n);
  }
}

// A copy of `image` whose pixels under the boxes are black (pixels_under), its soft mask's
// likewise cleared; a JPEG photo stays a JPEG in its colour space (see rewritable_jpeg), and
// any picture keeps its colour space's kind (as_stored).
// `to_page` maps the image's unit square to page points. C calls only; throws MuPDF errors.
fz_image* redacted_copy(fz_context* c, fz_image* image, fz_matrix to_page, const PageBoxes* st,
                        bool soft_mask = false) {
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
    for (size_t i = 0; i < st->count; ++i) {
      const Rect& b = st->boxes[i];
      fz_rect u = fz_transform_rect(fz_make_rect(b.x0, b.y0, b.x1, b.y1), to_unit);
      blacken(c, copy, pixels_under(u, copy->w, copy->h, image->imagemask),
              image->imagemask || soft_mask);
    }
    if (image->mask) mask = redacted_copy(c, image->mask, to_page, st, true);
    if (image->mask) mask = redacted_copy(c, image->mask, to_page, st);
    if (image->imagemask) {
      result = one_bit_mask(c, copy);
    } else if (rewritable_jpeg(c, image)) {
      result = jpeg_like(c, copy, image, mask);
    } else if (fz_colorspace_is_indexed(c, image->colorspace) &&
               (result = indexed_like(c, copy, image, mask)) != nullptr) {
      // A palette picture stays one.
    } else {
      fz_colorspace* stored = as_stored(c, copy->colorspace);
      fz_drop_colorspace(c, copy->colorspace);
      copy->colorspace = stored;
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
