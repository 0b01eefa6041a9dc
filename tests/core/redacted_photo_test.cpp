// A censure box over part of a photo: the photo keeps its kind (JPEG) and its ICC colour space,
// and only the covered pixels change.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "pdf/ops/burn.h"
#include "pdf/redact_image.h"
#include "pdf/render.h"
#include "support/bad_files.h"
#include "support/burn_fixtures.h"

using namespace burn_test;

namespace {

// The ICC profile as APP2 markers, as libjpeg-turbo's jpeg_write_icc_profile writes it (the
// libjpeg 9 of MuPDF's sources, which the Windows build links, has no such call).
void write_icc_profile(jpeg_compress_struct* cinfo, const pdf::Bytes& icc) {
  const size_t chunk = 65533 - 14;  // a marker's most data, less the 14-byte header
  const size_t count = (icc.size() + chunk - 1) / chunk;
  for (size_t i = 0; i < count; ++i) {
    const size_t n = std::min(chunk, icc.size() - i * chunk);
    std::vector<JOCTET> marker(14 + n);
    std::memcpy(marker.data(), "ICC_PROFILE", 12);
    marker[12] = static_cast<JOCTET>(i + 1);
    marker[13] = static_cast<JOCTET>(count);
    std::memcpy(marker.data() + 14, icc.data() + i * chunk, n);
    jpeg_write_marker(cinfo, JPEG_APP0 + 2, marker.data(), static_cast<unsigned>(marker.size()));
  }
}

// A `w` × `h` photo-like JPEG (smooth shading with grain) at `quality`, carrying the ICC
// profile `icc` unless it is empty.
pdf::Bytes photo_jpeg(const pdf::Bytes& icc, int quality = 85, int w = 600, int h = 400) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
#ifdef _WIN32
  cinfo.client_data = badfile::jpeg_client_memory();
#endif
  jpeg_create_compress(&cinfo);
  unsigned char* data = nullptr;
  // libjpeg-turbo counts the size in an unsigned long, libjpeg 9 in a size_t.
#ifdef _WIN32
  size_t size = 0;
#else
  unsigned long size = 0;
#endif
  jpeg_mem_dest(&cinfo, &data, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  if (!icc.empty()) write_icc_profile(&cinfo, icc);
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> grain(-12, 12);
  std::vector<unsigned char> row(w * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      row[x * 3] = static_cast<unsigned char>(std::clamp(40 + x * 180 / w + grain(gen), 0, 255));
      row[x * 3 + 1] =
          static_cast<unsigned char>(std::clamp(60 + y * 150 / h + grain(gen), 0, 255));
      row[x * 3 + 2] = static_cast<unsigned char>(
          std::clamp(int(120 + 60 * std::sin(x / 40.0) * std::cos(y / 30.0)) + grain(gen), 0, 255));
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  pdf::Bytes out(data, data + size);
  jpeg_destroy_compress(&cinfo);
  std::free(data);
  return out;
}

struct ImageObject {
  std::string filter;
  std::string colour_space;  // the name, or the first name of an array
  size_t length = 0;         // bytes of the stream as stored
};

// The image XObjects of a file.
std::vector<ImageObject> images_of(const pdf::Bytes& bytes) {
  auto doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(bytes));
  fz_context* c = pdf::ctx();
  std::vector<ImageObject> out;
  for (int num = 1; num < pdf_xref_len(c, doc.raw()); ++num) {
    pdf_obj* obj = pdf_load_object(c, doc.raw(), num);
    if (pdf_name_eq(c, pdf_dict_get(c, obj, PDF_NAME(Subtype)), PDF_NAME(Image))) {
      pdf_obj* cs = pdf_dict_get(c, obj, PDF_NAME(ColorSpace));
      if (pdf_is_array(c, cs)) cs = pdf_array_get(c, cs, 0);
      out.push_back({pdf_to_name(c, pdf_dict_get(c, obj, PDF_NAME(Filter))), pdf_to_name(c, cs),
                     static_cast<size_t>(pdf_dict_get_int(c, obj, PDF_NAME(Length)))});
    }
    pdf_drop_obj(c, obj);
  }
  return out;
}

}  // namespace

TEST(RedactedPhoto, StaysAJpegInItsColourSpaceAndChangesOnlyUnderTheBox) {
  const pdf::Bytes icc = pdf::read_file(QUOREL_MUPDF_ICC_RGB);
  const auto photo = write_temp(photo_jpeg(icc), "photo.jpg");
  // The photo placed by the editor over the top of the page, 300 × 200 points.
  const pdf::Bytes placed = quorel::burn_document(
      make_pdf({FixturePage{}}), {image_record(0, photo.string(), 100, 100, 300, 200)});
  std::vector<ImageObject> before = images_of(placed);
  ASSERT_EQ(before.size(),
            2u);  // the photo, and the fixture's own grey image the page does not draw
  const ImageObject original = before[0].filter == "DCTDecode" ? before[0] : before[1];
  ASSERT_EQ(original.filter, "DCTDecode");
  ASSERT_EQ(original.colour_space, "ICCBased");

  const pdf::Rect box{150, 150, 250, 200};
  const pdf::Bytes out = quorel::burn_document(placed, {censure_record(0, box)});
  std::vector<ImageObject> after = images_of(out);
  ASSERT_EQ(after.size(), 1u);  // the redacted copy; the original and the unused image are gone
  const ImageObject redacted = after[0];
  EXPECT_EQ(redacted.filter, "DCTDecode");
  EXPECT_EQ(redacted.colour_space, "ICCBased");
  EXPECT_LT(redacted.length, original.length * 3 / 2) << "was " << original.length;
  EXPECT_LT(out.size(), placed.size() * 3 / 2);

  // Pixels of the photo outside the box look the same (JPEG noise only); under it, black.
  auto open = [](const pdf::Bytes& b) {
    return pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(b));
  };
  pdf::Pixmap was = pdf::render_page(open(placed), 0, 1.0);
  pdf::Pixmap now = pdf::render_page(open(out), 0, 1.0);
  ASSERT_EQ(was.width(), now.width());
  double diff = 0;
  int outside = 0, dark = 0, inside = 0;
  for (int y = 102; y < 298; ++y)
    for (int x = 102; x < 398; ++x) {
      const unsigned char* a = was.samples() + y * was.stride() + x * 3;
      const unsigned char* b = now.samples() + y * now.stride() + x * 3;
      const bool under = x >= box.x0 - 1 && x <= box.x1 + 1 && y >= box.y0 - 1 && y <= box.y1 + 1;
      if (under) {
        ++inside;
        dark += b[0] < 30 && b[1] < 30 && b[2] < 30;
        continue;
      }
      ++outside;
      for (int k = 0; k < 3; ++k) diff += std::abs(a[k] - b[k]);
    }
  EXPECT_LT(diff / (outside * 3), 2.0) << "mean difference outside the box";
  EXPECT_GT(dark, inside * 9 / 10);
}

TEST(RedactedPhoto, TheQualityOfAJpegIsReadFromItsTables) {
  for (int quality : {30, 50, 75, 85, 92, 96, 100}) {
    SCOPED_TRACE(quality);
    const pdf::Bytes jpeg = photo_jpeg({}, quality, 64, 48);
    EXPECT_EQ(pdf::jpeg_quality(jpeg.data(), jpeg.size()), quality);
  }
  const pdf::Bytes none = {0xFF, 0xD8, 0xFF, 0xD9};
  EXPECT_EQ(pdf::jpeg_quality(none.data(), none.size()), 92) << "no tables";
}

// A coarse photo stored as a DeviceRGB JPEG (4 points a pixel), a box whose edges fall inside
// its pixels: the pixels go black exactly under the box, whatever shows beside it is the photo
// as it was, and the photo stays a DeviceRGB JPEG of about its quality.
TEST(RedactedPhoto, ADeviceRgbJpegTurnsBlackExactlyUnderTheBoxAndKeepsItsSpaceAndQuality) {
  const pdf::Bytes jpeg = photo_jpeg({}, 80, 150, 100);
  const std::string data(jpeg.begin(), jpeg.end());
  const pdf::Bytes placed = pdf_of_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] /Contents 4 0 R "
       "/Resources << /XObject << /Ph 5 0 R >> >> >>",
       stream("", "q 600 0 0 400 0 0 cm /Ph Do Q"),
       stream("/Type /XObject /Subtype /Image /Width 150 /Height 100 /ColorSpace /DeviceRGB "
              "/BitsPerComponent 8 /Filter /DCTDecode",
              data)},
      1);
  const pdf::Rect box{101.3, 82.6, 250.7, 171.1};
  quorel::BurnReport report;
  const pdf::Bytes out = quorel::burn_document(placed, {censure_record(0, box)}, {}, &report);

  auto doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(out));
  fz_context* c = pdf::ctx();
  pdf_obj* image = nullptr;
  int image_num = 0;
  for (int num = 1; num < pdf_xref_len(c, doc.raw()) && !image; ++num) {
    pdf_obj* obj = pdf_load_object(c, doc.raw(), num);
    if (pdf_name_eq(c, pdf_dict_get(c, obj, PDF_NAME(Subtype)), PDF_NAME(Image))) {
      image = pdf_keep_obj(c, obj);
      image_num = num;
    }
    pdf_drop_obj(c, obj);
  }
  ASSERT_NE(image, nullptr);
  EXPECT_STREQ(pdf_to_name(c, pdf_dict_get(c, image, PDF_NAME(Filter))), "DCTDecode");
  EXPECT_STREQ(pdf_to_name(c, pdf_dict_get(c, image, PDF_NAME(ColorSpace))), "DeviceRGB");
  fz_buffer* raw = pdf_load_raw_stream_number(c, doc.raw(), image_num);
  unsigned char* bytes = nullptr;
  const size_t size = fz_buffer_storage(c, raw, &bytes);
  EXPECT_NEAR(pdf::jpeg_quality(bytes, size), 80, 2);
  EXPECT_LT(size, jpeg.size() * 12 / 10) << "was " << jpeg.size();
  fz_drop_buffer(c, raw);
  pdf_drop_obj(c, image);

  const Rendering was = render(placed, 0), now = render(out, 0);
  ASSERT_EQ(was.width, now.width);
  int blue = 0, light_inside = 0, changed_beside = 0;
  for (int y = 0; y < now.height; ++y)
    for (int x = 0; x < now.width; ++x) {
      const auto a = was.at(x, y), b = now.at(x, y);
      blue += b[2] > 150 && b[0] < 60 && b[1] < 60 && !(a[2] > 150 && a[0] < 60 && a[1] < 60);
      // Pixel (x, y) spans x..x+1, y..y+1 points.
      if (x >= box.x0 && x + 1 <= box.x1 && y >= box.y0 && y + 1 <= box.y1) {
        light_inside += b[0] + b[1] + b[2] > 30;
      } else if (x + 1 < box.x0 || x > box.x1 || y + 1 < box.y0 || y > box.y1) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(a[k] - b[k]));
        changed_beside += d > 48;
      }
    }
  EXPECT_EQ(blue, 0);
  EXPECT_EQ(light_inside, 0);
  EXPECT_EQ(changed_beside, 0) << "pixels beside the box changed";
}

// A palette picture under a box stays one, with its palette: the pixels wholly under the box take
// black, or the palette's darkest colour when it has no black.
TEST(RedactedPhoto, APalettePictureKeepsItsPalette) {
  struct Case {
    const char* name;
    std::string palette;  // four RGB colours
    int black;            // the index the covered pixels take
  };
  const std::vector<Case> cases = {{"no black: the darkest", "FF0000 00FF00 0000FF FFFF00", 2},
                                   {"a black", "FF0000 00FF00 FFFF00 000000", 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string samples;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        samples += static_cast<char>((x + y) % 4 == k.black ? 0 : (x + y) % 4);
    const pdf::Bytes placed = pdf_of_objects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
         "/Resources << /XObject << /Pal 5 0 R >> >> >>",
         stream("", "q 100 0 0 100 100 592 cm /Pal Do Q"),
         stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 "
                "/ColorSpace [/Indexed /DeviceRGB 3 <" +
                    k.palette + ">]",
                samples)},
        1);
    // The left half of the picture.
    const pdf::Bytes out = quorel::burn_document(placed, {censure_record(0, {90, 90, 150, 210})});

    auto doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(out));
    fz_context* c = pdf::ctx();
    int num = 1;
    pdf_obj* image = nullptr;
    for (; num < pdf_xref_len(c, doc.raw()) && !image; ++num) {
      pdf_obj* obj = pdf_load_object(c, doc.raw(), num);
      if (pdf_name_eq(c, pdf_dict_get(c, obj, PDF_NAME(Subtype)), PDF_NAME(Image)))
        image = pdf_keep_obj(c, obj);
      pdf_drop_obj(c, obj);
    }
    ASSERT_NE(image, nullptr);
    pdf_obj* cs = pdf_dict_get(c, image, PDF_NAME(ColorSpace));
    EXPECT_STREQ(pdf_to_name(c, pdf_array_get(c, cs, 0)), "Indexed");
    EXPECT_STREQ(pdf_to_name(c, pdf_array_get(c, cs, 1)), "DeviceRGB");
    EXPECT_EQ(pdf_array_get_int(c, cs, 2), 3);
    fz_buffer* data = pdf_load_stream_number(c, doc.raw(), num - 1);
    unsigned char* bytes = nullptr;
    const size_t size = fz_buffer_storage(c, data, &bytes);
    ASSERT_EQ(size, 64u);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(bytes[y * 8 + x],
                  x < 4 ? k.black : static_cast<unsigned char>(samples[y * 8 + x]))
            << x << "," << y;
    fz_drop_buffer(c, data);
    pdf_drop_obj(c, image);
  }
}
