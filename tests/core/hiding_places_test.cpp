// One small PDF per place a censored word can hide, each censored by the editor's save (boxes
// over every occurrence the user sees) and by `quorel-cli censor`, and every output scanned for
// the word: every decoded object, the text of every page, the rendering under every box.
#include "pdf/hiding_places.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/annotation_json.h"
#include "pdf/ops/burn.h"
#include "pdf/ops/copy_pages.h"
#include "pdf/ops/page_words.h"
#include "pdf/render.h"
#include "support/burn_fixtures.h"
#include "support/pdf_builder.h"
#include "support/tools.h"

using namespace burn_test;

namespace {

const std::string WORD = "Zebrafish";
// The page's visible line; the word's box is about (72, 82)–(119, 95) in page points.
const std::string LINE = times_lines({"Zebrafish swims here"}, 700, 14);

std::string utf16_hex(const std::string& ascii) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : ascii) s += std::string("00") + hex[c >> 4] + hex[c & 15];
  return s;
}

// The appearance streams of `annot` (normal, rollover, down, each state).
void appearance_streams(fz_context* c, pdf_obj* ap, std::vector<pdf_obj*>& out, int depth = 0) {
  if (pdf_is_stream(c, ap)) {
    out.push_back(ap);
    return;
  }
  if (!pdf_is_dict(c, ap) || depth > 2) return;
  for (int i = 0; i < pdf_dict_len(c, ap); ++i)
    appearance_streams(c, pdf_dict_get_val(c, ap, i), out, depth + 1);
}

// The pages' text with each annotation shown, in turn, in each of its appearances, hidden ones
// and those not in use (a field's down look) too: what the file could still show.
std::vector<std::string> appearance_texts(const pdf::Bytes& out) {
  pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(out));
  fz_context* c = pdf::ctx();
  std::vector<std::string> texts;
  for (int p = 0; p < doc.page_count(); ++p) {
    pdf_obj* annots = pdf_dict_get(c, pdf_lookup_page_obj(c, doc.raw(), p), PDF_NAME(Annots));
    std::vector<std::vector<pdf_obj*>> looks;
    for (int i = 0; i < pdf_array_len(c, annots); ++i) {
      looks.emplace_back();
      appearance_streams(c, pdf_dict_get(c, pdf_array_get(c, annots, i), PDF_NAME(AP)),
                         looks.back());
      for (pdf_obj* s : looks.back()) pdf_keep_obj(c, s);
    }
    for (size_t k = 0;; ++k) {
      bool any = false;
      for (size_t i = 0; i < looks.size(); ++i) {
        if (k >= looks[i].size()) continue;
        pdf_obj* a = pdf_array_get(c, annots, static_cast<int>(i));
        pdf_dict_del(c, a, PDF_NAME(AS));
        pdf_dict_put_int(c, a, PDF_NAME(F), PDF_ANNOT_IS_PRINT);
        pdf_obj* ap = pdf_dict_put_dict(c, a, PDF_NAME(AP), 1);
        pdf_dict_put(c, ap, PDF_NAME(N), looks[i][k]);
        any = true;
      }
      if (!any) break;
      std::string text;
      for (const pdf::PageChar& ch : pdf::page_chars(doc, p))
        if (ch.c < 0x80) text += static_cast<char>(ch.c);
      texts.push_back(text);
    }
    for (auto& l : looks)
      for (pdf_obj* s : l) pdf_drop_obj(c, s);
  }
  return texts;
}

// The places of `out` where `word` is still found; empty when it is gone.
// `mark`, when given, is a number written only in line art under the word.
std::vector<std::string> found_in(const pdf::Bytes& out, const std::string& word,
                                  const std::vector<quorel::Annotation>& boxes,
                                  const std::string& mark = "") {
  std::vector<std::string> places;
  const std::string objects = decoded_streams(out);
  std::string utf16;
  for (char c : word) utf16 += std::string(1, '\0') + c;
  if (contains_encoded(objects, word) || contains_encoded(objects, utf16) ||
      objects.find(utf16_hex(word)) != std::string::npos)
    places.push_back("objects");
  if (!mark.empty() && objects.find(mark) != std::string::npos) places.push_back("line art");
  pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(out));
  for (int p = 0; p < doc.page_count(); ++p) {
    std::string text;
    for (const pdf::PageChar& ch : pdf::page_chars(doc, p))
      if (ch.c < 0x80) text += static_cast<char>(ch.c);
    if (text.find(word) != std::string::npos) places.push_back("text p" + std::to_string(p + 1));
  }
  for (const std::string& text : appearance_texts(out))
    if (text.find(word) != std::string::npos) places.push_back("an annotation's appearance");
  for (const quorel::Annotation& b : boxes) {
    pdf::Pixmap pix = pdf::render_page(doc, b.page, 1);
    int lit = 0;
    for (int y = static_cast<int>(b.y) + 2; y < b.y + *b.height - 2 && y < pix.height(); ++y)
      for (int x = static_cast<int>(b.x) + 2; x < b.x + *b.width - 2 && x < pix.width(); ++x) {
        const unsigned char* px = pix.samples() + y * pix.stride() + x * 3;
        if (px[0] > 60 || px[1] > 60 || px[2] > 60) ++lit;
      }
    if (lit > 0) places.push_back("painted over the box p" + std::to_string(b.page + 1));
  }
  return places;
}

// A box over every occurrence of `word` that the page shows, as a user would draw them.
quorel::AnnotationList boxes_over(const pdf::Bytes& pdf, const std::string& word) {
  pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(pdf));
  quorel::AnnotationList boxes;
  for (int p = 0; p < doc.page_count(); ++p)
    for (const quorel::Word& w : quorel::get_page_words(doc, p))
      if (w.text.find(word) != std::string::npos)
        boxes.push_back(censure_record(p, {w.x0 - 0.5, w.y0 - 0.5, w.x1 + 0.5, w.y1 + 0.5}));
  return boxes;
}

int run_cli(const std::vector<std::string>& args, std::string* err) {
  std::vector<std::string> argv{QUOREL_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  testsupport::ProcessResult r = testsupport::run_process(argv);
  *err = std::move(r.err);
  return r.status;
}

// `pdf` with an incremental update that gives object `num` the body `body`.
pdf::Bytes with_update(const pdf::Bytes& pdf, int num, const std::string& body) {
  std::string s(pdf.begin(), pdf.end());
  const size_t prev = std::stoul(s.substr(s.rfind("startxref") + 10));
  const size_t size_at = s.rfind("/Size ") + 6;
  const int size = std::stoi(s.substr(size_at));
  const size_t at = s.size();
  s += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  const size_t xref = s.size();
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
  s += "xref\n" + std::to_string(num) + " 1\n" + entry + "trailer\n<< /Size " +
       std::to_string(size) + " /Root 1 0 R /Prev " + std::to_string(prev) + " >>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  return pdf::Bytes(s.begin(), s.end());
}

// An appearance stream showing `text` in Helvetica.
std::string shows(const std::string& text) {
  return stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 150 20] /Resources << /Font << /Helv "
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
      "BT /Helv 12 Tf 2 5 Td (" + text + ") Tj ET");
}

// Appearance streams that show the word without spelling it in plain bytes: as a hex string, as a
// TJ array of kerned pieces, in a CID font read through its ToUnicode map (object @{2}).
const std::vector<std::pair<std::string, std::string>> SPELLINGS = [] {
  std::string cids, map, hex;
  for (char c : WORD) hex += utf16_hex(std::string(1, c)).substr(2);
  for (size_t k = 0; k < WORD.size(); ++k) {
    const std::string code = utf16_hex(std::string(1, char(k + 1))).substr(2);
    cids += "00" + code;
    map += "<00" + code + "> <" + utf16_hex(WORD.substr(k, 1)) + ">\n";
  }
  const std::string helv = "/Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  const std::string cid =
      "/CID << /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /Identity-H "
      "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Helvetica "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
      "/FontDescriptor << /Type /FontDescriptor /FontName /Helvetica /Flags 32 /FontBBox [0 -200 "
      "1000 900] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >> >>] "
      "/ToUnicode @{2} >>";
  auto form = [](const std::string& font, const std::string& text) {
    return stream("/Type /XObject /Subtype /Form /BBox [0 0 150 20] /Resources << /Font << " +
                      font + " >> >>",
                  "BT " + font.substr(0, font.find(' ')) + " 12 Tf 2 5 Td " + text + " ET");
  };
  return std::vector<std::pair<std::string, std::string>>{
      {"a hex string", form(helv, "<" + hex + "> Tj")},
      {"a split TJ array", form(helv, "[(Zeb) -20 (ra) 15 (fish)] TJ")},
      {"a CID font", form(cid, "<" + cids + "> Tj")},
      {"a form it draws",
       stream("/Type /XObject /Subtype /Form /BBox [0 0 150 20] /Resources << /XObject << "
              "/Inner @{4} >> >>",
              "q 1 0 0 1 0 2 cm /Inner Do Q")},
      {"", stream("",
                  "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                  "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
                      std::to_string(WORD.size()) + " beginbfchar\n" + map +
                      "endbfchar\nendcmap CMapName currentdict /CMap "
                      "defineresource pop end end")}};
}();

// An appearance stream filling its box with red.
std::string red_box() {
  return stream("/Type /XObject /Subtype /Form /BBox [0 0 60 20]", "1 0 0 rg 0 0 60 20 re f");
}

const std::string OVER_WORD = "/Rect [70 690 122 712]";

struct Place {
  std::string name;
  std::function<FixtureDoc()> make;
  bool editor = true;  // false: the page does not show the word where a user could box it
  std::string word = WORD;
  std::string mark{};
};

// One page showing `content`.
FixtureDoc one_page(std::string content = LINE) {
  FixtureDoc d;
  d.pages.push_back(FixturePage{});
  d.pages[0].content = std::move(content);
  return d;
}

// A free-text annotation whose rollover look (under the pointer) and a form field whose down look
// (while pressed) show the word in each of SPELLINGS: the page does not show them, no box covers
// them, only the document-level scrub reaches them. Each row also holds a form showing the word
// (object @{4}), drawn by the look that draws a form.
std::vector<Place> appearance_places() {
  std::vector<Place> out;
  const std::string cmap = SPELLINGS.back().second;
  for (size_t i = 0; i + 1 < SPELLINGS.size(); ++i) {
    const auto& [how, ap] = SPELLINGS[i];
    out.push_back({"free text whose rollover look shows the word in " + how, [=] {
                     FixtureDoc d = one_page();
                     d.objects = {
                         "<< /Type /Annot /Subtype /FreeText /Rect [300 400 450 420] "
                         "/AP << /N @{3} /R @{1} >> >>",
                         ap, cmap, red_box(), shows(WORD)};
                     d.pages[0].entries = " /Annots [@{0}]";
                     return d;
                   }});
    out.push_back({"form field whose down look shows the word in " + how, [=] {
                     FixtureDoc d = one_page();
                     d.objects = {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (shown) /V (" +
                                      WORD +
                                      ") /Rect [300 300 450 320] /P @p{0} /AP << /N @{3} /D @{1} "
                                      ">> >>",
                                  ap, cmap, red_box(), shows(WORD)};
                     d.catalog = "/AcroForm << /Fields [@{0}] >>";
                     d.pages[0].entries = " /Annots [@{0}]";
                     return d;
                   }});
  }
  return out;
}

std::vector<Place> places() {
  // The word at `y` in a layer the document hides.
  auto hidden_word_at = [=](int y) {
    FixtureDoc d = one_page(LINE + "\n/OC /oc1 BDC BT /F1 12 Tf 72 " + std::to_string(y) + " Td (" +
                            WORD + ") Tj ET EMC");
    d.objects = {"<< /Type /OCG /Name (Layer) >>"};
    d.catalog = "/OCProperties << /OCGs [@{0}] /D << /OFF [@{0}] /Order [@{0}] >> >>";
    d.pages[0].resources = "/Properties << /oc1 @{0} >>";
    return d;
  };
  return {
      {"page text", [=] { return one_page(); }},
      {"hidden layer under the word", [=] { return hidden_word_at(700); }},
      {"hidden layer elsewhere", [=] { return hidden_word_at(400); }},
      {"highlight with a comment and a popup",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {"<< /Type /Annot /Subtype /Highlight " + OVER_WORD +
                          " /QuadPoints [72 708 120 708 72 692 120 692] /C [1 1 0] /Contents (" +
                          WORD + " is the code) /Popup @{1} >>",
                      "<< /Type /Annot /Subtype /Popup /Rect [300 600 450 700] /Parent @{0} >>",
                      "<< /Type /Annot /Subtype /Text /Rect [400 400 420 420] /IRT @{0} "
                      "/Contents (Re: " +
                          WORD + ") >>"};
         d.pages[0].entries = " /Annots [@{0} @{1} @{2}]";
         return d;
       }},
      {"ink stroke over the box",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {"<< /Type /Annot /Subtype /Ink " + OVER_WORD +
                          " /InkList [[72 700 120 704]] /AP << /N @{1} >> >>",
                      red_box()};
         d.pages[0].entries = " /Annots [@{0}]";
         return d;
       }},
      {"square over the box",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {"<< /Type /Annot /Subtype /Square " + OVER_WORD + " /AP << /N @{1} >> >>",
                      red_box()};
         d.pages[0].entries = " /Annots [@{0}]";
         return d;
       }},
      {"free text showing the word",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {"<< /Type /Annot /Subtype /FreeText /Rect [300 400 450 420] /Contents (" +
                          WORD + ") /DA (/Helv 12 Tf 0 g) /AP << /N @{1} >> >>",
                      shows(WORD)};
         d.pages[0].entries = " /Annots [@{0}]";
         return d;
       }},
      {"stamp showing the word",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {
             "<< /Type /Annot /Subtype /Stamp /Rect [300 300 450 320] /AP << /N @{1} >> >>",
             shows(WORD)};
         d.pages[0].entries = " /Annots [@{0}]";
         return d;
       }},
      {"line art under the word",
       [=] { return one_page(LINE + "\n0 0 1 rg 80 702.25 m 110.75 702.25 l 95.5 706.75 l h f"); },
       true, WORD, "110.75"},
      {"structure tree",
       [=] {
         FixtureDoc d = one_page("/P << /MCID 0 >> BDC\n" + LINE + "\nEMC");
         d.objects = {"<< /Type /StructTreeRoot /K [@{1}] /ParentTree << /Nums [0 [@{1}]] >> >>",
                      "<< /Type /StructElem /S /P /P @{0} /Pg @p{0} /K 0 /ActualText (" + WORD +
                          ") /Alt (a " + WORD + ") /E (" + WORD + ") >>"};
         d.catalog = "/StructTreeRoot @{0} /MarkInfo << /Marked true >>";
         d.pages[0].entries = " /StructParents 0";
         return d;
       }},
      {"font whose text map spells the word",
       [=] {
         // The codes A to I are shown; the font's map reads them as the word.
         std::string map;
         for (size_t k = 0; k < WORD.size(); ++k)
           map += "<" + utf16_hex(std::string(1, char('A' + k))).substr(2) + "> <" +
                  utf16_hex(WORD.substr(k, 1)) + ">\n";
         FixtureDoc d = one_page("BT /F3 12 Tf 72 700 Td (ABCDEFGHI) Tj ET\n" +
                                 times_lines({"kept text"}, 600, 14));
         d.objects = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode @{1} >>",
                      stream("",
                             "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "1 begincodespacerange <00> <FF> endcodespacerange\n" +
                                 std::to_string(WORD.size()) + " beginbfchar\n" + map +
                                 "endbfchar\nendcmap CMapName currentdict /CMap "
                                 "defineresource pop end end")};
         d.pages[0].fonts = " /F3 @{0}";
         return d;
       }},
      {"outline",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {"<< /Type /Outlines /First @{1} /Last @{1} /Count 1 >>",
                      "<< /Title (" + WORD + " notes) /Parent @{0} /Dest [@p{0} /Fit] >>"};
         d.catalog = "/Outlines @{0}";
         return d;
       }},
      {"document information",
       [=] {
         FixtureDoc d = one_page();
         d.info = "<< /Title (" + WORD + ") /Subject (About " + WORD + ".) /Keywords <FEFF" +
                  utf16_hex(WORD) + "> >>";
         return d;
       }},
      {"XMP metadata",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {stream("/Type /Metadata /Subtype /XML",
                             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                             "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                             "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                             "<dc:title>" +
                                 WORD + "</dc:title></rdf:Description></rdf:RDF></x:xmpmeta>")};
         d.catalog = "/Metadata @{0}";
         return d;
       }},
      {"form field",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (shown) /V (" + WORD +
                          ") /Rect [300 300 450 320] /P @p{0} /AP << /N @{1} >> >>",
                      shows(WORD), "<< /FT /Tx /T (memo) /V (the " + WORD + " memo) >>"};
         d.catalog = "/AcroForm << /Fields [@{0} @{2}] >>";
         d.pages[0].entries = " /Annots [@{0}]";
         return d;
       }},
      {"attachment",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {"<< /Type /Filespec /F (" + WORD + ".txt) /UF (" + WORD + ".txt) /Desc (" +
                          WORD + ") /EF << /F @{1} >> >>",
                      stream("/Type /EmbeddedFile", "data")};
         d.catalog = "/Names << /EmbeddedFiles << /Names [(" + WORD + ".txt) @{0}] >> >>";
         return d;
       }},
      {"named destination",
       [=] {
         FixtureDoc d = one_page();
         d.catalog = "/Names << /Dests << /Names [(" + WORD + ") [@p{0} /Fit]] >> >> /Dests << /" +
                     WORD + " [@p{0} /Fit] >> /OpenAction << /S /GoTo /D (" + WORD + ") >>";
         return d;
       }},
      {"form used on two pages",
       [=] {
         FixtureDoc d;
         d.pages.resize(2);
         d.pages[0].content = d.pages[1].content = "/Fm1 Do";
         return d;
       },
       true, "FormText"},
  };
}

// A JPEG segment: its marker, its length, `body`.
std::string jpeg_segment(unsigned char marker, const std::string& body) {
  const size_t n = body.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(n >> 8),
                     static_cast<char>(n & 0xFF)} +
         body;
}

// A small JPEG (an 8 × 8 grey square) with `segment` (marker and body, without the length)
// written right after its start marker.
std::string jpeg_with(unsigned char marker, const std::string& body) {
  fz_context* c = pdf::ctx();
  fz_pixmap* pix = fz_new_pixmap(c, fz_device_gray(c), 8, 8, nullptr, 0);
  fz_clear_pixmap_with_value(c, pix, 128);
  fz_buffer* buf = fz_new_buffer(c, 1024);
  fz_output* out = fz_new_output_with_buffer(c, buf);
  fz_write_pixmap_as_jpeg(c, out, pix, 90, 0);
  fz_close_output(c, out);
  fz_drop_output(c, out);
  fz_drop_pixmap(c, pix);
  unsigned char* data = nullptr;
  size_t len = fz_buffer_storage(c, buf, &data);
  std::string jpeg(reinterpret_cast<char*>(data), len);
  fz_drop_buffer(c, buf);
  return jpeg.substr(0, 2) + jpeg_segment(marker, body) + jpeg.substr(2);
}

// `data` deflated.
std::string deflated(const std::string& data) {
  fz_context* c = pdf::ctx();
  size_t size = fz_deflate_bound(c, data.size());
  std::string out(size, '\0');
  fz_deflate(c, reinterpret_cast<unsigned char*>(out.data()), &size,
             reinterpret_cast<const unsigned char*>(data.data()), data.size(), FZ_DEFLATE_DEFAULT);
  out.resize(size);
  return out;
}

// An EXIF segment's body whose image description is `text`.
std::string exif_describing(const std::string& text) {
  const std::string value = text + '\0';
  std::string tiff = std::string("MM\0*\0\0\0\x08", 8);
  // One entry: tag 0x010E (ImageDescription), type 2 (ASCII), count, offset 26.
  tiff += std::string("\0\x01\x01\x0E\0\x02", 6);
  const uint32_t count = static_cast<uint32_t>(value.size());
  for (int s = 24; s >= 0; s -= 8) tiff += static_cast<char>((count >> s) & 0xFF);
  tiff += std::string("\0\0\0\x1A\0\0\0\0", 8);
  return std::string("Exif\0\0", 6) + tiff + value;
}

// An image XObject of `jpeg`.
std::string jpeg_image(const std::string& jpeg) {
  return stream(
      "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Filter /DCTDecode",
      jpeg);
}

// A /ToUnicode map of one-byte codes: `entries` are "<code> <utf16be>" lines.
std::string to_unicode(const std::vector<std::string>& entries) {
  std::string lines;
  for (const std::string& e : entries) lines += e + "\n";
  return stream("",
                "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                "1 begincodespacerange <00> <FF> endcodespacerange\n" +
                    std::to_string(entries.size()) + " beginbfchar\n" + lines +
                    "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end");
}

// Places beyond the page's text: marked-content properties, fonts' maps and glyph procedures,
// patterns, attachments' contents, thumbnails, private data, image metadata, labels and actions.
std::vector<Place> more_places() {
  const std::string kept = times_lines({"kept text"}, 400, 14);
  return {
      {"inline /ActualText around the word",
       [=] {
         return one_page("/Span << /ActualText (" + WORD + " swims here) >> BDC\n" + LINE +
                         "\nEMC\n" + kept);
       }},
      {"inline /Alt and /E around other text",
       [=] {
         return one_page(LINE + "\n/Span << /Alt (a " + WORD + ") /E (" + WORD + ") >> BDC\n" +
                         kept + "EMC\n/Figure << /Alt <FEFF" + utf16_hex(WORD) +
                         "> >> BDC 0 0 1 rg 300 300 20 20 re f EMC");
       }},
      {"marked-content properties in the resources",
       [=] {
         FixtureDoc d =
             one_page("/Span /mc0 BDC\n" + LINE + "\nEMC\n/Span /mc1 BDC\n" + kept + "EMC");
         d.objects = {"<< /Alt (the " + WORD + ") >>"};
         d.pages[0].resources =
             "/Properties << /mc0 << /ActualText (" + WORD + " swims here) >> /mc1 @{0} >>";
         return d;
       }},
      {"font whose map gives the word for one glyph",
       [=] {
         FixtureDoc d = one_page("BT /F3 12 Tf 72 700 Td (A) Tj ET\n" + kept +
                                 "BT /F3 12 Tf 72 300 Td (B) Tj ET");
         d.objects = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode @{1} >>",
                      to_unicode({"<41> <" + utf16_hex(WORD) + ">", "<42> <006B>"})};
         d.pages[0].fonts = " /F3 @{0}";
         return d;
       }},
      {"Type 3 glyph whose procedure draws the word",
       [=] {
         FixtureDoc d = one_page("BT /T3 12 Tf 72 700 Td (A) Tj ET\n" + kept +
                                 "BT /T3 12 Tf 72 300 Td (B) Tj ET");
         d.objects = {
             "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 "
             "0.001 0 0] /CharProcs << /word @{1} /square @{2} >> /Encoding << /Type /Encoding "
             "/Differences [65 /word /square] >> /FirstChar 65 /LastChar 66 /Widths [1000 1000] "
             "/Resources << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
             ">> >> >> /ToUnicode @{3} >>",
             stream("", "1000 0 0 0 1000 1000 d1 BT /Helv 200 Tf 0 300 Td (" + WORD + ") Tj ET"),
             stream("", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"),
             to_unicode({"<41> <" + utf16_hex(WORD) + ">", "<42> <006B>"})};
         d.pages[0].fonts = " /T3 @{0}";
         return d;
       }},
      {"attachment whose contents hold the word",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {"<< /Type /Filespec /F (notes.txt) /UF (notes.txt) /EF << /F @{1} >> >>",
                      stream("/Type /EmbeddedFile", "notes about the " + WORD + ".")};
         d.catalog = "/Names << /EmbeddedFiles << /Names [(notes.txt) @{0}] >> >>";
         return d;
       }},
      {"file attachment annotation whose file holds the word",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {
             "<< /Type /Annot /Subtype /FileAttachment /Rect [300 300 320 320] /FS "
             "<< /Type /Filespec /F (notes.txt) /EF << /F @{1} >> >> >>",
             stream("/Type /EmbeddedFile", "notes about the " + WORD + ".")};
         d.pages[0].entries = " /Annots [@{0}]";
         return d;
       }},
      {"thumbnail of the censored page",
       [=] {
         // Its samples spell the word: what the thumbnail shows stands for the word.
         FixtureDoc d = one_page();
         d.objects = {stream("/Width " + std::to_string(WORD.size()) +
                                 " /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                             WORD)};
         d.pages[0].entries = " /Thumb @{0}";
         return d;
       }},
      {"private data of the page",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {stream("", "draft of the " + WORD + " page")};
         d.pages[0].entries =
             " /PieceInfo << /Writer << /LastModified (D:20200101) /Private "
             "<< /Note (" +
             WORD + ") /Data @{0} >> >> >>";
         return d;
       }},
      {"private data of a form",
       [=] {
         FixtureDoc d = one_page(LINE + "\nq 1 0 0 1 300 300 cm /Fm9 Do Q");
         d.objects = {stream("/Type /XObject /Subtype /Form /BBox [0 0 50 20] /PieceInfo << "
                             "/Writer << /LastModified (D:20200101) /Private @{1} >> >>",
                             "0 0 1 rg 0 0 50 20 re f"),
                      stream("", "the " + WORD + " layout")};
         d.pages[0].resources = "/XObject << /Fm9 @{0} >>";
         return d;
       }},
      {"JPEG comment away from the box",
       [=] {
         FixtureDoc d = one_page(LINE + "\nq 40 0 0 40 300 300 cm /Jpg Do Q");
         d.objects = {jpeg_image(jpeg_with(0xFE, "shot of a " + WORD))};
         d.pages[0].resources = "/XObject << /Jpg @{0} >>";
         return d;
       }},
      {"deflated JPEG with an EXIF description",
       [=] {
         FixtureDoc d = one_page(LINE + "\nq 40 0 0 40 300 300 cm /Jpg Do Q");
         d.objects = {
             stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace "
                    "/DeviceGray /BitsPerComponent 8 /Filter [/FlateDecode /DCTDecode]",
                    deflated(jpeg_with(0xE1, exif_describing("a " + WORD))))};
         d.pages[0].resources = "/XObject << /Jpg @{0} >>";
         return d;
       }},
      {"JPEG EXIF description under the box",
       [=] {
         FixtureDoc d = one_page("q 60 0 0 30 65 680 cm /Jpg Do Q\n" + LINE);
         d.objects = {jpeg_image(jpeg_with(0xE1, exif_describing("a " + WORD)))};
         d.pages[0].resources = "/XObject << /Jpg @{0} >>";
         return d;
       }},
      {"text in a tiling pattern under the box",
       [=] {
         FixtureDoc d = one_page("/Pattern cs /P1 scn 60 680 80 30 re f\n" + kept);
         d.objects = {
             stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 "
                    "80 30] /XStep 80 /YStep 30 /Matrix [1 0 0 1 60 680] /Resources << "
                    "/Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                    ">> >> >>",
                    "BT /Helv 12 Tf 10 10 Td (" + WORD + ") Tj ET")};
         d.pages[0].resources = "/Pattern << /P1 @{0} >>";
         return d;
       }},
      {"page label prefix",
       [=] {
         FixtureDoc d = one_page();
         d.catalog = "/PageLabels << /Nums [0 << /S /D /P (" + WORD + "-) >>] >>";
         return d;
       }},
      {"page open and close scripts",
       [=] {
         FixtureDoc d = one_page();
         d.objects = {stream("", "console.println('" + WORD + "');")};
         d.pages[0].entries = " /AA << /O << /S /JavaScript /JS (app.alert\\('" + WORD +
                              "'\\)) >> /C << /S /JavaScript /JS @{0} >> >>";
         return d;
       }},
  };
}

// The word in an older revision of the file, not on the page any more.
pdf::Bytes revised() {
  FixtureDoc d;
  d.pages.push_back(FixturePage{});
  d.pages[0].content = LINE + "\n" + times_lines({WORD + " old"}, 400, 14);
  pdf::Bytes first = make_pdf(d);
  return with_update(first, 7, stream("", LINE));  // object 7: the page's content
}

TEST(HidingPlaces, TheWordIsGoneFromEveryPlaceItHides) {
  std::vector<std::pair<std::string, pdf::Bytes>> rows;
  std::vector<std::string> words;
  std::vector<bool> by_editor;
  std::vector<std::string> marks;
  std::vector<Place> all = places();
  for (Place& p : appearance_places()) all.push_back(std::move(p));
  for (Place& p : more_places()) all.push_back(std::move(p));
  for (const Place& p : all) {
    rows.emplace_back(p.name, make_pdf(p.make()));
    words.push_back(p.word);
    by_editor.push_back(p.editor);
    marks.push_back(p.mark);
  }
  rows.emplace_back("incremental revision", revised());
  words.push_back(WORD);
  by_editor.push_back(true);
  marks.emplace_back();

  testpdf::TempDir dir;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [name, pristine] = rows[i];
    SCOPED_TRACE(name);
    const quorel::AnnotationList boxes = boxes_over(pristine, words[i]);
    ASSERT_FALSE(boxes.empty()) << "the fixture shows the word";
    ASSERT_FALSE(found_in(pristine, words[i], {}).empty()) << "the fixture holds the word";
    if (!marks[i].empty()) {
      ASSERT_NE(decoded_streams(pristine).find(marks[i]), std::string::npos);
    }
    if (by_editor[i]) {
      std::vector<std::string> left;
      try {
        left = found_in(quorel::burn_document(pristine, boxes), words[i], boxes, marks[i]);
      } catch (const std::exception& e) {
        left = {std::string("save failed: ") + e.what()};
      }
      EXPECT_TRUE(left.empty()) << "editor's save: " << testing::PrintToString(left);
    }
    testpdf::write_file(dir / "in.pdf", pristine);
    std::string err;
    if (by_editor[i]) {
      // The same boxes through the command line's burn, asked to remove the document-level
      // copies too.
      const std::string json = quorel::annotations_to_json(boxes).dump();
      testpdf::write_file(dir / "boxes.json", pdf::Bytes(json.begin(), json.end()));
      ASSERT_EQ(run_cli({"burn", "--remove-copies", "-o", (dir / "burnt.pdf").string(),
                         (dir / "in.pdf").string(), (dir / "boxes.json").string()},
                        &err),
                0)
          << err;
      const std::vector<std::string> left =
          found_in(pdf::read_file(dir / "burnt.pdf"), words[i], boxes, marks[i]);
      EXPECT_TRUE(left.empty()) << "quorel-cli burn: " << testing::PrintToString(left);
    }
    int status = run_cli(
        {"censor", "-o", (dir / "out.pdf").string(), (dir / "in.pdf").string(), words[i]}, &err);
    ASSERT_EQ(status, 0) << err;
    const pdf::Bytes out = pdf::read_file(dir / "out.pdf");
    std::vector<std::string> left = found_in(out, words[i], boxes, marks[i]);
    EXPECT_TRUE(left.empty()) << "quorel-cli censor: " << testing::PrintToString(left);
  }
}

}  // namespace

namespace {

// A kept page's reply to a note of a deleted page, and its widget of a field shared with the
// deleted page: neither may pull the deleted page's note or widget into the merged file.
TEST(HidingPlaces, MergingCarriesNothingOfTheDeletedPages) {
  FixtureDoc d;
  d.pages.resize(2);
  d.pages[0].content = times_lines({"Kept page"}, 700, 14);
  d.pages[1].content = LINE;
  d.objects = {"<< /Type /Annot /Subtype /Text /Rect [72 600 92 620] /P @p{1} /Contents (" + WORD +
                   " note) /Popup @{1} >>",
               "<< /Type /Annot /Subtype /Popup /Rect [300 600 450 700] /Parent @{0} >>",
               "<< /Type /Annot /Subtype /Text /Rect [72 500 92 520] /P @p{0} /IRT @{0} "
               "/Contents (reply) >>",
               "<< /FT /Tx /T (shared) /V (kept value) /Kids [@{4} @{5}] >>",
               "<< /Type /Annot /Subtype /Widget /Parent @{3} /Rect [300 300 450 320] /P @p{0} "
               "/AP << /N @{6} >> >>",
               "<< /Type /Annot /Subtype /Widget /Parent @{3} /Rect [300 300 450 320] /P @p{1} "
               "/AP << /N @{7} >> >>",
               shows("kept value"),
               shows(WORD)};
  d.pages[0].entries = " /Annots [@{2} @{4}]";
  d.pages[1].entries = " /Annots [@{0} @{1} @{5}]";
  d.catalog = "/AcroForm << /Fields [@{3}] >>";
  const pdf::Bytes pristine = make_pdf(d);
  ASSERT_TRUE(contains_encoded(decoded_streams(pristine), WORD));

  testpdf::TempDir dir;
  testpdf::write_file(dir / "in.pdf", pristine);
  const pdf::Bytes by_tab = quorel::copy_pages_to_new_document({{dir / "in.pdf", nullptr, {0}}});
  std::string err;
  ASSERT_EQ(
      run_cli({"merge", "-o", (dir / "out.pdf").string(), (dir / "in.pdf").string() + ":1"}, &err),
      0)
      << err;
  const pdf::Bytes by_cli = pdf::read_file(dir / "out.pdf");
  for (const pdf::Bytes* out : {&by_tab, &by_cli}) {
    const std::string objects = decoded_streams(*out);
    EXPECT_FALSE(contains_encoded(objects, WORD)) << objects;
    // What belongs to the kept page stays: the reply and the widget with its look.
    EXPECT_TRUE(contains_encoded(objects, "reply"));
    EXPECT_TRUE(contains_encoded(objects, "kept value"));
  }
}

}  // namespace

namespace {

// Glyphs whose font gives no text (a CID font whose ToUnicode map leaves them out)
// where the censored word is looked for by its text, not under a box: a look of an annotation away
// from the boxes, a hidden layer. Whether they spell the word cannot be known, so both the editor's
// save and the command line fail, naming the page and the object.
TEST(HidingPlaces, GlyphsWithoutTextFailWhereTheWordIsLookedFor) {
  // A CID font whose ToUnicode map (object @{k}) gives no text for the glyphs shown.
  auto cid = [](int k) {
    return "<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /Identity-H "
           "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Helvetica "
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
           "/FontDescriptor << /Type /FontDescriptor /FontName /Helvetica /Flags 32 /FontBBox "
           "[0 -200 1000 900] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 "
           ">> >>] /ToUnicode @{" +
           std::to_string(k) + "} >>";
  };
  const std::string map = stream("",
                                 "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                 "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                 "1 beginbfchar\n<0001> <0041>\nendbfchar\nendcmap CMapName "
                                 "currentdict /CMap defineresource pop end end");
  const std::string unreadable = "BT /CID 12 Tf 2 5 Td <002A002B002C> Tj ET";
  struct Row {
    std::string name;
    FixtureDoc doc;
    std::string object;  // what the message names
  };
  std::vector<Row> rows;
  {
    FixtureDoc d = one_page();
    d.objects = {
        "<< /Type /Annot /Subtype /FreeText /Rect [300 400 450 420] /P @p{0} "
        "/AP << /N @{2} /R @{1} >> >>",
        stream("/Type /XObject /Subtype /Form /BBox [0 0 150 20] /Resources << /Font "
               "<< /CID " +
                   cid(3) + " >> >>",
               unreadable),
        red_box(), map};
    d.pages[0].entries = " /Annots [@{0}]";
    rows.push_back({"an annotation's look", d, "appearance (object "});
  }
  {
    FixtureDoc d = one_page(LINE + "\n/OC /oc1 BDC " + unreadable + " EMC");
    d.objects = {"<< /Type /OCG /Name (Layer) >>", cid(2), map};
    d.catalog = "/OCProperties << /OCGs [@{0}] /D << /OFF [@{0}] /Order [@{0}] >> >>";
    d.pages[0].resources = "/Properties << /oc1 @{0} >>";
    d.pages[0].fonts = " /CID @{1}";
    rows.push_back({"a hidden layer", d, "hidden layer of the page (object "});
  }
  testpdf::TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const pdf::Bytes pristine = make_pdf(row.doc);
    try {
      quorel::burn_document(pristine, boxes_over(pristine, WORD));
      ADD_FAILURE() << "the editor's save went through";
    } catch (const quorel::BurnError& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr("page 1: "));
      EXPECT_THAT(e.what(), testing::HasSubstr(row.object));
    }
    testpdf::write_file(dir / "in.pdf", pristine);
    std::string err;
    EXPECT_EQ(run_cli({"censor", "-o", (dir / "out.pdf").string(), (dir / "in.pdf").string(), WORD},
                      &err),
              1);
    EXPECT_THAT(err, testing::HasSubstr(row.object));
    // Without a word to look for, nothing needs reading: a box elsewhere saves.
    EXPECT_NO_THROW(quorel::burn_document(pristine, {censure_record(0, {400, 700, 420, 710})}));
  }
}

}  // namespace

namespace {

// The page's characters, blanks left out.
std::string ink_text(const pdf::Bytes& pdf) {
  std::string text;
  for (const pdf::PageChar& ch : chars_of(pdf, 0))
    if (ch.c > 0x20 && ch.c < 0x80) text += static_cast<char>(ch.c);
  return text;
}

// A word on a slanted line, set tightly between two others: its censure boxes take its own
// characters and nobody else's, whether the text matrix or the page turns it (or both), through
// the editor's save with the boxes the censor mode makes and through `quorel-cli censor`.
TEST(HidingPlaces, ASlantedWordGoesWithoutItsNeighbours) {
  struct Case {
    std::string name;
    double degrees;
    int page_rotation;
  };
  const std::vector<Case> cases = {{"text turned by 30°", 30, 0},
                                   {"text turned by 90°", 90, 0},
                                   {"page turned by 90°", 0, 90},
                                   {"text turned by 30° on a page turned by 90°", 30, 90},
                                   {"text turned by 135°", 135, 0}};
  testpdf::TempDir dir;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double a = k.degrees * 3.14159265358979 / 180;
    char tm[96];
    std::snprintf(tm, sizeof tm, "%.4f %.4f %.4f %.4f 250 400 Tm", std::cos(a), std::sin(a),
                  -std::sin(a), std::cos(a));
    FixtureDoc d =
        one_page(std::string("BT /F1 12 Tf ") + tm + " (gloves above jump) Tj 0 -12 Td (bygone " +
                 WORD + " jiggly) Tj 0 -12 Td (quays below yelp) Tj ET");
    d.pages[0].rotate = k.page_rotation;
    const pdf::Bytes pristine = make_pdf(d);
    const std::string before = ink_text(pristine);
    std::string expected = before;
    expected.erase(expected.find(WORD), WORD.size());

    quorel::AnnotationList boxes;
    pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(pristine));
    // The word layer's boxes, trimmed against the lines beside them as the censor mode does.
    std::vector<quorel::Word> words = quorel::get_page_words(doc, 0);
    quorel::trim_adjacent_lines(words);
    for (const quorel::Word& w : words)
      if (w.text == WORD)
        for (const pdf::Rect& b : quorel::censure_boxes(w)) boxes.push_back(censure_record(0, b));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(ink_text(quorel::burn_document(pristine, boxes)), expected) << "editor's save";

    testpdf::write_file(dir / "in.pdf", pristine);
    std::string err;
    ASSERT_EQ(run_cli({"censor", "-o", (dir / "out.pdf").string(), (dir / "in.pdf").string(), WORD},
                      &err),
              0)
        << err;
    EXPECT_EQ(ink_text(pdf::read_file(dir / "out.pdf")), expected) << "quorel-cli censor";
  }
}

}  // namespace

namespace {

// The boxes of each page report the words they took: a copy beyond the pages is one copy,
// however many pages censored its word.
TEST(HidingPlaces, ACopyBeyondThePagesCountsOnce) {
  FixtureDoc d = one_page();
  d.pages.push_back(d.pages[0]);
  d.info = "<< /Title (" + WORD + ") >>";
  const pdf::Bytes pristine = make_pdf(d);
  const quorel::AnnotationList boxes = boxes_over(pristine, WORD);
  ASSERT_EQ(boxes.size(), 2u);
  quorel::BurnReport report;
  quorel::burn_document(pristine, boxes, {.words = {WORD}}, &report);
  ASSERT_EQ(report.beyond_pages.size(), 1u);
  EXPECT_EQ(report.beyond_pages[0].place, "document information");
  EXPECT_EQ(report.beyond_pages[0].count, 1);
}

}  // namespace

namespace {

// A word the page shows only in a hidden layer gets no box (it would black out what the page
// shows there): its glyphs leave the layer, and the standard error says so.
TEST(HidingPlaces, AWordOnlyInAHiddenLayerGoesWithoutABox) {
  FixtureDoc d = one_page(times_lines({"kept text"}, 600, 14) + "/OC /oc1 BDC BT /F1 12 Tf 72 " +
                          "600 Td (" + WORD + ") Tj ET EMC");
  d.objects = {"<< /Type /OCG /Name (Layer) >>"};
  d.catalog = "/OCProperties << /OCGs [@{0}] /D << /OFF [@{0}] /Order [@{0}] >> >>";
  d.pages[0].resources = "/Properties << /oc1 @{0} >>";
  const pdf::Bytes pristine = make_pdf(d);
  ASSERT_FALSE(found_in(pristine, WORD, {}).empty());
  testpdf::TempDir dir;
  testpdf::write_file(dir / "in.pdf", pristine);
  std::string err;
  ASSERT_EQ(
      run_cli({"censor", "-o", (dir / "out.pdf").string(), (dir / "in.pdf").string(), WORD}, &err),
      0)
      << err;
  EXPECT_THAT(err, testing::HasSubstr("hidden layers (1)"));
  const pdf::Bytes out = pdf::read_file(dir / "out.pdf");
  EXPECT_TRUE(found_in(out, WORD, {}).empty()) << testing::PrintToString(found_in(out, WORD, {}));
  EXPECT_EQ(ink_text(out), "kepttext");  // and no box drawn over it
  EXPECT_EQ(decoded_streams(out).find(" re f"), std::string::npos);
}

}  // namespace

namespace {

// What the hunt beyond the text removes is said, place by place, and what holds no censored
// word stays as it was: the thumbnail of a page without boxes, another attachment, a JPEG's
// compressed picture (only its comment goes, the bytes of the scan are the same).
TEST(HidingPlaces, WhatGoesIsSaidAndTheRestStays) {
  const std::string plain = jpeg_with(0xFE, "a plain comment");
  const std::string commented =
      plain.substr(0, 2) + jpeg_segment(0xFE, "shot of a " + WORD) + plain.substr(2);
  FixtureDoc d = one_page();
  d.pages.push_back(FixturePage{});
  d.pages[1].content = times_lines({"kept text"}, 700, 14) + "q 40 0 0 40 300 300 cm /Jpg Do Q";
  d.pages[1].resources = "/XObject << /Jpg @{4} >>";
  const std::string thumb =
      stream("/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "ab");
  d.objects = {"<< /Type /Filespec /F (notes.txt) /EF << /F @{1} >> >>",
               stream("/Type /EmbeddedFile", "the " + WORD + " notes"),
               "<< /Type /Filespec /F (other.txt) /EF << /F @{3} >> >>",
               stream("/Type /EmbeddedFile", "other notes"),
               jpeg_image(commented),
               thumb,
               thumb};
  d.pages[0].entries = " /Thumb @{5}";
  d.pages[1].entries = " /Thumb @{6}";
  d.catalog = "/Names << /EmbeddedFiles << /Names [(notes.txt) @{0} (other.txt) @{2}] >> >>";
  const pdf::Bytes pristine = make_pdf(d);
  {
    pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(pristine));
    EXPECT_THAT(pdf::attachments_holding(doc, {{{WORD}}}), testing::ElementsAre("notes.txt"));
  }
  {
    // Asked to leave the document-level copies: the attachment stays and is listed for review
    // by its name; what belongs to the pages goes all the same.
    quorel::BurnReport kept;
    const pdf::Bytes out = quorel::burn_document(pristine, boxes_over(pristine, WORD),
                                                 {.remove_copies_beyond_pages = false}, &kept);
    const auto listed =
        std::find_if(kept.kept_beyond_pages.begin(), kept.kept_beyond_pages.end(),
                     [](const pdf::BeyondPages& b) { return b.place == "removed attachments"; });
    ASSERT_NE(listed, kept.kept_beyond_pages.end());
    EXPECT_EQ(listed->count, 1);
    ASSERT_EQ(listed->changes.size(), 1u);
    EXPECT_EQ(listed->changes[0].before, "notes.txt");
    pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(out));
    EXPECT_THAT(pdf::attachments_holding(doc, {{{WORD}}}), testing::ElementsAre("notes.txt"));
    std::map<std::string, int> said;
    for (const pdf::BeyondPages& b : kept.beyond_pages) said[b.place] = b.count;
    EXPECT_EQ(said["thumbnails"], 1);
    EXPECT_EQ(said["image metadata"], 1);
  }
  quorel::BurnReport report;
  const pdf::Bytes out = quorel::burn_document(pristine, boxes_over(pristine, WORD), {}, &report);
  std::map<std::string, int> said;
  for (const pdf::BeyondPages& b : report.beyond_pages) said[b.place] = b.count;
  EXPECT_EQ(said["removed attachments"], 1);
  EXPECT_EQ(said["thumbnails"], 1);
  EXPECT_EQ(said["image metadata"], 1);

  pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(out));
  fz_context* c = pdf::ctx();
  pdf_obj* page0 = pdf_lookup_page_obj(c, doc.raw(), 0);
  pdf_obj* page1 = pdf_lookup_page_obj(c, doc.raw(), 1);
  EXPECT_FALSE(pdf_dict_get(c, page0, PDF_NAME(Thumb))) << "the censored page's thumbnail";
  EXPECT_TRUE(pdf_dict_get(c, page1, PDF_NAME(Thumb))) << "the other page's thumbnail";
  EXPECT_THAT(pdf::attachments_holding(doc, {{{"other"}}}), testing::ElementsAre("other.txt"));
  pdf_obj* image = pdf_dict_getp(c, page1, "Resources/XObject/Jpg");
  fz_buffer* raw = pdf_load_raw_stream(c, image);
  unsigned char* data = nullptr;
  const size_t size = fz_buffer_storage(c, raw, &data);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), plain);
  fz_drop_buffer(c, raw);
  EXPECT_TRUE(found_in(out, WORD, {}).empty());
}

}  // namespace

namespace {

// A glyph whose map entry gives the word, or whose Type 3 procedure draws it, keeps both while
// the page still shows it where no box covers it: the page reads and looks as before there.
TEST(HidingPlaces, AGlyphStillShownKeepsItsMapAndProcedure) {
  const std::string map = to_unicode({"<41> <" + utf16_hex(WORD) + ">", "<42> <006B>"});
  FixtureDoc d = one_page(
      "BT /F3 12 Tf 72 700 Td (A) Tj ET BT /F3 12 Tf 72 500 Td (AB) Tj ET\n"
      "BT /T3 12 Tf 72 600 Td (A) Tj ET BT /T3 12 Tf 72 300 Td (AB) Tj ET");
  d.objects = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode @{1} >>",
               map,
               "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 "
               "0.001 0 0] /CharProcs << /word @{3} /square @{4} >> /Encoding << /Type /Encoding "
               "/Differences [65 /word /square] >> /FirstChar 65 /LastChar 66 /Widths [1000 1000] "
               "/Resources << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
               ">> >> >> /ToUnicode @{5} >>",
               stream("", "1000 0 0 0 1000 1000 d1 BT /Helv 200 Tf 0 300 Td (" + WORD + ") Tj ET"),
               stream("", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"),
               map};
  d.pages[0].fonts = " /F3 @{0} /T3 @{2}";
  const pdf::Bytes pristine = make_pdf(d);
  // Boxes over the lone glyphs; the two followed by "k" stay on the page.
  quorel::AnnotationList boxes;
  {
    pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(pristine));
    for (const quorel::Word& w : quorel::get_page_words(doc, 0))
      if (w.text == WORD)
        boxes.push_back(censure_record(0, {w.x0 - 0.5, w.y0 - 0.5, w.x1 + 0.5, w.y1 + 0.5}));
  }
  ASSERT_EQ(boxes.size(), 2u);
  quorel::BurnReport report;
  const pdf::Bytes out = quorel::burn_document(pristine, boxes, {}, &report);
  for (const pdf::BeyondPages& b : report.beyond_pages) {
    EXPECT_NE(b.place, "font maps");
    EXPECT_NE(b.place, "Type 3 glyphs");
  }
  std::string text = ink_text(out);
  EXPECT_EQ(text, WORD + "k" + WORD + "k") << "what the page still shows reads as before";
  EXPECT_NE(decoded_streams(out).find("(" + WORD + ") Tj"), std::string::npos)
      << "the procedure of a glyph still shown";
}

}  // namespace

namespace {

// A pattern's cell is drawn in every tile, and text extraction reads its first tile only. A word
// under a box in one tile and shown in another cannot leave one tile alone: the save fails
// naming the page, whichever tile the box covers, and neither keeps the word under the box nor
// takes it from the other tiles. With every tile boxed, the cell loses the word.
TEST(HidingPlaces, APatternTileOutsideTheBoxStopsTheSave) {
  FixtureDoc d = one_page("/Pattern cs /P1 scn 60 680 240 30 re f");
  d.objects = {
      stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 80 30] "
             "/XStep 80 /YStep 30 /Matrix [1 0 0 1 60 680] /Resources << /Font << /Helv "
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
             "BT /Helv 12 Tf 10 10 Td (" + WORD + ") Tj ET")};
  d.pages[0].resources = "/Pattern << /P1 @{0} >>";
  const pdf::Bytes pristine = make_pdf(d);
  const quorel::AnnotationList first = boxes_over(pristine, WORD);
  ASSERT_EQ(first.size(), 1u);
  // The same word in each of the three tiles, 80 points apart.
  quorel::AnnotationList tiles;
  for (int k = 0; k < 3; ++k) {
    quorel::Annotation b = first[0];
    b.x += 80 * k;
    tiles.push_back(b);
  }
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("a box over tile " + std::to_string(k + 1) + " only");
    try {
      quorel::burn_document(pristine, {tiles[static_cast<size_t>(k)]});
      ADD_FAILURE() << "the save went through";
    } catch (const quorel::BurnError& e) {
      EXPECT_THAT(e.what(), testing::StartsWith("page 1: ")) << e.what();
      EXPECT_THAT(e.what(), testing::HasSubstr("/P1")) << e.what();
    }
  }
  const pdf::Bytes out = quorel::burn_document(pristine, tiles);
  EXPECT_TRUE(found_in(out, WORD, tiles).empty())
      << testing::PrintToString(found_in(out, WORD, tiles));

  // The same fill inside a form the page draws: its tiles are not the page's to filter.
  FixtureDoc f = one_page("/Fm9 Do");
  f.objects = {d.objects[0],
               stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Pattern << "
                      "/P1 @{0} >> >>",
                      "/Pattern cs /P1 scn 60 680 240 30 re f")};
  f.pages[0].resources = "/XObject << /Fm9 @{1} >>";
  try {
    quorel::burn_document(make_pdf(f), {tiles[1]});
    ADD_FAILURE() << "the save of the form's pattern went through";
  } catch (const quorel::BurnError& e) {
    EXPECT_THAT(e.what(), testing::StartsWith("page 1: ")) << e.what();
    EXPECT_THAT(e.what(), testing::HasSubstr("inside a form")) << e.what();
  }
}

}  // namespace
