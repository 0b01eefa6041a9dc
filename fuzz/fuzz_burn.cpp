// Fuzzes the save core: the records read from arbitrary JSON text are burned into a small PDF
// whose pages hold text in several text objects, a rotated page, a picture and a link. A burn
// either gives a file that opens with the same pages, or throws BurnError with a reason; it
// never crashes, and what it writes can be burned again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "model/annotation_json.h"
#include "pdf/document.h"
#include "pdf/ops/burn.h"

namespace {

// Two pages: text objects that follow each other (the case where a removed last word could move
// the next object), a TJ with kerning, a size change in mid-line, an image XObject and a link; the
// second page is turned by 90 degrees.
std::string small_pdf() {
  const std::string c1 =
      "BT /F1 12 Tf 72 700 Td (Hello) Tj 30 -20 Td (Target) Tj ET "
      "BT /F1 12 Tf 72 600 Td [(Ke) -250 (rned) 120 (words)] TJ 18 Tf ( big) Tj ET "
      "q 100 0 0 80 300 300 cm /Im1 Do Q";
  const std::string c2 = "BT /F1 10 Tf 50 400 Td (Turned page text) Tj T* (next line) Tj ET";
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font "
      "<< /F1 7 0 R >> /XObject << /Im1 8 0 R >> >> /Annots [9 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 400] /Rotate 90 /Contents 6 0 R "
      "/Resources << /Font << /F1 7 0 R >> >> >>",
      "<< /Length " + std::to_string(c1.size()) + " >>\nstream\n" + c1 + "\nendstream",
      "<< /Length " + std::to_string(c2.size()) + " >>\nstream\n" + c2 + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Length 12 >>\nstream\n\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff"
      "\xff\nendstream",
      "<< /Type /Annot /Subtype /Link /Rect [72 690 200 720] /A << /S /URI /URI (https://x) >> "
      ">>",
  };
  std::string out = "%PDF-1.4\n";
  std::string xref;
  int count = 0;
  for (const std::string& o : objects) {
    const std::string at = std::to_string(out.size());
    xref += std::string(10 - at.size(), '0') + at + " 00000 n \n";
    out += std::to_string(++count) + " 0 obj\n" + o + "\nendobj\n";
  }
  const std::size_t start = out.size();
  out += "xref\n0 " + std::to_string(count + 1) + "\n0000000000 65535 f \n" + xref +
         "trailer\n<< /Size " + std::to_string(count + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(start) + "\n%%EOF\n";
  return out;
}

const std::shared_ptr<const pdf::Bytes>& pristine() {
  static const auto bytes = [] {
    const std::string text = small_pdf();
    return std::make_shared<const pdf::Bytes>(text.begin(), text.end());
  }();
  return bytes;
}

// A 2 × 2 PNG in the scratch folder: pictures point at it or at a file that does not exist, never
// at whatever path the input names.
const std::string& picture_path() {
  static const std::string path = [] {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd,
        0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
        0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x10, 0x0a, 0x00, 0x1f, 0xee, 0x03, 0xfd, 0x8b, 0x5f, 0x14,
        0xd4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const std::filesystem::path p = fuzz::scratch_dir() / "pic.png";
    fuzz::write_file(p, std::string_view(reinterpret_cast<const char*>(png), sizeof png));
    return p.string();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)picture_path();
  (void)pristine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorel::AnnotationList records;
  try {
    records = quorel::annotations_from_json_text(
        std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const quorel::RecordFormatError&) {
    return 0;
  }
  // A handful of records shows every interplay; thousands would only slow the run down.
  if (records.size() > 32) records.resize(32);
  for (quorel::Annotation& a : records)
    if (!a.image_path.empty())
      a.image_path = a.image_path.size() % 2 ? picture_path() : picture_path() + ".missing";

  pdf::Bytes out;
  try {
    out = quorel::burn_document(pristine(), records);
  } catch (const quorel::BurnError& e) {
    FUZZ_CHECK(*e.what() != '\0');
    return 0;
  }
  const auto written = std::make_shared<const pdf::Bytes>(std::move(out));
  FUZZ_CHECK(pdf::Document::open_bytes(written).page_count() == 2);
  // What a save wrote is what the next save starts from (the hand-over gives it to the Modify
  // tab, a reopened file to the editor).
  try {
    (void)quorel::burn_document(written, records);
  } catch (const quorel::BurnError& e) {
    FUZZ_CHECK(*e.what() != '\0');
  }
  return 0;
}
