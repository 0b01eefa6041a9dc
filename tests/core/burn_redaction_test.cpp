// Censure boxes: what goes, what stays.
#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "model/annotations.h"
#include "pdf/context.h"
#include "pdf/document.h"
#include "pdf/ops/burn.h"
#include "pdf/ops/page_words.h"
#include "pdf/render.h"
#include "support/burn_fixtures.h"
#include "support/pdf_builder.h"
#include "support/tools.h"

using namespace burn_test;
using quorel::Annotation;

namespace {

Annotation censure(int page, const pdf::Rect& r) {
  return censure_record(page, r);
}

// 12-point Times set 11 points apart: glyph boxes of neighbouring lines overlap.
pdf::Bytes tight_page() {
  FixturePage p;
  p.content =
      times_lines({"Above words stay here", "Censor Target now", "Below words stay too"}, 700, 11);
  return make_pdf({p});
}

#ifdef _WIN32
// pdfimages is a Linux program: on Windows a MuPDF device gathers the images as the page draws
// them, decoded at their own size, as pdfimages gives them.
struct ImageGatherer {
  fz_device super;
  std::vector<std::vector<int>>* images;
};

void gather_image(fz_context* c, fz_device* dev, fz_image* image, fz_matrix, float,
                  fz_color_params) {
  fz_pixmap* pix = fz_get_pixmap_from_image(c, image, nullptr, nullptr, nullptr, nullptr);
  const int w = fz_pixmap_width(c, pix), h = fz_pixmap_height(c, pix);
  const int n = fz_pixmap_components(c, pix) + fz_pixmap_alpha(c, pix);
  const unsigned char* samples = fz_pixmap_samples(c, pix);
  const ptrdiff_t stride = fz_pixmap_stride(c, pix);
  std::vector<int> first;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) first.push_back(samples[y * stride + x * n]);
  reinterpret_cast<ImageGatherer*>(dev)->images->push_back(std::move(first));
  fz_drop_pixmap(c, pix);
}

std::vector<std::vector<int>> placed_images(const pdf::Bytes& pdf) {
  const pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(pdf));
  const int pages = doc.page_count();
  std::vector<std::vector<int>> images;
  // fz_new_derived_device names its context `ctx`.
  fz_context* ctx = pdf::ctx();
  fz_device* dev = nullptr;
  fz_page* page = nullptr;
  fz_var(dev);
  fz_var(page);
  bool failed = false;
  fz_try(ctx) {
    auto* gatherer = fz_new_derived_device(ctx, ImageGatherer);
    gatherer->images = &images;
    gatherer->super.fill_image = gather_image;
    dev = &gatherer->super;
    for (int n = 0; n < pages; ++n) {
      page = fz_load_page(ctx, &doc.raw()->super, n);
      fz_run_page(ctx, page, dev, fz_identity, nullptr);
      fz_drop_page(ctx, page);
      page = nullptr;
    }
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_page(ctx, page);
    fz_drop_device(ctx, dev);
  }
  fz_catch(ctx) {
    failed = true;
  }
  if (failed) throw std::runtime_error("MuPDF could not draw the images");
  return images;
}
#else
// The first channel of every image placement's samples, in drawing order, as pdfimages
// extracts them (PGM or PPM files).
std::vector<std::vector<int>> placed_images(const pdf::Bytes& pdf) {
  auto f = write_temp(pdf, "images.pdf");
  auto prefix = f.parent_path() / "img";
  testsupport::tool_output({"pdfimages", f.string(), prefix.string()});
  std::vector<std::vector<int>> images;
  for (int n = 0;; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "-%03d", n);
    std::ifstream in(prefix.string() + name + ".pgm", std::ios::binary);
    if (!in) in.open(prefix.string() + name + ".ppm", std::ios::binary);
    if (!in) break;
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();  // the one white-space character before the samples
    size_t channels = magic == "P6" ? 3 : 1;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> samples;
    for (size_t i = 0; i + channels <= data.size() && samples.size() < size_t(w) * h; i += channels)
      samples.push_back(static_cast<unsigned char>(data[i]));
    images.push_back(samples);
    in.close();
    std::error_code ec;  // a later call must not read this placement again
    for (const char* ext : {".pgm", ".ppm"})
      std::filesystem::remove(prefix.string() + name + ext, ec);
  }
  return images;
}
#endif

#ifdef _WIN32
// qpdf is a Linux program: on Windows MuPDF reports the protection (revision, methods, key
// length, permissions) for the same before/after comparison, and a file is sound when it opens
// with `password` without repair.
std::string protection_of(const std::filesystem::path& file, const std::string& password) {
  const pdf::Document doc =
      pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(pdf::read_file(file)), password);
  fz_context* c = pdf::ctx();
  pdf_crypt* crypt = doc.raw()->crypt;
  if (!crypt) return "no protection";
  return "R = " + std::to_string(pdf_crypt_revision(c, crypt)) + " method " +
         pdf_crypt_method(c, crypt) + " strings " + pdf_crypt_string_method(c, crypt) +
         " streams " + pdf_crypt_stream_method(c, crypt) + " bits " +
         std::to_string(pdf_crypt_length(c, crypt)) +
         " P = " + std::to_string(pdf_document_permissions(c, doc.raw()));
}
bool sound(const std::filesystem::path& file, const std::string& password = "") {
  const pdf::Document doc =
      pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(pdf::read_file(file)), password);
  return !doc.was_repaired() && doc.page_count() > 0;
}
#else
// The lines of `qpdf --show-encryption` that describe the protection (R, P, stream and string
// methods).
std::string protection_of(const std::filesystem::path& file, const std::string& password) {
  const testsupport::ProcessResult r = testsupport::run_process(
      {"qpdf", "--show-encryption", "--password=" + password, file.string()});
  std::istringstream lines(r.out + r.err);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, std::regex("^(R|P|stream|string)"))) kept += line + "\n";
  return kept;
}
bool sound(const std::filesystem::path& file, const std::string& password = "") {
  return testsupport::run_process({"qpdf", "--check", "--password=" + password, file.string()})
             .status == 0;
}
#endif

}  // namespace

TEST(BurnRedaction, BoxOverOneWordOfATightParagraphRemovesOnlyThatWord) {
  pdf::Bytes pristine = tight_page();
  pdf::Rect box = word_box(pristine, 0, "Target");
  pdf::Bytes out = quorel::burn_document(pristine, {censure(0, box)});

  std::string text = page_text(out, 0);
  EXPECT_EQ(text.find("Target"), std::string::npos) << text;
  EXPECT_NE(text.find("Above words stay here"), std::string::npos) << text;
  EXPECT_NE(text.find("Below words stay too"), std::string::npos) << text;
  EXPECT_NE(text.find("Censor"), std::string::npos) << text;
  EXPECT_NE(text.find("now"), std::string::npos) << text;

#ifndef _WIN32  // poppler is a Linux program; MuPDF's extraction above is the check there
  const std::string poppler =
      testsupport::tool_output({"pdftotext", write_temp(out, "tight.pdf").string(), "-"});
  EXPECT_EQ(poppler.find("Target"), std::string::npos) << poppler;
  EXPECT_NE(poppler.find("Above words stay here"), std::string::npos) << poppler;
  EXPECT_NE(poppler.find("Below words stay too"), std::string::npos) << poppler;
#endif
  std::string streams = decoded_streams(out);
  EXPECT_FALSE(contains_encoded(streams, "Target"));
  EXPECT_FALSE(contains_encoded(streams, "Targ"));
  EXPECT_TRUE(contains_encoded(streams, "Above words stay here"));
  EXPECT_TRUE(sound(write_temp(out, "check.pdf")));
}

// A box that cuts letters: every letter whose ink it covers by more than a hair goes, the
// letters it only grazes stay, and the black grows to the ink of what went, so that no part of
// an erased letter shows white beside the box.
TEST(BurnRedaction, LettersCutByTheBoxGoAndTheBlackCoversThem) {
  // 24-point Helvetica, the first line's baseline at 100 points from the top, the second's at 200.
  FixturePage p;
  p.content = "BT /F2 24 Tf 72 692 Td (Volume) Tj 0 -100 Td (Graphics) Tj ET";
  const pdf::Bytes pristine = make_pdf({p});
  const std::vector<pdf::PageChar> chars = chars_of(pristine, 0);
  // The ink box of the n-th letter of the line whose baseline is at `baseline`.
  auto ink = [&](double baseline, size_t n) {
    std::vector<pdf::Rect> line;
    for (const pdf::PageChar& ch : chars)
      if (std::fabs(ch.origin.y - baseline) < 1) line.push_back(ch.box);
    if (n >= line.size()) throw std::runtime_error("no such letter");
    return line[n];
  };
  const pdf::Rect u = ink(100, 3), G = ink(200, 0), p_ink = ink(200, 3), G_to_s = [&] {
    pdf::Rect r = G;
    r.x1 = ink(200, 7).x1;
    return r;
  }();
  struct Case {
    const char* name;
    pdf::Rect box;
    std::string left;  // the letters of both lines that stay
  };
  const std::vector<Case> cases = {
      {"the left of Volume to 40% into its u", {60, 70, u.x0 + 0.4 * u.width(), 110}, "meGraphics"},
      {"the left of Volume to a tenth into its u (a hair)",
       {60, 70, u.x0 + 0.1 * u.width(), 110},
       "umeGraphics"},
      {"the top 6 pt of Graphics",
       {G_to_s.x0 - 1, G_to_s.y0, G_to_s.x1 + 1, G_to_s.y0 + 6},
       "Volumerapcs"},
      {"the top of Graphics down a quarter of its p's bowl (less than a fifth of its ink)",
       {G_to_s.x0 - 1, G_to_s.y0, G_to_s.x1 + 1, p_ink.y0 + 0.25 * (200 - p_ink.y0)},
       "Volume"},
      {"a small box in the middle of the G",
       {G.centre().x - 0.5, G.centre().y - 0.5, G.centre().x + 0.5, G.centre().y + 0.5},
       "Volumeraphics"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pdf::Bytes out = quorel::burn_document(pristine, {censure(0, c.box)});
    std::string left;
    for (const pdf::PageChar& ch : chars_of(out, 0))
      if (ch.c > ' ') left += static_cast<char>(ch.c);
    EXPECT_EQ(left, c.left);
    // Every pixel of a removed letter's ink box is black.
    const Rendering r = render(out, 0);
    for (const pdf::PageChar& ch : chars) {
      if (ch.c <= ' ' || c.left.find(static_cast<char>(ch.c)) != std::string::npos) continue;
      int light = 0;
      for (int y = static_cast<int>(std::ceil(ch.box.y0)); y < ch.box.y1 - 1; ++y)
        for (int x = static_cast<int>(std::ceil(ch.box.x0)); x < ch.box.x1 - 1; ++x) {
          const auto px = r.at(x, y);
          light += px[0] + px[1] + px[2] > 90;
        }
      EXPECT_EQ(light, 0) << "pixels of the removed " << static_cast<char>(ch.c)
                          << " left uncovered";
    }
  }
}

TEST(BurnRedaction, CensoredAreaIsPaintedBlackAndTextDrawnOverItStays) {
  pdf::Bytes pristine = tight_page();
  pdf::Rect box = word_box(pristine, 0, "Target");
  Annotation over = text_record(0, box.x0, box.y0 - 2, "Visible", 8, "helv", "#FFFFFF");
  // The text comes first in the list: censure boxes are still applied before any drawing.
  pdf::Bytes out = quorel::burn_document(pristine, {over, censure(0, box)});
  std::string text = page_text(out, 0);
  EXPECT_NE(text.find("Visible"), std::string::npos) << text;
  EXPECT_EQ(text.find("Target"), std::string::npos) << text;

  Rendering r = render(out, 0);
  auto px = r.at(static_cast<int>(box.x1) - 2, static_cast<int>(box.y1) - 2);
  EXPECT_LT(px[0] + px[1] + px[2], 60) << "the box is painted black";
}

TEST(BurnRedaction, ImagePixelsUnderTheBoxAreRemovedFromTheImageDataOthersStayWhole) {
  // Im1 (8 × 8, grey 200) drawn over page points x 100–200, y 100–200 and again at x 300–400;
  // an inline 2 × 2 image at x 450–500, y 100–150.
  FixturePage p;
  p.content =
      "q 100 0 0 100 100 592 cm /Im1 Do Q q 100 0 0 100 300 592 cm /Im1 Do Q "
      "q 50 0 0 50 450 642 cm BI /W 2 /H 2 /CS /G /BPC 8 /F /AHx ID 10203040> EI Q";
  pdf::Bytes pristine = make_pdf({p});
  const std::vector<int> grey(64, 200), inline_samples = {0x10, 0x20, 0x30, 0x40};

  // A box over the left half of the first placement.
  auto images = placed_images(quorel::burn_document(pristine, {censure(0, {90, 90, 150, 210})}));
  ASSERT_EQ(images.size(), 3u);
  ASSERT_EQ(images[0].size(), 64u);
  int cleared = images[0][0];
  EXPECT_NE(cleared, 200);
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col)
      EXPECT_EQ(images[0][row * 8 + col], col < 4 ? cleared : 200) << row << "," << col;
  EXPECT_EQ(images[1], grey);
  EXPECT_EQ(images[2], inline_samples);

  // A box beside every image: all stay whole (and, under the sanitizers, are not leaked).
  images = placed_images(quorel::burn_document(pristine, {censure(0, {90, 300, 150, 350})}));
  EXPECT_EQ(images, (std::vector<std::vector<int>>{grey, grey, inline_samples}));
}

// A rule drawn as a 1 × 1 inline image mask stretched over 300 points, as TeX draws table rules
// and fraction bars: a box over a word it touches takes only the part under the box.
TEST(BurnRedaction, RulesDrawnAsTinyImageMasksLoseOnlyThePartUnderTheBox) {
  FixturePage p;
  p.content = times_lines({"Word"}, 700, 11) +
              "\nq 300 0 0 1 60 701 cm BI /W 1 /H 1 /IM true /BPC 1 ID " + std::string(1, '\0') +
              " EI Q";
  pdf::Bytes pristine = make_pdf({p});
  pdf::Rect box = word_box(pristine, 0, "Word");
  ASSERT_LT(box.y0, 792 - 702);
  ASSERT_GT(box.y1, 792 - 701);
  pdf::Bytes out = quorel::burn_document(pristine, {censure(0, box)});
  pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(out));
  pdf::Pixmap pix = pdf::render_page(doc, 0, 1);
  auto dark = [&](int x, int y) { return pix.samples()[y * pix.stride() + x * 3] < 128; };
  const int rule = 792 - 702;  // the rule's row, page points from the top
  EXPECT_TRUE(dark(200, rule) && dark(340, rule)) << "the rule beside the box stays";
  EXPECT_EQ(page_text(out, 0).find("Word"), std::string::npos);
}

// A link the box crosses keeps its parts outside the box, with its target (a table of contents
// line keeps working for the words left), unless its target names the censored word; a link away
// from the box stays as it was.
TEST(BurnRedaction, LinksCrossingTheBoxKeepTheirPartsOutsideUnlessTheTargetNamesTheWord) {
  FixturePage p;
  p.content = times_lines({"Click here now", "Second line"}, 700, 20);
  p.annots = {
      "<< /Type /Annot /Subtype /Link /Rect [70 698 160 709] /A << /S /URI /URI "
      "(https://kept.invalid/) >> >>",
      "<< /Type /Annot /Subtype /Link /QuadPoints [70 685 160 685 70 672 160 672] /Rect [70 672 "
      "160 705] /A << /S /URI /URI (https://quads.invalid/) >> >>",
      "<< /Type /Annot /Subtype /Link /Rect [70 698 160 709] /A << /S /URI /URI "
      "(https://example.invalid/here) >> >>",
      "<< /Type /Annot /Subtype /Link /Rect [300 300 350 320] /A << /S /URI /URI "
      "(https://far.invalid/) >> >>"};
  const pdf::Bytes pristine = make_pdf({p});
  const pdf::Rect here = word_box(pristine, 0, "here");
  const pdf::Rect second = word_box(pristine, 0, "Second");
  const pdf::Bytes out = quorel::burn_document(pristine, {censure(0, here)});
  const std::string all = std::string(out.begin(), out.end()) + decoded_streams(out);
  EXPECT_EQ(all.find("example.invalid"), std::string::npos) << "its target names the word";

  // The links of the saved page by target, with their areas in page points.
  pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(out));
  fz_context* c = pdf::ctx();
  std::map<std::string, std::vector<fz_rect>> links;
  fz_page* page = fz_load_page(c, &doc.raw()->super, 0);
  fz_link* first = fz_load_links(c, page);
  for (fz_link* l = first; l; l = l->next) links[l->uri].push_back(l->rect);
  fz_drop_link(c, first);
  fz_drop_page(c, page);
  ASSERT_EQ(links.count("https://kept.invalid/"), 1u);
  ASSERT_EQ(links.count("https://far.invalid/"), 1u);
  EXPECT_EQ(links["https://far.invalid/"].size(), 1u);
  const auto& kept = links["https://kept.invalid/"];
  ASSERT_EQ(kept.size(), 2u) << "before and after the box";
  for (const fz_rect& r : kept) {
    const pdf::Rect part{r.x0, r.y0, r.x1, r.y1};
    EXPECT_FALSE(part.touches(here)) << r.x0 << " " << r.x1;
    EXPECT_GT(part.width(), 5);
  }
  // The link given by its quadrilateral, over the second line only, is not reached: whole.
  ASSERT_EQ(links.count("https://quads.invalid/"), 1u);
  EXPECT_EQ(links["https://quads.invalid/"].size(), 1u);
  EXPECT_LT(links["https://quads.invalid/"][0].y0, second.y1);
}

TEST(BurnRedaction, ABoxOverNothingLeavesThePageContentAsItWas) {
  // The filter would drop the empty q Q and the identity cm; a page it rewrote loses them.
  const std::string content = "q Q 1 0 0 1 0 0 cm BT /F1 12 Tf 72 700 Td (Keep these words) Tj ET";
  FixturePage p;
  p.content = content;
  const pdf::Bytes pristine = make_pdf({p, p});
  const pdf::Rect word = word_box(pristine, 1, "these");
  const pdf::Bytes out = quorel::burn_document(
      pristine, {censure(0, pdf::Rect{400, 400, 420, 420}), censure(1, word)});

  const std::string streams = decoded_streams(out);
  size_t kept = 0;
  for (size_t at = streams.find(content); at != std::string::npos;
       at = streams.find(content, at + 1))
    ++kept;
  EXPECT_EQ(kept, 1u) << "only the page whose box covers nothing keeps its content";
  EXPECT_NE(page_text(out, 0).find("Keep these words"), std::string::npos);
  const std::string censored = page_text(out, 1);
  EXPECT_EQ(censored.find("these"), std::string::npos) << censored;
  EXPECT_NE(censored.find("Keep"), std::string::npos) << censored;
}

TEST(BurnRedaction, ARewrittenPageKeepsItsNumbersAsTheyWereWritten) {
  // More digits than a float holds: 551.91266 and 551.91264 are one float, 287.99999 is 288.
  const std::string path = "551.91266 304.72827 m 551.91264 304.72827 l 551.91264 300.47624 l S";
  const std::string text = "287.99999 200 Td";
  FixturePage p;
  p.content = "q /GS9 gs 1 J " + path + " Q BT /F1 12 Tf " + text +
              " (Keep) Tj ET BT /F1 12 Tf 72 600 Td (Target) Tj ET";
  p.resources = "/ExtGState << /GS9 << /LW 0.866025403784 >> >>";
  const pdf::Bytes pristine = make_pdf({p});
  const pdf::Bytes out =
      quorel::burn_document(pristine, {censure(0, word_box(pristine, 0, "Target"))});

  const std::string streams = decoded_streams(out);
  EXPECT_FALSE(contains_encoded(streams, "Target"));
  EXPECT_NE(streams.find(path), std::string::npos) << streams;
  EXPECT_NE(streams.find(text), std::string::npos) << streams;
  EXPECT_NE(plain_objects(out).find(".866025403784"), std::string::npos);
}

TEST(BurnRedaction, FormPlacedTwiceLosesTextOnlyUnderTheBox) {
  // Fm1 shows "FormText" at page point (100, 92); the second placement is 300 points right.
  FixturePage p;
  p.content = "q /Fm1 Do Q q 1 0 0 1 300 0 cm /Fm1 Do Q";
  pdf::Bytes pristine = make_pdf({p});
  pdf::Rect first = word_box(pristine, 0, "FormText");
  ASSERT_LT(first.x1, 300);
  pdf::Bytes out = quorel::burn_document(pristine, {censure(0, first)});
  auto chars = chars_of(out, 0);
  std::string text = page_text(out, 0);
  EXPECT_NE(text.find("FormText"), std::string::npos) << text;
  for (const auto& c : chars) EXPECT_GT(c.box.x0, 300) << "kept only in the second placement";
}

TEST(BurnRedaction, Type3GlyphProceduresStillStartWithD0OrD1) {
  // The filter goes into Type 3 glyph procedures too; d0/d1 must stay their first operator
  // (readers reject a glyph that saves the state first).
  FixtureDoc d;
  FixturePage p;
  p.fonts = " /F3 @{0}";
  p.content = "BT /F3 12 Tf 72 700 Td (ab) Tj ET BT /F3 12 Tf 300 700 Td (ba) Tj ET";
  d.pages = {p};
  const std::string filled = "750 0 0 0 700 700 d1 0 0 700 700 re f";
  const std::string framed = "750 0 d0 0 0 m 700 700 l S";
  auto stream = [](const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  d.objects = {
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 "
      "0.001 0 0] /CharProcs << /a @{1} /b @{2} >> /Encoding << /Type /Encoding "
      "/Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 /Widths [750 750] >>",
      stream(filled), stream(framed)};
  pdf::Bytes pristine = make_pdf(d);
  pdf::Bytes out = quorel::burn_document(pristine, {censure(0, word_box(pristine, 0, "ab"))});

  std::string text = page_text(out, 0);
  EXPECT_EQ(text.find("ab"), std::string::npos) << text;
  EXPECT_NE(text.find("ba"), std::string::npos) << text;
  // Every glyph procedure written: only numbers before its d0/d1.
  const std::string streams = decoded_streams(out);
  const std::regex glyph(R"(^[-0-9.\s]*\b(d0|d1)\b)");
  const std::regex glyph_op(R"(\b(d0|d1)\b)");
  int glyphs = 0;
  for (size_t at = 0; (at = streams.find("stream\n", at)) != std::string::npos;) {
    const size_t end = streams.find("endstream", at);
    std::string body = streams.substr(at + 7, end - at - 7);
    at = end == std::string::npos ? end : end + 9;
    if (!std::regex_search(body, glyph_op)) continue;
    ++glyphs;
    EXPECT_TRUE(std::regex_search(body, glyph)) << body;
  }
  EXPECT_EQ(glyphs, 2);
}

TEST(BurnRedaction, TextThatCannotBeRemovedFailsTheBurnNamingThePage) {
  // A tiling pattern's cell draws text: the page's content filter does not reach inside it.
  FixtureDoc d;
  d.pages.resize(2);
  d.pages[1].content = "/Pattern cs /P1 scn 100 600 200 50 re f";
  d.pages[1].resources = "/Pattern << /P1 @{0} >>";
  const std::string cell = "BT /F1 12 Tf 10 20 Td (FormText) Tj ET";
  d.objects = {
      "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 200 50] "
      "/XStep 200 /YStep 50 /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
      "/BaseFont /Times-Roman >> >> >> /Length " +
      std::to_string(cell.size()) + " >>\nstream\n" + cell + "\nendstream"};
  pdf::Bytes pristine = make_pdf(d);
  pdf::Rect box = word_box(pristine, 1, "FormText");
  try {
    quorel::burn_document(pristine, {censure(1, box)});
    FAIL() << "the burn should fail";
  } catch (const quorel::BurnError& e) {
    std::string m = e.what();
    EXPECT_EQ(m.rfind("page 2: ", 0), 0u) << m;
    EXPECT_NE(m.find("FormText"), std::string::npos) << m;
    EXPECT_NE(m.find("tiling pattern cannot be removed: /P1 (object 11)"), std::string::npos) << m;
  }
}

TEST(BurnRedaction, FileWithOnlyAnOwnerPasswordIsRedactedIntoAReadableFile) {
  pdf::Bytes pristine = testpdf::encrypt(tight_page(), "", "owner");
  pdf::Bytes out = quorel::burn_document(pristine, {censure(0, word_box(pristine, 0, "Target"))});
  std::string text = page_text(out, 0);
  EXPECT_EQ(text.find("Target"), std::string::npos) << text;
  EXPECT_NE(text.find("Below words stay too"), std::string::npos) << text;
  auto f = write_temp(out, "owner_out.pdf");
  EXPECT_TRUE(sound(f));
}

// A protected file keeps its protection through a burn: the same encryption, the same
// passwords, and the censored word gone under it; without `keep_encryption` it comes out open.
TEST(BurnRedaction, AProtectedFileIsWrittenWithItsProtection) {
  const pdf::Bytes plain = tight_page();
  const pdf::Rect box = word_box(plain, 0, "Target");
  struct Case {
    const char* what;
    std::string user, owner;
    bool aes128;
    std::string password;  // what the user types ("" when the file opens without one)
  };
  const Case cases[] = {
      {"owner password only, AES-256", "", "owner", false, ""},
      {"user password, AES-256, opened with it", "user", "owner", false, "user"},
      {"user password, AES-256, opened with the owner's", "user", "owner", false, "owner"},
      {"user password, AES-128", "user", "owner", true, "user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pristine =
        std::make_shared<const pdf::Bytes>(testpdf::encrypt(plain, c.user, c.owner, c.aes128));
    const std::string before = protection_of(write_temp(*pristine, "protect_locked.pdf"), c.owner);
    const quorel::AnnotationList records = {censure(0, box), text_record(0, 72, 300, "Ajout")};
    pdf::Bytes out = quorel::burn_document(pristine, records, {.password = c.password});

    auto f = write_temp(out, "protect_out.pdf");
    EXPECT_TRUE(sound(f, c.owner));
    EXPECT_EQ(protection_of(f, c.owner), before);
    EXPECT_NE(before.find("R = "), std::string::npos) << before;
    // The same passwords open it; the user password is asked for again.
    if (!c.user.empty()) {
      EXPECT_THROW(pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(out)),
                   pdf::PasswordError);
    }
    for (const std::string& pw : {c.user, c.owner}) {
      if (c.user.empty() && pw == c.user) continue;
      pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(out), pw);
      std::string text;
      for (const quorel::Word& w : quorel::get_page_words(doc, 0)) text += w.text + " ";
      EXPECT_EQ(text.find("Target"), std::string::npos) << text;
      EXPECT_NE(text.find("Below words stay too"), std::string::npos) << text;
      EXPECT_NE(text.find("Ajout"), std::string::npos) << text;
    }
    // Removing the protection gives a file that opens without a password.
    pdf::Bytes open_copy = quorel::burn_document(
        pristine, records, {.password = c.password, .keep_encryption = false});
    EXPECT_EQ(std::string(open_copy.begin(), open_copy.end()).find("/Encrypt"), std::string::npos);
    EXPECT_NO_THROW(pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(open_copy)));
  }
}

TEST(Document, APasswordOpensAProtectedFileAndAWrongOneIsToldApart) {
  auto locked = std::make_shared<const pdf::Bytes>(
      testpdf::encrypt(testpdf::build_pdf({testpdf::text_page({"Secret"})}), "user", "owner"));
  for (const char* wrong : {"", "nope"}) {
    SCOPED_TRACE(wrong);
    try {
      pdf::Document::open_bytes(locked, wrong);
      FAIL() << "opened";
    } catch (const pdf::PasswordError& e) {
      EXPECT_EQ(e.wrong(), std::string(wrong) != "");
    }
  }
  for (const char* right : {"user", "owner"}) {
    pdf::Document doc = pdf::Document::open_bytes(locked, right);
    EXPECT_EQ(doc.password(), right);
    EXPECT_TRUE(doc.encrypted());
    EXPECT_EQ(quorel::get_page_words(doc, 0).at(0).text, "Secret");
  }
  pdf::Document open = pdf::Document::open_bytes(
      std::make_shared<const pdf::Bytes>(testpdf::build_pdf({testpdf::text_page({"Open"})})),
      "ignored");
  EXPECT_EQ(open.password(), "") << "kept only when it was needed";
  EXPECT_FALSE(open.encrypted());
}
