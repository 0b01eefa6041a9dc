/*
 * Builds small PDFs as plain text, reads PDFs back, and makes annotation records for burn tests.
 * The path in is one chain: page and document descriptions become numbered object strings, and
 * pdf_of_objects joins these into a file with byte-exact offsets. The path back has three
 * branches: characters extracted in-process, object text dumped for searching, and a raster for
 * checking pixels. The last two run external tools on files in a per-process temporary folder,
 * while Windows builds do the same work in-process through MuPDF. Page numbers count from 0
 * throughout.
 */
#include "support/burn_fixtures.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

#ifdef _WIN32
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "pdf/context.h"
#include "pdf/document.h"
#include "pdf/render.h"
#endif

#include "support/tools.h"

namespace burn_test {

namespace fs = std::filesystem;

pdf::Bytes make_pdf(const std::vector<FixturePage>& pages, const std::string& form_content) {
  FixtureDoc doc;
  doc.pages = pages;
  doc.form_content = form_content;
  return make_pdf(doc);
}

// Object numbers follow the order of the add calls: 1 to 6 are the catalog, page tree, two fonts,
// image and form; then come each page's contents, annotations and page object. Two plain pages
// therefore have their page objects at 8 and 10, and the first extra object is 11. Adding another
// shared object shifts every later number, which is harmless as long as references go through ref.
pdf::Bytes make_pdf(const FixtureDoc& doc) {
  const std::vector<FixturePage>& pages = doc.pages;
  const std::string& form_content = doc.form_content;
  std::vector<std::string> objs;  // object i + 1
  auto add = [&](const std::string& body) {
    objs.push_back(body);
    return static_cast<int>(objs.size());
  };
  auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
  // The catalog and page tree get their numbers now and their text after the page loop, because
  // pages need the tree as /Parent while the tree needs the finished list of kids.
  int catalog = add("");
  int tree = add("");
  int times =
      add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
  int helv =
      add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  int image =
      add(stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                 "/BitsPerComponent 8",
                 std::string(64, char(200))));
  // The form has its own resources holding just /F1, so form content that names another font will
  // not find it there.
  int form =
      add(stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 " +
                     ref(times) + " >> >>",
                 form_content));
  std::string kids;
  for (const auto& p : pages) {
    int contents = add(stream("", p.content));
    std::string annots;
    for (const auto& a : p.annots) annots += ref(add(a)) + " ";
    std::string page = "<< /Type /Page /Parent " + ref(tree) + " /MediaBox [" + p.media_box + "]";
    if (!p.crop_box.empty()) page += " /CropBox [" + p.crop_box + "]";
    if (p.rotate) page += " /Rotate " + std::to_string(p.rotate);
    // Extra fonts go inside the /Font dictionary, while extra resources go beside /Font and
    // /XObject. A caller adding a second /Font or /XObject through the resources would create a
    // duplicate key.
    page += " /Resources << /Font << /F1 " + ref(times) + " /F2 " + ref(helv) + p.fonts +
            " >> /XObject << /Im1 " + ref(image) + " /Fm1 " + ref(form) + " >> " + p.resources +
            " >>";
    page += " /Contents " + ref(contents);
    if (!annots.empty()) page += " /Annots [" + annots + "]";
    page += p.entries;
    kids += ref(add(page + " >>")) + " ";
  }
  objs[catalog - 1] = "<< /Type /Catalog /Pages " + ref(tree) + " " + doc.catalog + " >>";
  objs[tree - 1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
  // Extra objects, then every "@{k}" (extra object k) and "@p{k}" (page k) made a reference.
  const int first_extra = static_cast<int>(objs.size()) + 1;
  for (const std::string& o : doc.objects) add(o);
  int info = doc.info.empty() ? 0 : add(doc.info);
  std::vector<int> page_refs;
  // Recovers the page object numbers from the kids text, since annotations and contents make them
  // irregular. For "8 0 R 10 0 R " the first match has no space before its number, so parsing
  // starts at 0 and gives 8; the second starts after the preceding space and gives 10.
  for (size_t at = 0; (at = kids.find(" 0 R", at)) != std::string::npos; at += 4) {
    size_t from = kids.rfind(' ', at - 1);
    page_refs.push_back(std::stoi(kids.substr(from == std::string::npos ? 0 : from + 1)));
  }
  // Runs once every object exists, so a placeholder may point forward, and the catalog, page and
  // information dictionaries may use them too. Stream lengths were counted earlier, so
  // placeholders belong in dictionaries and not in stream data.
  for (std::string& o : objs)
    for (size_t at = 0; (at = o.find('@', at)) != std::string::npos;) {
      bool page = o.compare(at, 3, "@p{") == 0;
      // A lone '@', as in an e-mail address, is stepped over and stays as written.
      if (!page && o.compare(at, 2, "@{") != 0) {
        ++at;
        continue;
      }
      size_t open = at + (page ? 3 : 2), close = o.find('}', open);
      int k = std::stoi(o.substr(open, close - open));
      // The position is not advanced after replacing: the inserted reference holds no '@', so the
      // search moves on by itself. With two plain pages "@{0}" becomes "11 0 R" and "@p{1}"
      // becomes "10 0 R". A page index out of range throws.
      o.replace(at, close + 1 - at, ref(page ? page_refs.at(k) : first_extra + k));
    }

  return pdf_of_objects(objs, catalog, info);
}

// The length covers the data alone, not the line breaks that set it off from the keywords: "BT ET"
// gives /Length 5.
std::string stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

pdf::Bytes pdf_of_objects(const std::vector<std::string>& objects, int root, int info) {
  auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The offset must be taken before the object is appended, as the table points at the first
    // digit of its number. The header is 15 bytes long, so object 1 starts at 15.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = out.size();
  // Entry 0 is the head of the free list, which is why the count here and /Size in the trailer are
  // one more than the number of objects.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    // The format requires table entries of exactly 20 bytes, including the space before the line
    // break; readers compute an entry's position from that size.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " + ref(root) +
         (info ? " /Info " + ref(info) : "") + " >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  return pdf::Bytes(out.begin(), out.end());
}

// Each line is placed by its own text object, so positions do not accumulate. The text goes in
// unescaped: parentheses and backslashes must already be escaped by the caller.
std::string times_lines(const std::vector<std::string>& lines, double first_baseline,
                        double leading) {
  std::string s;
  double y = first_baseline;
  for (const auto& l : lines) {
    s += "BT /F1 12 Tf 72 " + std::to_string(y) + " Td (" + l + ") Tj ET\n";
    y -= leading;
  }
  return s;
}

std::vector<pdf::PageChar> chars_of(const pdf::Bytes& bytes, int page) {
  auto doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(bytes));
  return pdf::page_chars(doc, page);
}

// Encodes one code point, choosing the length by its range: U+00E9 becomes the two bytes C3 A9.
static std::string utf8(int c) {
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
  return s;
}

std::string page_text(const pdf::Bytes& bytes, int page) {
  std::string s;
  double last_y = NAN;
  for (const auto& ch : chars_of(bytes, page)) {
    // Compares neighbouring characters, not the start of the line, so a shift of up to 2 points
    // stays on the same line. The NaN start value keeps a break from appearing before the first
    // character.
    if (!std::isnan(last_y) && std::fabs(ch.origin.y - last_y) > 2) s += "\n";
    last_y = ch.origin.y;
    s += utf8(ch.c);
  }
  return s;
}

// Searches the UTF-8 text, then maps matched bytes back to characters and joins their boxes. If
// the page starts with "é", byte 2 belongs to character 1. No line breaks are inserted here, so
// the end of one line can match together with the start of the next.
pdf::Rect word_box(const pdf::Bytes& bytes, int page, const std::string& word) {
  auto chars = chars_of(bytes, page);
  std::string text;
  std::vector<size_t> owner;  // char index of each byte of text
  for (size_t i = 0; i < chars.size(); ++i) {
    std::string u = utf8(chars[i].c);
    text += u;
    owner.insert(owner.end(), u.size(), i);
  }
  size_t at = text.find(word);
  if (at == std::string::npos) throw std::runtime_error("no word " + word);
  pdf::Rect r = chars[owner[at]].box;
  for (size_t b = at; b < at + word.size(); ++b) {
    const auto& c = chars[owner[b]].box;
    r = {std::min(r.x0, c.x0), std::min(r.y0, c.y0), std::max(r.x1, c.x1), std::max(r.y1, c.y1)};
  }
  return r;
}

// Turns the corner coordinates into origin and size. The id is fixed, as in the other record
// makers, so a test that needs distinct ids must set them itself.
quorel::Annotation censure_record(int page, const pdf::Rect& r) {
  quorel::Annotation a;
  a.id = "censure";
  a.type = "shape";
  a.shape = "rectangle";
  a.page = page;
  a.x = r.x0;
  a.y = r.y0;
  a.width = r.x1 - r.x0;
  a.height = r.y1 - r.y0;
  a.color = "#000000";
  a.filled = true;
  a.is_redaction = true;
  return a;
}

quorel::Annotation text_record(int page, double x, double y, const std::string& text, double size,
                               const std::string& font, const std::string& color) {
  quorel::Annotation a;
  a.id = "text";
  a.type = "text";
  a.page = page;
  a.x = x;
  a.y = y;
  a.text = text;
  a.fontsize = size;
  a.font = font;
  a.color = color;
  return a;
}

quorel::Annotation shape_record(int page, const std::string& shape, double x, double y, double w,
                                double h, double rotation, bool filled, double thickness,
                                const std::string& color) {
  quorel::Annotation a;
  a.id = "shape";
  a.type = "shape";
  a.shape = shape;
  a.page = page;
  a.x = x;
  a.y = y;
  a.width = w;
  a.height = h;
  a.rotation = rotation;
  a.filled = filled;
  a.thickness = thickness;
  a.color = color;
  return a;
}

quorel::Annotation image_record(int page, const std::string& path, double x, double y, double w,
                                double h) {
  quorel::Annotation a;
  a.id = "image";
  a.type = "image";
  a.page = page;
  a.x = x;
  a.y = y;
  a.image_path = path;
  a.width = w;
  a.height = h;
  return a;
}

// Writing the same name again replaces the earlier file, so a returned path holds its content only
// until that name is reused.
fs::path write_temp(const pdf::Bytes& bytes, const std::string& name) {
  // One folder per test process, removed when the process ends.
  struct TempDir {
    fs::path path = fs::temp_directory_path() / ("quorel_burn_" + std::to_string(getpid()));
    ~TempDir() {
      // The error code overload keeps a failed removal from throwing out of a destructor at
      // process exit.
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  static TempDir temp;
  const fs::path& dir = temp.path;
  fs::create_directories(dir);
  fs::path p = dir / name;
  // The stream is a temporary, closed at the end of this statement, so the file is flushed before
  // a tool gets its path.
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return p;
}

#ifdef _WIN32
// qpdf is a Linux program: on Windows MuPDF writes every object out the way qpdf --qdf does,
// its dictionary then its stream decoded, so that the tests search the same text.
std::string decoded_streams(const pdf::Bytes& bytes) {
  const pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(bytes));
  fz_context* c = pdf::ctx();
  pdf_document* d = doc.raw();
  fz_buffer* text = nullptr;
  fz_output* out = nullptr;
  fz_buffer* data = nullptr;
  // MuPDF reports errors by a long jump; without fz_var, values assigned inside the try block
  // could be lost by the time the cleanup reads them.
  fz_var(text);
  fz_var(out);
  fz_var(data);
  bool failed = false;
  fz_try(c) {
    text = fz_new_buffer(c, bytes.size() * 2 + 1024);
    out = fz_new_output_with_buffer(c, text);
    const int count = pdf_xref_len(c, d);
    // Object 0 heads the free list and has no content, so the walk starts at 1.
    for (int num = 1; num < count; ++num) {
      pdf_obj* obj = pdf_load_object(c, d, num);
      fz_write_printf(c, out, "%d 0 obj\n", num);
      pdf_print_obj(c, out, obj, 0, 0);
      pdf_drop_obj(c, obj);
      if (pdf_obj_num_is_stream(c, d, num)) {
        data = pdf_load_stream_number(c, d, num);
        fz_write_string(c, out, "\nstream\n");
        fz_write_buffer(c, out, data);
        fz_write_string(c, out, "\nendstream");
        fz_drop_buffer(c, data);
        // Cleared after the drop, so that the cleanup block does not release the same buffer twice
        // if a later call fails.
        data = nullptr;
      }
      fz_write_string(c, out, "\nendobj\n");
    }
    // Closing flushes pending output into the buffer, so it has to come before the buffer is read.
    fz_close_output(c, out);
  }
  fz_always(c) {
    fz_drop_buffer(c, data);
    fz_drop_output(c, out);
  }
  fz_catch(c) {
    failed = true;
  }
  // The string is built outside the try block, since a long jump would skip C++ destructors; the
  // buffer is dropped only after its bytes are copied.
  std::string result;
  if (!failed) {
    unsigned char* p = nullptr;
    const size_t n = fz_buffer_storage(c, text, &p);
    result.assign(reinterpret_cast<const char*>(p), n);
  }
  fz_drop_buffer(c, text);
  if (failed) throw std::runtime_error("MuPDF could not write the objects out");
  return result;
}
#else
std::string decoded_streams(const pdf::Bytes& bytes) {
  auto in = write_temp(bytes, "decode_in.pdf");
  auto out = in.parent_path() / "decode_out.pdf";
  // Exit 3: warnings only, the file is written.
  testsupport::tool_output({"qpdf", "--qdf", "--object-streams=disable", in.string(), out.string()},
                           {0, 3});
  std::ifstream f(out, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
#endif

#ifdef _WIN32
// What `mutool clean` writes with no option, written in-process: Wine's command shell cannot
// start the mutool.exe the build leaves at a Linux path.
std::string plain_objects(const pdf::Bytes& bytes) {
  const pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(bytes));
  fz_context* c = pdf::ctx();
  fz_buffer* text = nullptr;
  fz_output* out = nullptr;
  fz_var(text);
  fz_var(out);
  bool failed = false;
  fz_try(c) {
    text = fz_new_buffer(c, bytes.size() + 1024);
    out = fz_new_output_with_buffer(c, text);
    pdf_write_options opts = pdf_default_write_options;
    pdf_write_document(c, doc.raw(), out, &opts);
    fz_close_output(c, out);
  }
  fz_always(c) {
    fz_drop_output(c, out);
  }
  fz_catch(c) {
    failed = true;
  }
  std::string result;
  if (!failed) {
    unsigned char* p = nullptr;
    const size_t n = fz_buffer_storage(c, text, &p);
    result.assign(reinterpret_cast<const char*>(p), n);
  }
  fz_drop_buffer(c, text);
  if (failed || result.empty()) throw std::runtime_error("MuPDF could not write the file out");
  return result;
}
#else
std::string plain_objects(const pdf::Bytes& bytes) {
  auto in = write_temp(bytes, "plain_in.pdf");
  auto out = in.parent_path() / "plain_out.pdf";
  testsupport::tool_output({QUOREL_MUTOOL_PATH, "clean", in.string(), out.string()});
  std::ifstream f(out, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (text.empty()) throw std::runtime_error("mutool clean wrote nothing for " + in.string());
  // Removed so that a later call cannot pick up this result as its own output.
  fs::remove(out);
  return text;
}
#endif

// Hex digits are matched in one case throughout and without gaps: "Jo" is found as 4A6F or 4a6f,
// but not as 4A 6F. An empty text is always found.
bool contains_encoded(const std::string& haystack, const std::string& text) {
  if (haystack.find(text) != std::string::npos) return true;
  static const char* upper = "0123456789ABCDEF";
  static const char* lower = "0123456789abcdef";
  std::string hu, hl;
  // Unsigned, because a byte from 0x80 up would otherwise give a negative table index.
  for (unsigned char c : text) {
    hu += upper[c >> 4];
    hu += upper[c & 15];
    hl += lower[c >> 4];
    hl += lower[c & 15];
  }
  return haystack.find(hu) != std::string::npos || haystack.find(hl) != std::string::npos;
}

// Rows are stored one after another without padding: at width 612, pixel (10, 2) starts at (2 ×
// 612 + 10) × 3 = 3702. Reading past the end throws, but an x beyond the width lands in a
// following row.
std::array<int, 3> Rendering::at(int x, int y) const {
  size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return {rgb.at(i), rgb.at(i + 1), rgb.at(i + 2)};
}

#ifdef _WIN32
// poppler is a Linux program: on Windows the project's own MuPDF renderer draws the crop box.
Rendering render(const pdf::Bytes& bytes, int page) {
  Rendering r;
  const pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(bytes));
  const pdf::Pixmap pix = pdf::render_page(doc, page, 1.0);
  r.width = pix.width();
  r.height = pix.height();
  for (int y = 0; y < pix.height(); ++y) {
    // Copied row by row because the stride may exceed the bytes of the pixels, and the result must
    // have no padding.
    const unsigned char* row = pix.samples() + static_cast<size_t>(y) * pix.stride();
    r.rgb.insert(r.rgb.end(), row, row + static_cast<size_t>(pix.width()) * 3);
  }
  return r;
}
#else
Rendering render(const pdf::Bytes& bytes, int page) {
  Rendering r;
  auto in = write_temp(bytes, "render.pdf");
  std::string n = std::to_string(page + 1);
  std::string ppm =
      testsupport::tool_output({"pdftoppm", "-cropbox", "-r", "72", "-f", n, "-l", n, in.string()});
  // P6 header: "P6\n<w> <h>\n255\n"
  int w = 0, h = 0, maxval = 0, consumed = 0;
  // %n records how many characters were read and does not add to the returned count, hence 3.
  // Parsing ends with the header, so zero bytes among the pixels do no harm.
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &consumed) != 3)
    throw std::runtime_error("pdftoppm gave no picture of page " + n);
  // Exactly one whitespace byte separates the header from the pixels. For "P6\n612 792\n255\n" the
  // count is 14 and the pixels start at 15.
  size_t start = static_cast<size_t>(consumed) + 1;
  if (ppm.size() < start + static_cast<size_t>(w) * h * 3)
    throw std::runtime_error("pdftoppm gave a short picture of page " + n);
  r.width = w;
  r.height = h;
  r.rgb.assign(ppm.begin() + static_cast<long>(start),
               ppm.begin() + static_cast<long>(start) + w * h * 3);
  return r;
}
#endif

}  // namespace burn_test
