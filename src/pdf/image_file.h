#pragma once
// Picture files (PNG, JPEG, GIF, BMP; also TIFF and PNM) decoded with MuPDF into RGB pixels,
// and scaled with pixman's Lanczos3 filter for the canvas.
//
// Images are shown as they are meant to be seen: the EXIF orientation is applied, and
// transparent parts are laid on white (what the picture looks like on a white page, and
// what the saved file shows there). Every size is in pixels after orientation.
//
// Throws `pdf::Error`: the library's description for a damaged or unknown file ("unknown
// image file format", "premature end of data in png image"…), the system's reason for a file
// that cannot be read, and "too large" for a picture beyond the limits below. Never allocates
// a picture beyond those limits.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "pdf/context.h"

namespace pdf {

// The largest picture decoded or produced: 40 megapixels (a JPEG above it is decoded at
// 1/2, 1/4 or 1/8 of its size so that it fits; other formats are refused), each side at
// most 32767 pixels (pixman's limit), and files of at most 512 MiB.
inline constexpr std::int64_t kMaxImagePixels = 40'000'000;
inline constexpr int kMaxImageSide = 32767;
inline constexpr std::uintmax_t kMaxImageFileBytes = 512u << 20;

struct ImageSize {
  int width = 0;
  int height = 0;
};

// Packed RGB, rows top to bottom, 3 × width bytes per row.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
  int stride() const { return 3 * width; }
};

// The size of the picture in the file, read from its header without decoding the pixels.
ImageSize read_image_size(const std::filesystem::path& path);

// The decoded picture. Its size is the file's, except a JPEG beyond kMaxImagePixels, which
// comes at a power-of-two reduction.
RgbImage load_image(const std::filesystem::path& path);

// `image` resized to `width` × `height` with the Lanczos3 filter. Throws Error when a size is
// not positive or the result would pass the limits.
RgbImage scale_image(const RgbImage& image, int width, int height);

// The picture in the file at exactly `width` × `height`: decoded (a large JPEG straight at a
// reduced size, which is much faster) and resized with the Lanczos3 filter.
RgbImage load_scaled_image(const std::filesystem::path& path, int width, int height);

}  // namespace pdf
