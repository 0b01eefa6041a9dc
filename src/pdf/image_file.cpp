#include "pdf/image_file.h"

#include <pixman.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "pdf/handles.h"

namespace pdf {

namespace {

std::string size_text(std::int64_t w, std::int64_t h) {
  return std::to_string(w) + " × " + std::to_string(h) + " pixels";
}

bool fits(std::int64_t w, std::int64_t h) {
  return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

// MuPDF's orientation codes: 0/1 as stored, 2–4 a turn of 90/180/270° counter-clockwise,
// 5–8 a mirror on X followed by the turn of 1–4.
bool swaps_axes(int orientation) {
  return orientation == 2 || orientation == 4 || orientation == 6 || orientation == 8;
}

// Opens the file as a MuPDF image (only its header is read; pixels are decoded later).
ImageRef open_image(const std::filesystem::path& path) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec) throw Error("cannot open " + path.string() + ": " + ec.message());
  if (std::filesystem::is_directory(status))
    throw Error("cannot open " + path.string() + ": " + std::strerror(EISDIR));
  // A device or a pipe could be read without end.
  if (!std::filesystem::is_regular_file(status))
    throw Error("cannot open " + path.string() + ": not a regular file");
  auto bytes = std::filesystem::file_size(path, ec);
  if (!ec && bytes > kMaxImageFileBytes)
    throw Error("the picture file is too large (" + std::to_string(bytes >> 20) + " MiB)");
  return ImageRef::adopt(
      call([&](fz_context* c) { return fz_new_image_from_file(c, path.c_str()); }));
}

bool is_jpeg(fz_image* image) {
  fz_compressed_buffer* buf =
      call([&](fz_context* c) { return fz_compressed_image_buffer(c, image); });
  return buf && buf->params.type == FZ_IMAGE_JPEG;
}

// Turns the decoded pixels as the file's orientation asks.
RgbImage orient(RgbImage in, int orientation) {
  if (orientation < 2 || orientation > 8) return in;
  const bool mirror = orientation >= 5;
  const int turns = (orientation - 1) % 4;  // quarter turns counter-clockwise
  const int w = in.width, h = in.height;
  RgbImage out;
  out.width = turns % 2 ? h : w;
  out.height = turns % 2 ? w : h;
  out.pixels.resize(in.pixels.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int fx = mirror ? w - 1 - x : x;
      int ox = fx, oy = y;
      switch (turns) {
        case 1:
          ox = y, oy = w - 1 - fx;
          break;
        case 2:
          ox = w - 1 - fx, oy = h - 1 - y;
          break;
        case 3:
          ox = h - 1 - y, oy = fx;
          break;
        default:
          break;
      }
      std::memcpy(&out.pixels[(static_cast<size_t>(oy) * out.width + ox) * 3],
                  &in.pixels[(static_cast<size_t>(y) * w + x) * 3], 3);
    }
  }
  return out;
}

// Decodes `image` into RGB. With a wanted size (in the file's own axes), a JPEG is decoded
// at the smallest power-of-two reduction MuPDF allows for it (never below the wanted size).
RgbImage decode(fz_image* image, int want_w, int want_h) {
  fz_context* c = ctx();
  const std::int64_t w = image->w, h = image->h;
  if (w <= 0 || h <= 0) throw Error("the picture has no pixels");
  if (!fits(w, h)) {
    if (!is_jpeg(image)) throw Error("the picture is too large (" + size_text(w, h) + ")");
    // A JPEG can be decoded straight at 1/2, 1/4 or 1/8: ask for the first that fits.
    int factor = 2;
    while (factor <= 8 && !fits((w + factor - 1) / factor, (h + factor - 1) / factor)) factor *= 2;
    if (factor > 8) throw Error("the picture is too large (" + size_text(w, h) + ")");
    // MuPDF halves the decoded size while the result stays above the size asked for, so a
    // little over half of w/factor gives exactly w/factor.
    int fit_w = static_cast<int>(w / (2 * factor) + 1),
        fit_h = static_cast<int>(h / (2 * factor) + 1);
    if (want_w <= 0 || want_h <= 0 || want_w > fit_w || want_h > fit_h)
      want_w = fit_w, want_h = fit_h;
  } else if (!is_jpeg(image)) {
    want_w = want_h = 0;  // other formats decode whole anyway
  }

  PixmapRef pix = PixmapRef::adopt(call([&](fz_context* c) {
    if (want_w <= 0 || want_h <= 0)
      return fz_get_pixmap_from_image(c, image, nullptr, nullptr, nullptr, nullptr);
    fz_matrix ctm = fz_scale(static_cast<float>(want_w), static_cast<float>(want_h));
    int dw = want_w, dh = want_h;
    return fz_get_pixmap_from_image(c, image, nullptr, &ctm, &dw, &dh);
  }));
  PixmapRef owner = PixmapRef::adopt(call([&](fz_context* c) {
    if (fz_pixmap_colorspace(c, pix.get()) == fz_device_rgb(c)) return fz_keep_pixmap(c, pix.get());
    return fz_convert_pixmap(c, pix.get(), fz_device_rgb(c), nullptr, nullptr,
                             fz_default_color_params, 1);
  }));
  fz_pixmap* rgb = owner.get();

  RgbImage out;
  out.width = fz_pixmap_width(c, rgb);
  out.height = fz_pixmap_height(c, rgb);
  if (!fits(out.width, out.height))
    throw Error("the picture is too large (" + size_text(out.width, out.height) + ")");
  const int n = fz_pixmap_components(c, rgb);
  const bool alpha = fz_pixmap_alpha(c, rgb) != 0;
  const std::ptrdiff_t stride = fz_pixmap_stride(c, rgb);
  const unsigned char* samples = fz_pixmap_samples(c, rgb);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 3);
  unsigned char* dst = out.pixels.data();
  for (int y = 0; y < out.height; ++y) {
    const unsigned char* row = samples + y * stride;
    for (int x = 0; x < out.width; ++x, row += n, dst += 3) {
      // MuPDF's samples are premultiplied: laying them on white adds what alpha leaves out.
      int rest = alpha ? 255 - row[n - 1] : 0;
      dst[0] = static_cast<unsigned char>(std::min(255, row[0] + rest));
      dst[1] = static_cast<unsigned char>(std::min(255, row[1] + rest));
      dst[2] = static_cast<unsigned char>(std::min(255, row[2] + rest));
    }
  }
  return orient(std::move(out),
                call([&](fz_context* c) { return fz_image_orientation(c, image); }));
}

// Box average by a whole factor: a first step for large reductions, so that the Lanczos
// pass (whose cost in pixman grows with the square of the reduction) stays short.
RgbImage box_reduce(const RgbImage& in, int fx, int fy) {
  RgbImage out;
  out.width = in.width / fx;
  out.height = in.height / fy;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 3);
  std::vector<std::uint64_t> sum(static_cast<size_t>(out.width) * 3);
  const std::uint64_t area = static_cast<std::uint64_t>(fx) * fy;
  for (int oy = 0; oy < out.height; ++oy) {
    std::fill(sum.begin(), sum.end(), 0);
    for (int y = oy * fy; y < (oy + 1) * fy; ++y) {
      const unsigned char* row = &in.pixels[static_cast<size_t>(y) * in.width * 3];
      for (int ox = 0; ox < out.width; ++ox)
        for (int x = ox * fx; x < (ox + 1) * fx; ++x)
          for (int k = 0; k < 3; ++k) sum[ox * 3 + k] += row[x * 3 + k];
    }
    unsigned char* dst = &out.pixels[static_cast<size_t>(oy) * out.width * 3];
    for (size_t i = 0; i < sum.size(); ++i)
      dst[i] = static_cast<unsigned char>((sum[i] + area / 2) / area);
  }
  return out;
}

struct PixmanImageDrop {
  void operator()(pixman_image_t* p) const noexcept { pixman_image_unref(p); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDrop>;

// One pass of the Lanczos3 filter, resizing along one axis (the other size stays).
std::vector<std::uint32_t> lanczos_pass(std::vector<std::uint32_t>& src, int sw, int sh, int dw,
                                        int dh) {
  if (sw == dw && sh == dh) return src;
  std::vector<std::uint32_t> dst(static_cast<size_t>(dw) * dh);
  PixmanImage s(pixman_image_create_bits(PIXMAN_x8r8g8b8, sw, sh, src.data(), sw * 4));
  PixmanImage d(pixman_image_create_bits(PIXMAN_x8r8g8b8, dw, dh, dst.data(), dw * 4));
  if (!s || !d) throw Error("not enough memory to scale the picture");
  const double scale_x = static_cast<double>(sw) / dw, scale_y = static_cast<double>(sh) / dh;
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(scale_x),
                              pixman_double_to_fixed(scale_y));
  pixman_image_set_transform(s.get(), &transform);
  // Lanczos3 as a resampling filter: when reducing, the kernel is stretched over the source
  // pixels that one result pixel covers; when enlarging, it interpolates between them. The
  // axis left alone gets a single tap.
  auto reconstruct = [](double scale) {
    return scale == 1  ? PIXMAN_KERNEL_BOX
           : scale > 1 ? PIXMAN_KERNEL_IMPULSE
                       : PIXMAN_KERNEL_LANCZOS3;
  };
  auto sample = [](double scale) {
    return scale > 1 ? PIXMAN_KERNEL_LANCZOS3 : PIXMAN_KERNEL_IMPULSE;
  };
  int n_params = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n_params, pixman_double_to_fixed(scale_x), pixman_double_to_fixed(scale_y),
      reconstruct(scale_x), reconstruct(scale_y), sample(scale_x), sample(scale_y),
      scale_x == 1 ? 0 : 4, scale_y == 1 ? 0 : 4);
  if (!params) throw Error("not enough memory to scale the picture");
  pixman_bool_t ok =
      pixman_image_set_filter(s.get(), PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n_params);
  std::free(params);
  if (!ok) throw Error("cannot set up the picture filter");
  pixman_image_set_repeat(s.get(), PIXMAN_REPEAT_PAD);  // no dark seam along the edges
  pixman_image_composite32(PIXMAN_OP_SRC, s.get(), nullptr, d.get(), 0, 0, 0, 0, 0, 0, dw, dh);
  return dst;
}

}  // namespace

ImageSize read_image_size(const std::filesystem::path& path) {
  ImageRef image = open_image(path);
  int orientation = call([&](fz_context* c) { return fz_image_orientation(c, image.get()); });
  if (swaps_axes(orientation)) return {image->h, image->w};
  return {image->w, image->h};
}

RgbImage load_image(const std::filesystem::path& path) {
  ImageRef image = open_image(path);
  return decode(image.get(), 0, 0);
}

RgbImage scale_image(const RgbImage& image, int width, int height) {
  if (width <= 0 || height <= 0) throw Error("the picture size must be positive");
  if (!fits(width, height))
    throw Error("the picture is too large (" + size_text(width, height) + ")");
  if (image.width <= 0 || image.height <= 0 || !fits(image.width, image.height) ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3)
    throw Error("the picture has no valid pixels");
  if (width == image.width && height == image.height) return image;

  // Reduce by whole factors first while the reduction is four times or more.
  const RgbImage* source = &image;
  RgbImage reduced;
  int fx = image.width / width >= 4 ? image.width / width / 2 : 1;
  int fy = image.height / height >= 4 ? image.height / height / 2 : 1;
  if (fx > 1 || fy > 1) {
    reduced = box_reduce(image, fx, fy);
    source = &reduced;
  }

  const int sw = source->width, sh = source->height;
  std::vector<std::uint32_t> src(static_cast<size_t>(sw) * sh);
  for (size_t i = 0; i < src.size(); ++i) {
    const unsigned char* p = &source->pixels[i * 3];
    src[i] = 0xff000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  // Pixman applies a separable filter as a full two-dimensional one (width × height taps per
  // pixel); two one-dimensional passes give the same filter at a fraction of the cost.
  // The smaller intermediate picture first (never beyond the limits: it is at most the
  // geometric mean of the source and the result).
  std::vector<std::uint32_t> dst;
  if (static_cast<std::int64_t>(width) * sh <= static_cast<std::int64_t>(sw) * height) {
    std::vector<std::uint32_t> across = lanczos_pass(src, sw, sh, width, sh);
    dst = lanczos_pass(across, width, sh, width, height);
  } else {
    std::vector<std::uint32_t> down = lanczos_pass(src, sw, sh, sw, height);
    dst = lanczos_pass(down, sw, height, width, height);
  }

  RgbImage out;
  out.width = width;
  out.height = height;
  out.pixels.resize(dst.size() * 3);
  for (size_t i = 0; i < dst.size(); ++i) {
    out.pixels[i * 3] = static_cast<unsigned char>(dst[i] >> 16);
    out.pixels[i * 3 + 1] = static_cast<unsigned char>(dst[i] >> 8);
    out.pixels[i * 3 + 2] = static_cast<unsigned char>(dst[i]);
  }
  return out;
}

RgbImage load_scaled_image(const std::filesystem::path& path, int width, int height) {
  if (width <= 0 || height <= 0) throw Error("the picture size must be positive");
  if (!fits(width, height))
    throw Error("the picture is too large (" + size_text(width, height) + ")");
  ImageRef image = open_image(path);
  int orientation = call([&](fz_context* c) { return fz_image_orientation(c, image.get()); });
  // The decoder works in the file's own axes, before the orientation turns them.
  int want_w = swaps_axes(orientation) ? height : width;
  int want_h = swaps_axes(orientation) ? width : height;
  return scale_image(decode(image.get(), want_w, want_h), width, height);
}

}  // namespace pdf
