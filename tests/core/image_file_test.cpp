/*
 * Builds PNG, JPEG, BMP and GIF pictures in memory, writes them to a temporary folder and checks
 * what the image loader makes of them: size, pixels, transparency, EXIF turning, error messages
 * and peak memory. A painter function gives the colour at a position, an encoder turns it into
 * file bytes, and expect_colour samples the decoded picture away from colour edges, with a
 * tolerance where JPEG loses precision. The scaling test leaves files out and works on pixel
 * buffers directly. Several tests assert the size before they sample, because the pixel lookup has
 * no bounds check.
 */
#include "pdf/image_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <functional>

#include "support/pdf_builder.h"

namespace {

using testing::HasSubstr;
using Bytes = pdf::Bytes;

struct Rgba {
  unsigned char r, g, b, a = 255;
};
// The colour of pixel (x, y) of a w × h picture.
using Painter = std::function<Rgba(int x, int y)>;

// The edge lies at w / 2: for a width of 40, columns 0 to 19 are red and 20 to 39 blue, so a test
// can tell left from right after turning or scaling.
Rgba halves(int x, int w) {
  return x < w / 2 ? Rgba{255, 0, 0} : Rgba{0, 0, 255};
}

// Minimal encoders, so that every picture is made by the test that uses it.

void put32(Bytes& b, uint32_t v) {
  // Most significant byte first, as PNG wants it: 20000 (0x4E20) is written as 00 00 4E 20. The
  // BMP and GIF encoders need the opposite order and use the le helpers.
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}

// The length field counts the data alone, while the checksum covers the type and the data. That is
// why the two are joined in one buffer before crc32 runs. The type must have at least four
// characters.
void png_chunk(Bytes& out, const char* type, const Bytes& data) {
  Bytes chunk(type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), chunk.begin(), chunk.end());
  put32(out, static_cast<uint32_t>(crc32(0, chunk.data(), static_cast<uInt>(chunk.size()))));
}

// RGBA, or one grey level when `grey` >= 0 (rows deflated one by one: a 20000 × 20000 picture
// of one colour is a 1.7 MB file that is never held whole).
Bytes png(int w, int h, const Painter& paint, int grey = -1) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  put32(header, static_cast<uint32_t>(w));
  put32(header, static_cast<uint32_t>(h));
  // Eight bits a sample, then colour type 0 (grey) or 6 (RGBA), then the zeros for compression,
  // filter and interlace. The rows below must match: one byte a pixel for grey, four for RGBA.
  header.insert(header.end(), {8, static_cast<unsigned char>(grey >= 0 ? 0 : 6), 0, 0, 0});
  png_chunk(out, "IHDR", header);
  z_stream z{};
  deflateInit(&z, 1);
  Bytes idat, row;
  unsigned char buf[1 << 16];
  for (int y = 0; y < h; ++y) {
    // Each PNG row starts with a filter byte; 0 means the samples follow unchanged.
    row.assign(1, 0);
    for (int x = 0; x < w; ++x) {
      // The painter is not called for a grey picture, so a caller that passes a grey level may
      // give nullptr as the painter.
      if (grey >= 0) {
        row.push_back(static_cast<unsigned char>(grey));
      } else {
        Rgba p = paint(x, y);
        row.insert(row.end(), {p.r, p.g, p.b, p.a});
      }
    }
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    // A full output buffer means deflate may have more to hand over, so it is called again until
    // some room is left. Z_FINISH goes with the last row alone; it closes the stream, so h has to
    // be at least 1.
    do {
      z.next_out = buf;
      z.avail_out = sizeof buf;
      deflate(&z, y == h - 1 ? Z_FINISH : Z_NO_FLUSH);
      idat.insert(idat.end(), buf, buf + (sizeof buf - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  png_chunk(out, "IDAT", idat);
  png_chunk(out, "IEND", {});
  return out;
}

// JPEG through libjpeg, with an EXIF orientation tag when `exif_orientation` is not 0.
Bytes jpeg(int w, int h, const Painter& paint, int exif_orientation = 0) {
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct ci;
  jpeg_error_mgr err;
  ci.err = jpeg_std_error(&err);
  jpeg_create_compress(&ci);
  jpeg_mem_dest(&ci, &mem, &size);
  ci.image_width = static_cast<JDIMENSION>(w);
  ci.image_height = static_cast<JDIMENSION>(h);
  ci.input_components = 3;
  ci.in_color_space = JCS_RGB;
  jpeg_set_defaults(&ci);
  jpeg_set_quality(&ci, 95, TRUE);
  jpeg_start_compress(&ci, TRUE);
  // An application marker has to come after jpeg_start_compress and before the first scanline,
  // hence its place here.
  if (exif_orientation) {
    // After the Exif signature comes a big-endian TIFF block ("MM", 42) whose directory starts at
    // offset 8. Its entry is tag 0x0112, type 3 (16 bits), count 1. The value sits in the first
    // two of its four bytes, so the orientation is the second byte; the last four zeros say that
    // no other directory follows.
    Bytes exif = {
        'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42,
        0,    0,    0,   8,   0, 1,  // one entry:
        0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, static_cast<unsigned char>(exif_orientation),
        0,    0,    0,   0,   0, 0};
    jpeg_write_marker(&ci, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
  }
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgba p = paint(x, y);
      row[x * 3] = p.r, row[x * 3 + 1] = p.g, row[x * 3 + 2] = p.b;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&ci, &r, 1);
  }
  jpeg_finish_compress(&ci);
  jpeg_destroy_compress(&ci);
  // libjpeg allocated the buffer and leaves it to the caller, so the bytes are copied out before
  // it is freed.
  Bytes out(mem, mem + size);
  std::free(mem);
  return out;
}

void put16le(Bytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32le(Bytes& b, uint32_t v) {
  put16le(b, v & 0xffff);
  put16le(b, v >> 16);
}

Bytes bmp(int w, int h, const Painter& paint) {
  // BMP rows are padded to a multiple of four bytes. A width of 40 gives 120 bytes and no padding;
  // a width of 5 gives 15, rounded up to 16.
  const int row_size = (w * 3 + 3) / 4 * 4;
  Bytes out = {'B', 'M'};
  // The pixels start at 54, after a file header of 14 bytes and an info header of 40.
  put32le(out, static_cast<uint32_t>(54 + row_size * h));
  put32le(out, 0);
  put32le(out, 54);
  put32le(out, 40);
  put32le(out, static_cast<uint32_t>(w));
  put32le(out, static_cast<uint32_t>(h));
  put16le(out, 1);
  put16le(out, 24);
  for (uint32_t v : {0u, static_cast<uint32_t>(row_size * h), 2835u, 2835u, 0u, 0u})
    put32le(out, v);
  for (int y = h - 1; y >= 0; --y) {  // bottom row first
    for (int x = 0; x < w; ++x) {
      Rgba p = paint(x, y);
      out.insert(out.end(), {p.b, p.g, p.r});
    }
    out.resize(out.size() + static_cast<size_t>(row_size - w * 3), 0);
  }
  return out;
}

// GIF with a fixed palette (0 red, 1 blue, 2 white) and 9-bit LZW literals only; a clear
// code every 254 codes keeps the code size from growing. Index 3 is transparent.
Bytes gif(int w, int h, const std::function<int(int, int)>& index) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  put16le(out, static_cast<unsigned>(w));
  put16le(out, static_cast<unsigned>(h));
  // 0xF7 announces a global palette of 256 colours, so the loop below has to write all 256
  // entries, black after the first four.
  out.insert(out.end(), {0xF7, 0, 0});
  const Rgba palette[] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}};
  for (int i = 0; i < 256; ++i) {
    Rgba p = i < 4 ? palette[i] : Rgba{0, 0, 0};
    out.insert(out.end(), {p.r, p.g, p.b});
  }
  out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, 3, 0});  // index 3 transparent
  out.push_back(0x2C);
  put16le(out, 0);
  put16le(out, 0);
  put16le(out, static_cast<unsigned>(w));
  put16le(out, static_cast<unsigned>(h));
  out.push_back(0);
  out.push_back(8);  // minimum code size
  Bytes data;
  uint32_t bits = 0;
  int nbits = 0;
  // Codes are packed from the lowest bit up. At most 7 bits wait from the call before, so with the
  // new 9 there are never more than 16 in the buffer.
  auto emit = [&](unsigned code) {
    bits |= code << nbits;
    nbits += 9;
    while (nbits >= 8) {
      data.push_back(static_cast<unsigned char>(bits));
      bits >>= 8;
      nbits -= 8;
    }
  };
  // Starting at the limit makes the first code a clear code. A decoder adds one table entry for
  // each literal but the first after a clear: 254 literals fill 258 to 510, just short of 512,
  // where codes would grow to ten bits.
  int since_clear = 254;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (since_clear == 254) emit(256), since_clear = 0;
      emit(static_cast<unsigned>(index(x, y)));
      ++since_clear;
    }
  // 257 ends the picture; the bits still waiting then go out as a last, partly filled byte.
  emit(257);
  if (nbits > 0) data.push_back(static_cast<unsigned char>(bits));
  // GIF data travels in blocks of at most 255 bytes, each after its own length byte. The zero
  // length written after the loop ends the chain, and 0x3B ends the file.
  for (size_t at = 0; at < data.size(); at += 255) {
    size_t n = std::min<size_t>(255, data.size() - at);
    out.push_back(static_cast<unsigned char>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.insert(out.end(), {0, 0x3B});
  return out;
}

// Pixels are packed RGB, row after row: (5, 15) in a picture 40 wide starts at byte (15 * 40 + 5)
// * 3 = 1815. The position must lie inside the picture. Alpha keeps its default of 255.
Rgba at(const pdf::RgbImage& img, int x, int y) {
  const unsigned char* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 3];
  return {p[0], p[1], p[2]};
}

void expect_colour(const pdf::RgbImage& img, int x, int y, Rgba want, int tolerance,
                   const std::string& what) {
  Rgba got = at(img, x, y);
  EXPECT_NEAR(got.r, want.r, tolerance) << what << " at " << x << "," << y;
  EXPECT_NEAR(got.g, want.g, tolerance) << what << " at " << x << "," << y;
  EXPECT_NEAR(got.b, want.b, tolerance) << what << " at " << x << "," << y;
}

// Linux reports ru_maxrss in kilobytes. It is a high-water mark that does not fall when memory is
// freed, so a difference between two calls shows growth of the peak, not current use.
long peak_rss_mb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024;
}

const Rgba kRed{255, 0, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

TEST(ImageFile, DecodesEachFormatToRgb) {
  testpdf::TempDir dir;
  const int w = 40, h = 30;
  auto paint = [](int x, int) { return halves(x, 40); };
  struct Case {
    const char* name;
    Bytes bytes;
    int tolerance;
  } cases[] = {
      {"a.png", png(w, h, paint), 0},
      {"a.jpg", jpeg(w, h, paint), 24},
      {"a.bmp", bmp(w, h, paint), 0},
      {"a.gif", gif(w, h, [](int x, int) { return x < 20 ? 0 : 1; }), 0},
      {"png-named.bmp", png(w, h, paint), 0},  // the contents decide, not the name
  };
  for (const Case& c : cases) {
    testpdf::write_file(dir / c.name, c.bytes);
    pdf::ImageSize size = pdf::read_image_size(dir / c.name);
    EXPECT_EQ(size.width, w) << c.name;
    EXPECT_EQ(size.height, h) << c.name;
    pdf::RgbImage img = pdf::load_image(dir / c.name);
    ASSERT_EQ(img.width, w) << c.name;
    ASSERT_EQ(img.height, h) << c.name;
    ASSERT_EQ(img.pixels.size(), static_cast<size_t>(w * h * 3));
    // Columns 5 and 35 lie well away from the edge at 20, where JPEG blends the two colours.
    expect_colour(img, 5, 15, kRed, c.tolerance, c.name);
    expect_colour(img, 35, 15, kBlue, c.tolerance, c.name);
  }
}

TEST(ImageFile, TransparencyIsLaidOnWhite) {
  testpdf::TempDir dir;
  // The clear pixels are black underneath, so a loader that merely dropped alpha would show black
  // instead of white. Red at alpha 128 leaves 255 - 128 = 127 of the white in green and blue; the
  // tolerance of 2 allows for rounding.
  testpdf::write_file(dir / "t.png", png(20, 10, [](int x, int) {
                        return x < 10 ? Rgba{0, 0, 0, 0} : Rgba{255, 0, 0, 128};
                      }));
  testpdf::write_file(dir / "t.gif", gif(20, 10, [](int x, int) { return x < 10 ? 3 : 0; }));
  pdf::RgbImage p = pdf::load_image(dir / "t.png");
  expect_colour(p, 2, 5, kWhite, 0, "clear png");
  expect_colour(p, 15, 5, {255, 127, 127}, 2, "half-clear red png");
  pdf::RgbImage g = pdf::load_image(dir / "t.gif");
  expect_colour(g, 2, 5, kWhite, 0, "clear gif");
  expect_colour(g, 15, 5, kRed, 0, "red gif");
}

TEST(ImageFile, ExifOrientationIsApplied) {
  testpdf::TempDir dir;
  // Stored 64 × 32, red left and blue right; EXIF 6 says "turn a quarter clockwise to view",
  // so the picture is 32 × 64, red on top. EXIF 3 turns it upside down: blue left.
  auto paint = [](int x, int) { return halves(x, 64); };
  testpdf::write_file(dir / "six.jpg", jpeg(64, 32, paint, 6));
  testpdf::write_file(dir / "three.jpg", jpeg(64, 32, paint, 3));
  pdf::ImageSize size = pdf::read_image_size(dir / "six.jpg");
  EXPECT_EQ(size.width, 32);
  EXPECT_EQ(size.height, 64);
  pdf::RgbImage six = pdf::load_image(dir / "six.jpg");
  ASSERT_EQ(six.width, 32);
  ASSERT_EQ(six.height, 64);
  expect_colour(six, 16, 8, kRed, 24, "top");
  expect_colour(six, 16, 56, kBlue, 24, "bottom");
  // The target size is meant for the turned picture: 16 × 32 is upright like the 32 × 64 view, not
  // like the stored 64 × 32.
  pdf::RgbImage small = pdf::load_scaled_image(dir / "six.jpg", 16, 32);
  expect_colour(small, 8, 4, kRed, 24, "scaled top");
  pdf::RgbImage three = pdf::load_image(dir / "three.jpg");
  ASSERT_EQ(three.width, 64);
  expect_colour(three, 8, 16, kBlue, 24, "turned left");
}

TEST(ImageFile, DamagedOrMissingFilesGiveTheReason) {
  testpdf::TempDir dir;
  Bytes good_png = png(40, 30, [](int x, int) { return halves(x, 40); });
  Bytes good_jpg = jpeg(40, 30, [](int x, int) { return halves(x, 40); });
  Bytes bad_chunk = good_png;
  bad_chunk[20] ^= 0xff;  // the header's width, with its checksum no longer matching
  const std::string words = "plain words, not a picture";
  struct Case {
    const char* name;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"cut.png", Bytes(good_png.begin(), good_png.begin() + 60), "png"},
      {"cut.jpg", Bytes(good_jpg.begin(), good_jpg.begin() + 200), "jpeg"},
      {"header.jpg", Bytes(good_jpg.begin(), good_jpg.begin() + 4), ""},
      {"empty.png", {}, ""},
      {"words.png", Bytes(words.begin(), words.end()), "unknown image file format"},
  };
  for (const Case& c : cases) testpdf::write_file(dir / c.name, c.bytes);
  for (const Case& c : cases) {
    try {
      pdf::load_scaled_image(dir / c.name, 20, 20);
      ADD_FAILURE() << c.name << " was loaded";
    } catch (const pdf::Error& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
      EXPECT_STRNE(e.what(), "") << c.name;
    }
  }
  EXPECT_THROW(pdf::read_image_size(dir / "gone.png"), pdf::Error);
  // Reading a pipe without a writer would block and /dev/zero has no end, so the loader has to
  // refuse both by file type; otherwise this test would hang rather than fail.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  for (const char* endless : {"/dev/zero", "pipe.png"}) {
    try {
      pdf::load_image(dir / endless);
      ADD_FAILURE() << endless << " was loaded";
    } catch (const pdf::Error& e) {
      EXPECT_THAT(e.what(), HasSubstr("not a regular file"));
    }
  }
  try {
    pdf::load_image(dir.path());
    ADD_FAILURE() << "a folder was loaded";
  } catch (const pdf::Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("Is a directory"));
  }
}

TEST(ImageFile, EnormousPicturesAreNeverDecodedWhole) {
  testpdf::TempDir dir;
  testpdf::write_file(dir / "huge.png", png(20000, 20000, nullptr, 200));  // 400 megapixels
  testpdf::write_file(dir / "huge.jpg",
                      jpeg(8000, 6000, [](int x, int) { return halves(x, 8000); }));
  // Taken after both files are written, so the encoders' memory is already part of the starting
  // peak.
  long before = peak_rss_mb();

  pdf::ImageSize size = pdf::read_image_size(dir / "huge.png");
  EXPECT_EQ(size.width, 20000);
  EXPECT_EQ(size.height, 20000);
  // The plus signs turn the lambdas into plain function pointers, giving the list one element
  // type. The PNG is refused even for a 200 × 200 target: as RGB it would need 1.2 GB.
  for (auto load : {+[](const std::filesystem::path& p) { pdf::load_image(p); },
                    +[](const std::filesystem::path& p) { pdf::load_scaled_image(p, 200, 200); }}) {
    try {
      load(dir / "huge.png");
      ADD_FAILURE() << "decoded";
    } catch (const pdf::Error& e) {
      EXPECT_THAT(e.what(), HasSubstr("too large (20000 × 20000 pixels)"));
    }
  }
  // A JPEG decodes straight at a reduced size: 1/2 for the whole picture, less for a target.
  pdf::RgbImage whole = pdf::load_image(dir / "huge.jpg");
  EXPECT_EQ(whole.width, 4000);
  EXPECT_EQ(whole.height, 3000);
  // The result has exactly the size asked for, even though 200 × 100 does not keep the 4:3 shape
  // of the source.
  pdf::RgbImage shown = pdf::load_scaled_image(dir / "huge.jpg", 200, 100);
  ASSERT_EQ(shown.width, 200);
  ASSERT_EQ(shown.height, 100);
  expect_colour(shown, 20, 50, kRed, 24, "left");
  expect_colour(shown, 180, 50, kBlue, 24, "right");
  // Decoded in full, the JPEG alone would take 8000 * 6000 * 3 bytes, 144 MB; at half size it is
  // 36 MB.
  EXPECT_LT(peak_rss_mb() - before, 250) << "MB more at the peak";
}

TEST(ImageFile, LanczosScaling) {
  pdf::RgbImage step;
  step.width = 16;
  step.height = 4;
  // 64 and 192 leave room below and above. With 0 and 255 the overshoot would be clamped away and
  // the ringing could not be seen.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x)
      for (int k = 0; k < 3; ++k) step.pixels.push_back(x < 8 ? 64 : 192);

  // Enlarging a step edge: Lanczos rings (values past both sides near the edge), which
  // neither bilinear nor box filtering do.
  pdf::RgbImage big = pdf::scale_image(step, 128, 32);
  int lowest = 255, highest = 0;
  for (int x = 0; x < 128; ++x) {
    lowest = std::min<int>(lowest, at(big, x, 16).r);
    highest = std::max<int>(highest, at(big, x, 16).r);
  }
  EXPECT_LT(lowest, 64);
  EXPECT_GT(highest, 192);
  // Columns 2 and 125 are far from the enlarged edge at 64, so the ringing must have died out
  // there.
  EXPECT_EQ(at(big, 2, 16).r, 64);
  EXPECT_EQ(at(big, 125, 16).r, 192);

  // Reducing, also by large factors: flat areas keep their value, halves stay apart.
  pdf::RgbImage wide;
  wide.width = 1200;
  wide.height = 800;
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1200; ++x) {
      Rgba p = halves(x, 1200);
      wide.pixels.insert(wide.pixels.end(), {p.r, p.g, p.b});
    }
  // The factors run from 2 to over 170, and 7 × 3 divides neither side evenly. Its middle column
  // mixes both colours, which is why the outermost columns are the ones compared.
  for (auto [w, h] : {std::pair{600, 400}, std::pair{120, 80}, std::pair{12, 8}, std::pair{7, 3}}) {
    pdf::RgbImage small = pdf::scale_image(wide, w, h);
    ASSERT_EQ(small.width, w);
    ASSERT_EQ(small.height, h);
    expect_colour(small, 0, h / 2, kRed, 1, "left edge " + std::to_string(w));
    expect_colour(small, w - 1, h / 2, kBlue, 1, "right edge " + std::to_string(w));
  }

  // Zero and negative sides are refused, and so are sizes too big: 40000 × 10 is long but has few
  // pixels, while 8000 × 8000 has 64 million.
  for (auto [w, h] :
       {std::pair{0, 10}, std::pair{10, -1}, std::pair{40000, 10}, std::pair{8000, 8000}})
    EXPECT_THROW(pdf::scale_image(step, w, h), pdf::Error) << w << "×" << h;
}

}  // namespace
