/*
 * Makes damaged, oversized and sound PDFs, PNGs and JPEGs in memory, for tests that feed them to
 * readers. PDFs written as object texts go through `from_objects`, where an object's place in the
 * list is its number, so the references inside the texts depend on that order. The `with_…` and
 * `without_…` makers instead copy a finished PDF, find its cross-reference table with `xref_table`
 * and edit the copy. PNGs are put together chunk by chunk and JPEGs come from libjpeg.
 * `damaged_pdfs` pairs PDF variants with the outcome to expect, and `place` writes the bytes to
 * disk.
 */
#include "support/bad_files.h"

#include <zlib.h>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#ifdef _WIN32
// MuPDF's libjpeg: memory comes from functions given with each compressor.
typedef void* backing_store_ptr;
extern "C" {
#include <jmemcust.h>
}
#endif

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "platform/utf8_path.h"
#include "support/burn_fixtures.h"
#include "support/pdf_builder.h"

namespace badfile {

namespace {

// The string serves as a byte buffer with `find` and `replace`. Building it from an iterator range
// keeps zero bytes, which binary streams contain.
std::string text_of(const pdf::Bytes& b) {
  return std::string(b.begin(), b.end());
}

pdf::Bytes bytes_of(const std::string& s) {
  return pdf::Bytes(s.begin(), s.end());
}

// The classic cross-reference table of a file written by MuPDF: from the "xref" keyword to
// the "trailer" keyword.
std::pair<size_t, size_t> xref_table(const std::string& pdf) {
  // The leading newline keeps "startxref" from matching, since a "t" stands before its "xref".
  // Searching from the end picks the last table of the file.
  const size_t start = pdf.rfind("\nxref\n");
  // Starting at the table skips any "trailer" that occurs earlier. The fallback to 0 merely keeps
  // the call valid: a missing table throws just below.
  const size_t end = pdf.find("trailer", start == std::string::npos ? 0 : start);
  if (start == std::string::npos || end == std::string::npos)
    throw std::runtime_error("no cross-reference table in the PDF");
  // A half-open range: it begins at the "x" of "xref", past the newline, and stops before
  // "trailer", so an edit inside it leaves the trailer whole.
  return {start + 1, end};
}

// Big-endian, as PNG stores its integers: 640 (0x280) becomes 00 00 02 80.
void put_u32(pdf::Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

// Appends length, type, data and CRC. The length counts the data alone, while the CRC covers type
// and data, so `start` is taken after the length is written. `type` must have at least four
// characters.
void png_chunk(pdf::Bytes& out, const char* type, const pdf::Bytes& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, static_cast<std::uint32_t>(
                   crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Writes the signature and the header chunk. The size is announced as given and compared with
// nothing, which lets `png_header` promise more pixels than it holds.
pdf::Bytes png_start(int width, int height) {
  pdf::Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  pdf::Bytes ihdr;
  put_u32(ihdr, static_cast<std::uint32_t>(width));
  put_u32(ihdr, static_cast<std::uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  png_chunk(out, "IHDR", ihdr);
  return out;
}

pdf::Bytes deflate(const pdf::Bytes& raw) {
  // The worst-case size for this input; `compress2` then overwrites it with the size really used,
  // and the `resize` below cuts off the unused tail.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  pdf::Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("zlib failed");
  out.resize(size);
  return out;
}

}  // namespace

// The 1 is the number of the root object, so the catalog must come first in the list.
pdf::Bytes from_objects(const std::vector<std::string>& objects) {
  return burn_test::pdf_of_objects(objects, 1);
}

// The count is the one false entry: /Kids still lists a single page. The /Length of 33 is counted
// by hand and must follow any change to the content text.
pdf::Bytes claims_pages(long count) {
  return from_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count " + std::to_string(count) + " >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
      "<< /Length 33 >>\nstream\nBT /F1 12 Tf 72 720 Td (C1) Tj ET\nendstream",
  });
}

// Spaces after the last operator draw nothing, so the page looks the same whatever `bytes` is. The
// inflated content is first built whole in memory, so a test pays for `bytes` here too.
pdf::Bytes inflating_content(size_t bytes) {
  const std::string head = "BT /F1 12 Tf 72 720 Td (Secret) Tj ET\n";
  pdf::Bytes raw(head.begin(), head.end());
  raw.resize(head.size() + bytes, ' ');
  const pdf::Bytes packed = deflate(raw);
  std::string body = "<< /Length " + std::to_string(packed.size()) +
                     " /Filter /FlateDecode >>\nstream\n" +
                     std::string(packed.begin(), packed.end()) + "\nendstream";
  return from_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font "
      "<< /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
      body,
  });
}

// The data inflates to 1000 zero bytes, far short of what the header promises: a side of 40000
// calls for 40000 × 40000 × 3, or 4.8 billion bytes. The image covers 200 × 200 points from (72,
// 650), and the text at (72, 720) is drawn after it, on top.
pdf::Bytes huge_image_under_text(int side) {
  const std::string content =
      "q 200 0 0 200 72 650 cm /Im1 Do Q BT /F1 12 Tf 72 720 Td (Secret) Tj ET";
  const pdf::Bytes pixels = deflate(pdf::Bytes(1000, 0));
  return from_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font "
      "<< /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /XObject << /Im1 5 0 R "
      ">> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " +
          std::to_string(side) +
          " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
          std::to_string(pixels.size()) + " >>\nstream\n" +
          std::string(pixels.begin(), pixels.end()) + "\nendstream",
  });
}

pdf::Bytes random_bytes(size_t count, unsigned seed) {
  std::mt19937 gen(seed);
  // The distribution works on int because the standard does not allow character types here. Its
  // algorithm is left to each standard library, so the same seed may give other bytes on another
  // platform.
  std::uniform_int_distribution<int> byte(0, 255);
  pdf::Bytes out(count);
  for (unsigned char& b : out) b = static_cast<unsigned char>(byte(gen));
  return out;
}

// Half is rounded down, so an input of zero or one byte gives an empty file.
pdf::Bytes truncated(const pdf::Bytes& bytes) {
  return pdf::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
}

pdf::Bytes with_wrong_xref_offsets(const pdf::Bytes& pdf) {
  std::string s = text_of(pdf);
  // `start` and `end` stay right through the loop because each replacement has the same length as
  // the field it overwrites.
  auto [start, end] = xref_table(s);
  // Entries are "oooooooooo ggggg n" (20 bytes with the end of line).
  for (size_t at = s.find(" n", start); at < end; at = s.find(" n", at + 2)) {
    if (at < 16) continue;
    // Before " n" stand 10 digits of offset, a space and 5 digits of generation, 16 bytes in all.
    // Free entries end in " f" and are passed over.
    const size_t offset_at = at - 16;
    const long moved = std::stol(s.substr(offset_at, 10)) + 7;
    const std::string field = std::to_string(moved);
    // Padded back to 10 digits so that entries keep their 20 bytes: 0000000015 becomes 0000000022.
    s.replace(offset_at, 10, std::string(10 - field.size(), '0') + field);
  }
  return bytes_of(s);
}

// The same walk as in `with_wrong_xref_offsets`: entries in use lose their offset, free ones stay
// as they are.
pdf::Bytes with_zero_xref_offsets(const pdf::Bytes& pdf) {
  std::string s = text_of(pdf);
  auto [start, end] = xref_table(s);
  for (size_t at = s.find(" n", start); at < end; at = s.find(" n", at + 2))
    if (at >= 16) s.replace(at - 16, 10, std::string(10, '0'));
  return bytes_of(s);
}

pdf::Bytes with_entry_into_stream(const pdf::Bytes& pdf) {
  std::string s = text_of(pdf);
  auto [start, end] = xref_table(s);
  // The font: nothing needs it until a page's text is read.
  const size_t font = s.find("/BaseFont");
  // Takes the nearest object header before the first /BaseFont. The font must be an object of its
  // own: written inside a page's resources, it would lead to the page's number instead.
  const size_t header = font == std::string::npos ? font : s.rfind(" 0 obj", font);
  const size_t stream = s.find("stream\n");
  if (header == std::string::npos || stream == std::string::npos)
    throw std::runtime_error("no font object or no stream in the PDF");
  // Walks back over the object number: for "12 0 obj", `header` is the space after 12 and `digits`
  // ends on the 1.
  size_t digits = header;
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
  const long num = std::stol(s.substr(digits, header - digits));
  // Entry `num` of a table starting at object 0: "xref\n0 N\n" then 20 bytes per entry.
  const size_t first = s.find('\n', s.find('\n', start) + 1) + 1;
  // Relies on a table with a single section that starts at object 0. Object 5 then has its entry
  // 100 bytes after `first`.
  const size_t entry = first + 20 * static_cast<size_t>(num);
  if (entry + 20 > end) throw std::runtime_error("the font's entry is not in the table");
  // "stream\n" is 7 bytes long, so 9 lands two bytes into the stream's data, where no object
  // header begins.
  const std::string field = std::to_string(stream + 9);
  s.replace(entry, 10, std::string(10 - field.size(), '0') + field);
  return bytes_of(s);
}

// What precedes the table keeps its place and the trailer still names the catalog, so the objects
// can be found by scanning the file.
pdf::Bytes without_xref(const pdf::Bytes& pdf) {
  std::string s = text_of(pdf);
  auto [start, end] = xref_table(s);
  s.erase(start, end - start);
  return bytes_of(s);
}

pdf::Bytes with_garbage_xref(const pdf::Bytes& pdf) {
  std::string s = text_of(pdf);
  auto [start, end] = xref_table(s);
  // As many bytes as the table had, so the trailer and all that follows keep their positions. The
  // fixed seed repeats the same damage on each run.
  const pdf::Bytes noise = random_bytes(end - start, 7);
  s.replace(start, end - start, std::string(noise.begin(), noise.end()));
  return bytes_of(s);
}

pdf::Bytes garbage_xref_without_pages() {
  std::string s =
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"
      "2 0 obj\n<< /Producer (test) >>\nendobj\n";
  // Taken before the noise is added, so "startxref" points exactly at its first byte.
  const size_t xref = s.size();
  const pdf::Bytes noise = random_bytes(60, 11);
  s += std::string(noise.begin(), noise.end());
  s += "\ntrailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return bytes_of(s);
}

pdf::Bytes no_pages() {
  return testpdf::build_pdf({});
}

pdf::Bytes huge_page(double width, double height) {
  return testpdf::build_pdf({testpdf::text_page({"Huge"}, width, height)});
}

namespace {

// Shared by the page and the forms: each form has its own /Resources, so /F1 has to be named there
// again.
const char* const kHelvetica =
    "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
const std::string kShown = "BT /F1 12 Tf 72 720 Td (Hello Secret world) Tj ET";

// /Length counts `content` alone, not the newline before "endstream". `entries` is joined straight
// after the number and so must begin with a space.
std::string stream_of(const std::string& content, const std::string& entries = "") {
  return "<< /Length " + std::to_string(content.size()) + entries + " >>\nstream\n" + content +
         "\nendstream";
}
// The length written is that of the packed bytes, since `stream_of` measures what it is given.
std::string deflated_stream(const std::string& content) {
  const pdf::Bytes packed = deflate(bytes_of(content));
  return stream_of(text_of(packed), " /Filter /FlateDecode");
}
// A form drawing `content` with the forms `xobjects` ("/Name n 0 R ...").
std::string form_of(const std::string& content, const std::string& xobjects) {
  return stream_of(content, std::string(" /Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                                        "/Resources << ") +
                                kHelvetica + " /XObject << " + xobjects + " >> >>");
}
// Catalog (1), page tree (2), page (3) with `content` (4) and the forms `xobjects`; `more`
// follow from object 5; `catalog` adds to the catalog.
std::vector<std::string> one_page(const std::string& content, const std::string& xobjects,
                                  const std::string& catalog = "") {
  // Returns exactly four objects, so the first one a caller appends is object 5, the number its
  // "/Fm5 5 0 R" already names.
  return {"<< /Type /Catalog /Pages 2 0 R " + catalog + ">>",
          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << ") +
              kHelvetica + " /XObject << " + xobjects + " >> >> >>",
          deflated_stream(content)};
}
// Forms 5 … 5 + ring − 1, each drawing the next, the last the first.
void add_ring(std::vector<std::string>& objects, int ring) {
  for (int k = 0; k < ring; ++k) {
    // With a ring of 3, form 5 draws 6, 6 draws 7 and 7 draws 5 again; with a ring of 1, form 5
    // draws itself. `objects` must hold the four of `one_page` and no more, or the numbers no
    // longer match.
    const int next = 5 + (k + 1) % ring;
    objects.push_back(form_of("/Fm" + std::to_string(next) + " Do " + kShown,
                              "/Fm" + std::to_string(next) + " " + std::to_string(next) + " 0 R"));
  }
}

}  // namespace

pdf::Bytes form_ring(int ring) {
  std::vector<std::string> objects = one_page("q /Fm5 Do Q " + kShown, "/Fm5 5 0 R");
  add_ring(objects, ring);
  return from_objects(objects);
}

pdf::Bytes form_ring_in_field(int ring) {
  // The ring takes objects 5 to 4 + ring, so the field comes right after it: object 8 for a ring
  // of 3. It must therefore be appended after `add_ring`.
  const int field = 5 + ring;
  std::vector<std::string> objects =
      one_page(kShown, "", "/AcroForm << /Fields [" + std::to_string(field) + " 0 R] >> ");
  add_ring(objects, ring);
  objects.push_back("<< /FT /Tx /T (f) /Subtype /Widget /Rect [0 0 100 20] /AP << /N 5 0 R >> >>");
  return from_objects(objects);
}

// The page draws form 5 once, and each form but the last draws its successor `uses` times, so the
// last is drawn uses^(levels − 1) times. With 3 levels and 2 uses, 5 draws 6 twice, 6 draws 7
// twice, and "Secret" is shown 4 times.
pdf::Bytes nested_forms(int levels, int uses) {
  std::vector<std::string> objects = one_page(kShown + " q /Fm5 Do Q", "/Fm5 5 0 R");
  for (int k = 0; k + 1 < levels; ++k) {
    // Step k writes object 5 + k, which draws object 6 + k. The last of these names the closing
    // form, appended after the loop.
    const std::string next = std::to_string(6 + k);
    std::string draws;
    for (int u = 0; u < uses; ++u) draws += "/Fm" + next + " Do ";
    objects.push_back(form_of(draws, "/Fm" + next + " " + next + " 0 R"));
  }
  objects.push_back(form_of("BT /F1 1 Tf 0 0 Td (Secret) Tj ET", ""));
  return from_objects(objects);
}

// The letter "a" needs no escape inside a PDF string, so the string shown is exactly `bytes` long.
pdf::Bytes long_string(size_t bytes) {
  return from_objects(
      one_page("BT /F1 1 Tf 0 10 Td (" + std::string(bytes, 'a') + ") Tj ET " + kShown, ""));
}

// Each fill covers the whole page and takes 17 bytes of content: 200000 of them make 3.4 million
// bytes before deflating.
pdf::Bytes slow_page(int fills) {
  std::string content = "0.5 g\n";
  for (int i = 0; i < fills; ++i) content += "0 0 612 792 re f\n";
  return from_objects(one_page(content + kShown, ""));
}

// The system's reason for a missing file (Windows words it differently from version to version).
#ifdef _WIN32
constexpr const char* kNoSuchFile = "cannot open";
#else
constexpr const char* kNoSuchFile = "No such file or directory";
#endif

// `good` needs a classic cross-reference table, a font object and a stream: without them a maker
// throws and no row is returned. An empty reason means that the row names no particular message.
// "deleted" carries no bytes, so `place` writes nothing for it. 2147483647 is the largest signed
// 32-bit value and so fits `long` on Windows too.
std::vector<PdfCase> damaged_pdfs(const pdf::Bytes& good, int pages, const std::string& stem) {
  auto file = [&](const std::string& row) { return stem + "-" + row + ".pdf"; };
  return {
      {"empty file", file("empty"), pdf::Bytes{}, Outcome::refused, 0, ""},
      {"random bytes", file("random"), random_bytes(4096), Outcome::refused, 0, ""},
      {"truncated", file("truncated"), truncated(good), Outcome::refused, 0, ""},
      {"wrong xref offsets", file("offsets"), with_wrong_xref_offsets(good), Outcome::opens, pages,
       "", true},
      {"garbage xref", file("xref"), with_garbage_xref(good), Outcome::opens, pages, "", true},
      {"xref offsets all 0", file("zero"), with_zero_xref_offsets(good), Outcome::opens, pages, "",
       true},
      {"xref entry into a stream", file("into"), with_entry_into_stream(good), Outcome::opens,
       pages, "", true},
      {"no xref table", file("noxref"), without_xref(good), Outcome::opens, pages, "", true},
      {"garbage xref, no page", file("nopage"), garbage_xref_without_pages(), Outcome::refused, 0,
       "damaged"},
      {"password", file("locked"), testpdf::encrypt(good, "secret", "owner"), Outcome::refused, 0,
       "password"},
      {"no pages", file("none"), no_pages(), Outcome::empty, 0, ""},
      {"deleted", file("deleted"), std::nullopt, Outcome::refused, 0, kNoSuchFile},
      {"claims 2147483647 pages", file("claims"), claims_pages(2147483647), Outcome::refused, 0,
       "Invalid number of pages"},
  };
}

// The slash splits the name into a folder and a file, so the folder must be made before writing,
// as `place` does.
std::string odd_path(const std::string& extension) {
#ifdef _WIN32
  return "dossier [x] $HOME; %q% 'é'/fichier été [1] $a;b" + extension;  // no " in Windows names
#else
  return "dossier [x] $HOME; \"q\" 'é'/fichier été [1] $a;b" + extension;
#endif
}

pdf::Bytes png(int width, int height) {
  pdf::Bytes out = png_start(width, height);
  // The pixel data before deflating: each row is a filter byte followed by 3 bytes per pixel, so a
  // 16 × 16 picture takes 16 × 49 = 784 bytes.
  pdf::Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) raw.insert(raw.end(), {200, 40, 40});
  }
  png_chunk(out, "IDAT", deflate(raw));
  png_chunk(out, "IEND", {});
  return out;
}

pdf::Bytes png_header(int width, int height) {
  pdf::Bytes out = png_start(width, height);
  // The 16 bytes inflate without error, so a reader meets too little data rather than corrupt
  // data.
  png_chunk(out, "IDAT", deflate(pdf::Bytes(16, 0)));
  png_chunk(out, "IEND", {});
  return out;
}

pdf::Bytes damaged_png() {
  pdf::Bytes out = png_start(16, 16);
  // `png_chunk` computes the CRC over the noise itself, so the chunk passes its checksum and the
  // damage shows when the data is inflated.
  png_chunk(out, "IDAT", random_bytes(512, 3));
  png_chunk(out, "IEND", {});
  return out;
}

#ifdef _WIN32
namespace {
void* jpeg_memory(j_common_ptr, size_t size) {
  return std::malloc(size);
}
void jpeg_memory_free(j_common_ptr, void* object, size_t) {
  std::free(object);
}
}  // namespace

void* jpeg_client_memory() {
  // Static because libjpeg keeps the pointer it is given: the table must outlive this call, and
  // all compressors share it.
  static jpeg_cust_mem_data memory = [] {
    jpeg_cust_mem_data m{};
    jpeg_cust_mem_init(&m, nullptr, nullptr, nullptr, nullptr, jpeg_memory, jpeg_memory_free,
                       jpeg_memory, jpeg_memory_free, nullptr);
    return m;
  }();
  return &memory;
}
#endif

pdf::Bytes jpeg(int width, int height) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // Set before `jpeg_create_compress`, which already reports through it. The standard handler ends
  // the process on a fatal error instead of throwing, and an empty picture is such an error, so
  // width and height must be at least 1.
  cinfo.err = jpeg_std_error(&jerr);
#ifdef _WIN32
  cinfo.client_data = jpeg_client_memory();
#endif
  jpeg_create_compress(&cinfo);
  unsigned char* data = nullptr;
#ifdef _WIN32
  size_t size = 0;  // MuPDF's libjpeg 9 counts in size_t, libjpeg-turbo in unsigned long
#else
  unsigned long size = 0;
#endif
  // A null buffer of size 0 makes libjpeg allocate and grow its own. `data` and `size` hold the
  // final result once `jpeg_finish_compress` has run, and the buffer is then the caller's to free.
  jpeg_mem_dest(&cinfo, &data, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that must be set first.
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red grows to the right and green downwards. The division is by the width, so 255 is never
      // reached: at width 16 the last column has 15 × 255 / 16 = 239.
      row[x * 3] = static_cast<unsigned char>(x * 255 / width);
      row[x * 3 + 1] = static_cast<unsigned char>(y * 255 / height);
      row[x * 3 + 2] = 90;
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

pdf::Bytes jpeg_announcing(int width, int height) {
  pdf::Bytes out = jpeg(16, 16);
  // Starts after the two-byte start marker; the bound keeps the last byte written, i + 8, inside
  // the file.
  for (size_t i = 2; i + 8 < out.size(); ++i) {
    // 0xff 0xc0 opens a baseline frame header, the kind libjpeg writes by default. Sizes are
    // stored in two bytes, high byte first: 40000 becomes 9C 40, and anything above 65535 loses
    // its upper bits. The coded picture remains 16 × 16.
    if (out[i] == 0xff && out[i + 1] == 0xc0) {
      // Marker, length (2), precision (1), height (2), width (2).
      out[i + 5] = static_cast<unsigned char>(height >> 8);
      out[i + 6] = static_cast<unsigned char>(height);
      out[i + 7] = static_cast<unsigned char>(width >> 8);
      out[i + 8] = static_cast<unsigned char>(width);
      return out;
    }
  }
  throw std::runtime_error("no frame header in the JPEG");
}

pdf::Bytes damaged_jpeg() {
  // The start marker is followed by that of an application segment, so a reader takes the first
  // two bytes of noise as the segment's length.
  pdf::Bytes out{0xff, 0xd8, 0xff, 0xe0};
  const pdf::Bytes noise = random_bytes(512, 5);
  out.insert(out.end(), noise.begin(), noise.end());
  return out;
}

std::filesystem::path place(const std::filesystem::path& dir, const std::string& file,
                            const std::optional<pdf::Bytes>& bytes) {
  const std::filesystem::path path = dir / platform::path_from_utf8(file);
  std::filesystem::create_directories(path.parent_path());
  // Without bytes the folders are still made and the path returned. A file already at that path is
  // left there, so a "deleted" row needs a fresh folder.
  if (bytes) testpdf::write_file(path, *bytes);
  return path;
}

}  // namespace badfile
