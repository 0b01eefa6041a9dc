// Objects drawn into the pages: where they land, what readers extract, how the file is written.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>

#include "model/canvas_geometry.h"
#include "model/shape_outline.h"
#include "pdf/fonts.h"
#include "pdf/ops/burn.h"
#include "pdf/page_drawing.h"
#include "pdf/render.h"
#include "pdf/write.h"
#include "support/burn_fixtures.h"
#include "support/tools.h"

using namespace burn_test;
using quorel::Annotation;
using quorel::burn_document;

namespace {

// Overlapping matches count separately, because the search resumes one character after the last
// hit: "aa" occurs twice in "aaa".
size_t count_of(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

// Thresholds instead of exact values let a renderer's small colour deviations pass, while a blend
// with the white page still fails.
bool is_red(const std::array<int, 3>& px) {
  return px[0] > 200 && px[1] < 60 && px[2] < 60;
}
bool is_white(const std::array<int, 3>& px) {
  return px[0] > 240 && px[1] > 240 && px[2] > 240;
}

// Every path of the content streams built of m and l operators, in order.
std::vector<std::vector<quorel::Point>> paths_in(const std::string& streams) {
  // Only plain decimal numbers followed by m or l and a line break match. Curves and the closing h
  // leave no trace, so a closed polygon shows its return to the start only if the writer repeats
  // the first corner as an l.
  static const std::regex op(R"((-?[0-9.]+) (-?[0-9.]+) ([ml])\n)");
  std::vector<std::vector<quorel::Point>> paths;
  for (auto it = std::sregex_iterator(streams.begin(), streams.end(), op);
       it != std::sregex_iterator(); ++it) {
    const quorel::Point p{std::stod((*it)[1]), std::stod((*it)[2])};
    // An l that comes before any m also opens a path, so back() on the next line never meets an
    // empty list.
    if ((*it)[3] == "m" || paths.empty()) paths.emplace_back();
    paths.back().push_back(p);
  }
  return paths;
}

// The file's objects as text (the writer packs most of them into compressed object streams).
std::string text_of(const pdf::Bytes& b) {
  return plain_objects(b);
}

}  // namespace

TEST(BurnDrawing, TextsExtractExactlyWithTheirBaselineAt85PercentOfTheSize) {
  struct Case {
    const char* font;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"helv", "Éditeur é è à ç ô œ € Ÿ « » ’ — fin"},
      {"tiro", "Καλημέρα κόσμε"},
      {"cour", "Привет, мир"},
      {"helvb", "Prix 5 € : Ωmega Ж"},
      {"tiroi", "日本語のテキスト"},
      {"helv", "Bravo 😀 fin"},  // beyond 16 bits
  };
  quorel::AnnotationList records;
  // Steps of 50 points give every text its own baseline (117, 167, 217 and so on), which lets the
  // check below find a line by its height alone.
  for (size_t i = 0; i < cases.size(); ++i)
    records.push_back(text_record(0, 72, 100 + 50.0 * i, cases[i].text, 20, cases[i].font));
  pdf::Bytes out = burn_document(make_pdf({FixturePage{}}), records);

  std::string text = page_text(out, 0);
  for (const auto& c : cases)
    EXPECT_NE(text.find(c.text), std::string::npos) << c.text << "\n" << text;
  // First glyph of each line: on the baseline y + 0.85 × 20.
  auto chars = chars_of(out, 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    double baseline = 100 + 50.0 * i + 17;
    // This takes the first match in extraction order, so the x check after it also requires that
    // extraction starts at the left end of the line.
    auto first = std::find_if(chars.begin(), chars.end(), [&](const pdf::PageChar& ch) {
      return std::fabs(ch.origin.y - baseline) < 0.01;
    });
    ASSERT_NE(first, chars.end()) << "no glyph on baseline " << baseline;
    EXPECT_NEAR(first->origin.x, 72, 0.01);
  }
#ifndef _WIN32  // poppler is a Linux program; MuPDF's extraction above is the check there
  // The final "-" makes pdftotext print the text instead of writing it to a file.
  const std::string poppler =
      testsupport::tool_output({"pdftotext", write_temp(out, "texts.pdf").string(), "-"});
  for (const auto& c : cases)
    EXPECT_NE(poppler.find(c.text), std::string::npos) << c.text << "\n" << poppler;
#endif
}

TEST(BurnDrawing, FallbackFontIsEmbeddedOnlyWhenATextNeedsIt) {
  pdf::Bytes pristine = make_pdf({FixturePage{}});
  pdf::Bytes latin = burn_document(pristine, {text_record(0, 72, 72, "Œuvre à été « payée » 5 €")});
  pdf::Bytes greek = burn_document(pristine, {text_record(0, 72, 72, "Ωmega")});
  // "FontFile" is also a prefix of FontFile2 and FontFile3, so this rules out an embedded font
  // program of any kind, although the text has accents, guillemets and a euro sign.
  EXPECT_EQ(text_of(latin).find("FontFile"), std::string::npos);
  EXPECT_NE(text_of(greek).find("FontFile2"), std::string::npos);
  EXPECT_NE(text_of(greek).find("DejaVu"), std::string::npos);
}

TEST(BurnDrawing, FallbackFontsAreCutToTheGlyphsUsedWithoutChangingWhatShowsOrExtracts) {
  struct Case {
    const char* font;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"helv", "Ἀθῆναι ώρα ΐ"},  // accented Greek: composite glyphs, whose parts must stay
      {"tirob", "Щука, ёж и Ґ"}, {"couri", "Ωmega ≠ ∑ →"},
      {"helv", "日本語と中文"},  {"helv", "Bravo 😀 fin"},
  };
  // Goes through the drawing classes directly, since the choice between whole and cut fonts is an
  // argument of FontSet::finish. The fonts are finished after the drawing, when every text has
  // been drawn and the glyphs in use are settled.
  auto save = [&](bool subset) {
    pdf::Document doc =
        pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(make_pdf({FixturePage{}})));
    pdf::FontSet fonts(doc);
    pdf::PageDrawing drawing(doc, fonts, 0);
    for (size_t i = 0; i < cases.size(); ++i)
      drawing.text(72, 120 + 50.0 * i, cases[i].text, cases[i].font, 20, {0, 0, 0});
    drawing.finish();
    fonts.finish(subset);
    return pdf::write_document(doc).bytes;
  };
  const pdf::Bytes whole = save(false);
  const pdf::Bytes subset = save(true);
  // Without this, the comparisons below would also hold if nothing had been cut.
  EXPECT_LT(subset.size(), whole.size());
  // PDF marks a subset font by putting a tag of six capitals and a plus sign before its name, so
  // the plus shows that the font was written as a subset.
  EXPECT_NE(text_of(subset).find("+DejaVuSans"), std::string::npos);
  // The same pixels through both engines, the same text through both (the text maps).
  auto mupdf_pixels = [](const pdf::Bytes& b) {
    const pdf::Pixmap pix =
        pdf::render_page(pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(b)), 0, 1.5);
    // The samples are copied out because the pixmap is destroyed when the lambda returns.
    return std::vector<unsigned char>(
        pix.samples(),
        pix.samples() + static_cast<size_t>(pix.stride()) * static_cast<size_t>(pix.height()));
  };
  EXPECT_EQ(mupdf_pixels(subset), mupdf_pixels(whole));
  const Rendering poppler_subset = render(subset, 0);
  // Two empty renderings would compare equal, so the first must have a size before the pixels mean
  // anything.
  ASSERT_GT(poppler_subset.width, 0);
  EXPECT_EQ(poppler_subset.rgb, render(whole, 0).rgb);
  EXPECT_EQ(page_text(subset, 0), page_text(whole, 0));
#ifndef _WIN32  // qpdf and poppler are Linux programs; MuPDF's checks above run there
  const std::string file = write_temp(subset, "subset.pdf").string();
  testsupport::tool_output({"qpdf", "--check", file});
  // poppler's complaints would show in its error output
  const testsupport::ProcessResult poppler = testsupport::run_process({"pdftotext", file, "-"});
  // The whole-font file is the yardstick: a message that poppler prints for both files is
  // accepted, one that only the subset provokes is not. The loop at the end covers the case where
  // both files extract equally badly.
  const testsupport::ProcessResult poppler_whole =
      testsupport::run_process({"pdftotext", write_temp(whole, "whole.pdf").string(), "-"});
  ASSERT_EQ(poppler.status, 0) << poppler.err;
  EXPECT_EQ(poppler.out + poppler.err, poppler_whole.out + poppler_whole.err);
  for (const auto& c : cases)
    EXPECT_NE(poppler.out.find(c.text), std::string::npos) << c.text << "\n" << poppler.out;
#endif
}

TEST(BurnDrawing, ShapesFollowTheRotationFormulaAndWidthZeroMeansNoOutline) {
  // The box at 100,100 of 100 × 50 turns about its centre, 150,125. Its first corner lies (-50,
  // -25) from there; a quarter turn with y pointing down makes that (25, -50), hence 175 75 in the
  // stream. The line runs from that corner to the opposite one, (50, 25) from the centre, which
  // lands on 125 175.
  quorel::AnnotationList records = {
      shape_record(0, "rectangle", 100, 100, 100, 50, 90),
      shape_record(0, "line", 100, 100, 100, 50, 90),
      shape_record(0, "triangle", 300, 300, 40, 40, 0, true, 0, "#00FF00"),  // fill only
      shape_record(0, "circle", 400, 400, 40, 20, 45, false, 0),  // neither: nothing drawn
      shape_record(0, "hexagon", 10, 10, 5, 5),                   // unknown: nothing drawn
  };
  pdf::Bytes out = burn_document(make_pdf({FixturePage{}}), records);
  std::string streams = decoded_streams(out);
  EXPECT_NE(streams.find("175 75 m\n175 175 l\n125 175 l\n125 75 l\n175 75 l\nh\nS"),
            std::string::npos);
  EXPECT_NE(streams.find("175 75 m\n125 175 l\nS"), std::string::npos);
  EXPECT_NE(streams.find("320 300 m\n300 340 l\n340 340 l\n320 300 l\nh\nf"), std::string::npos);
  // A circle would need curve operators, and no other shape here uses them, so a count of zero
  // proves that it was left out.
  EXPECT_EQ(count_of(streams, " c\n"), 0u) << "the invisible circle is not drawn";
  EXPECT_EQ(count_of(streams, " w\n"), 2u) << "only the two stroked shapes set a width";
}

// The canvas and the saved file take a turned shape from the one outline: the canvas through the
// page-to-canvas transform, the file as it is (closed polygons repeat their first corner).
TEST(BurnDrawing, ATurnedShapeIsShownAndSavedAlongOneOutline) {
  // Scale and offset must be the same numbers that shape_geometry receives below, where they come
  // in another order: offset first, scale last.
  const quorel::PageToCanvas to_canvas(1.75, {20, 3130});
  for (const char* kind : {"rectangle", "triangle", "line"}) {
    // An angle of 33 degrees gives corners that are not round numbers, so a differing centre or
    // direction of rotation cannot go unnoticed as it could at a right angle.
    const Annotation a = shape_record(0, kind, 120, 200, 90, 40, 33);
    const quorel::ShapeOutline outline = quorel::shape_outline(a);
    // Besides keeping front() valid below, this stops two empty outlines from passing as equal.
    ASSERT_FALSE(outline.points.empty()) << kind;

    const quorel::ShapeGeometry canvas = quorel::shape_geometry(a, 20, 3130, 1.75);
    EXPECT_EQ(canvas.item, outline.item) << kind;
    // Exact equality, unlike the tolerance used for the file: both sides are computed in memory,
    // whereas the file's coordinates have been through decimal text.
    EXPECT_EQ(canvas.points, quorel::transformed(outline, to_canvas).points) << kind;

    const std::string streams = decoded_streams(burn_document(make_pdf({FixturePage{}}), {a}));
    const auto paths = paths_in(streams);
    ASSERT_EQ(paths.size(), 1u) << kind << "\n" << streams;
    std::vector<quorel::Point> want = outline.points;
    // A rectangle's four corners thus become five points in the file, while a line keeps its two.
    if (outline.item == quorel::ShapeItem::polygon) want.push_back(want.front());
    ASSERT_EQ(paths[0].size(), want.size()) << kind;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(paths[0][i].x, want[i].x, 1e-4) << kind << " point " << i;
      EXPECT_NEAR(paths[0][i].y, want[i].y, 1e-4) << kind << " point " << i;
    }
  }
}

TEST(BurnDrawing, ObjectsLandWherePagePointsSayOnRotatedOffsetAndUnbalancedPages) {
  struct Case {
    const char* name;
    FixturePage page;
  };
  auto page = [](int rotate, const char* media, const char* crop, const char* content) {
    FixturePage p;
    p.rotate = rotate;
    p.media_box = media;
    p.crop_box = crop;
    p.content = content;
    return p;
  };
  const char* old_text = "BT /F1 12 Tf 200 500 Td (Old) Tj ET";
  // The last two cases leave the graphics state unbalanced. After the unclosed q, a scale of 2 is
  // still in force and would double whatever is drawn next unless the old content is isolated. The
  // stray Q operators pop more states than the page pushed, so a single q put in front of the old
  // content would not protect what follows. In the offset box, 300 600 is the same 200 500 from
  // the box's corner as on the plain page.
  const std::vector<Case> cases = {
      {"plain", page(0, "0 0 612 792", "", old_text)},
      {"rotate 90", page(90, "0 0 612 792", "", old_text)},
      {"rotate 180", page(180, "0 0 612 792", "", old_text)},
      {"rotate 270", page(270, "0 0 612 792", "", old_text)},
      {"offset media box", page(0, "100 100 712 892", "", "BT /F1 12 Tf 300 600 Td (Old) Tj ET")},
      {"crop box", page(90, "0 0 612 792", "50 60 560 740", old_text)},
      {"unclosed q",
       page(0, "0 0 612 792", "", "q 2 0 0 2 0 0 cm q BT /F1 12 Tf 100 200 Td (Old) Tj ET")},
      {"stray Q",
       page(0, "0 0 612 792", "", "Q 0.5 0 0 0.5 0 0 cm BT /F1 12 Tf 400 1000 Td (Old) Tj ET Q Q")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdf::Bytes pristine = make_pdf({c.page});
    // Measured before burning, so the test needs no expected position for the old word on each
    // kind of page.
    pdf::Rect old_before = word_box(pristine, 0, "Old");
    quorel::AnnotationList records = {
        shape_record(0, "rectangle", 100, 150, 60, 40, 0, true, 0, "#FF0000"),
        text_record(0, 300, 300, "Mark", 20),
    };
    pdf::Bytes out = burn_document(pristine, records);

    pdf::Rect old_after = word_box(out, 0, "Old");
    EXPECT_NEAR(old_after.x0, old_before.x0, 0.01) << "old content unchanged";
    EXPECT_NEAR(old_after.y0, old_before.y0, 0.01);
    auto chars = chars_of(out, 0);
    // "Old" contains no M, so this can only be the first letter of the new text, whose baseline is
    // 300 + 0.85 × 20 = 317.
    auto mark = std::find_if(chars.begin(), chars.end(), [](auto& ch) { return ch.c == 'M'; });
    ASSERT_NE(mark, chars.end());
    EXPECT_NEAR(mark->origin.x, 300, 0.01);
    EXPECT_NEAR(mark->origin.y, 317, 0.01);

    Rendering r = render(out, 0);
    // The rectangle covers x 100 to 160 and y 150 to 190. The red probes are its middle and points
    // two or three units inside two opposite corners; the white ones lie three units beyond each
    // side. The same numbers serve every case because objects are placed on the page as it is
    // shown, whatever its rotation or boxes.
    EXPECT_TRUE(is_red(r.at(130, 170)));
    EXPECT_TRUE(is_red(r.at(102, 152)));
    EXPECT_TRUE(is_red(r.at(157, 187)));
    EXPECT_TRUE(is_white(r.at(97, 170)));
    EXPECT_TRUE(is_white(r.at(163, 170)));
    EXPECT_TRUE(is_white(r.at(130, 147)));
    EXPECT_TRUE(is_white(r.at(130, 193)));
  }
}

TEST(BurnDrawing, PicturesAreStretchedIntoTheirBoxAndUnreadableOnesAreSkipped) {
  pdf::Bytes ppm_bytes;
  // A binary PPM of 4 × 2 pixels with 8 bits per channel, so the loop below must supply eight RGB
  // triples.
  std::string header = "P6\n4 2\n255\n";
  ppm_bytes.assign(header.begin(), header.end());
  for (int i = 0; i < 8; ++i) ppm_bytes.insert(ppm_bytes.end(), {255, 0, 0});
  std::string picture = write_temp(ppm_bytes, "red.ppm").string();
  std::string garbage = write_temp(pdf::Bytes(100, 'x'), "broken.png").string();
  std::string missing = picture + ".deleted";

  quorel::AnnotationList records = {
      image_record(0, picture, 100, 150, 60, 40),
      image_record(0, missing, 300, 300, 50, 50),
      image_record(0, garbage, 300, 400, 50, 50),
      image_record(0, "", 300, 500, 50, 50),
  };
  // The copy has no size of its own, so it should fill x 400 to 500 and y 150 to 250; the last two
  // probes sit five units either side of its right edge.
  records.push_back(records[0]);
  records.back().width.reset();  // 100 × 100 by default
  records.back().height.reset();
  records.back().x = 400;
  quorel::BurnReport report;
  pdf::Bytes out = burn_document(make_pdf({FixturePage{}}), records, {}, &report);

  // The record with an empty path draws nothing and is not reported either. The other two are
  // reported in the order of the records.
  ASSERT_EQ(report.skipped_pictures.size(), 2u);
  EXPECT_EQ(report.skipped_pictures[0].image_path, missing);
  EXPECT_EQ(report.skipped_pictures[1].image_path, garbage);
  // The editor's policy: the missing file is still left out, the unreadable one fails the burn.
  try {
    burn_document(make_pdf({FixturePage{}}), records, {.fail_on_unreadable_picture = true});
    ADD_FAILURE() << "the unreadable picture was left out";
  } catch (const quorel::BurnError& e) {
    // rfind with position 0 tests for a prefix. Pages count from 1 in messages but from 0 in
    // records.
    EXPECT_EQ(std::string(e.what()).rfind("page 1: cannot read the picture " + garbage, 0), 0u)
        << e.what();
  }
  // Index 2 is the unreadable picture. What remains includes the missing file and the empty path,
  // and neither may fail the burn even under the strict option.
  records.erase(records.begin() + 2);
  EXPECT_NO_THROW(
      burn_document(make_pdf({FixturePage{}}), records, {.fail_on_unreadable_picture = true}));
  Rendering r = render(out, 0);
  // The picture is twice as wide as high, its box only one and a half times. Fitted with its
  // proportions kept it would be 60 × 30 and leave part of the box white; red near both the top
  // left and the bottom right corner shows that it was stretched.
  EXPECT_TRUE(is_red(r.at(101, 151)));
  EXPECT_TRUE(is_red(r.at(158, 188)));
  EXPECT_TRUE(is_white(r.at(97, 170)));
  EXPECT_TRUE(is_white(r.at(163, 170)));
  EXPECT_TRUE(is_red(r.at(495, 245)));
  EXPECT_TRUE(is_white(r.at(505, 245)));
}

TEST(BurnDrawing, CompressImagesFalseLeavesImagesUndeflatedOtherStreamsDeflated) {
  FixturePage p;
  p.content = "q 100 0 0 100 100 592 cm /Im1 Do Q BT /F1 12 Tf 72 72 Td (Some old text) Tj ET";
  pdf::Bytes pristine = make_pdf({p});
  quorel::AnnotationList records = {text_record(0, 72, 300, "New text")};
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compress images" : "leave images");
    // The bare {compress} sets the first field of the options, so reordering those fields would
    // change what this test exercises.
    std::string file = text_of(burn_document(pristine, records, {compress}));
    // Matches up to the first ">>" that is followed by "stream", letting nested dictionaries
    // through. A match begins at the first "<<" after the previous one, so it can also take in
    // plain objects that stand before the stream.
    std::regex dict(R"(<<((?:(?!>>\s*stream)[\s\S])*)>>\s*stream)");
    int images = 0, others = 0;
    for (std::sregex_iterator it(file.begin(), file.end(), dict), end; it != end; ++it) {
      std::string d = (*it)[1];
      bool deflated = d.find("/FlateDecode") != std::string::npos;
      if (d.find("/Subtype/Image") != std::string::npos) {
        ++images;
        EXPECT_EQ(deflated, compress) << d;
      } else {
        ++others;
        EXPECT_TRUE(deflated) << d;
      }
    }
    // The counts keep the loop from passing just because the pattern matched nothing.
    EXPECT_EQ(images, 1);
    EXPECT_GE(others, 2);
  }
}

TEST(BurnDrawing, IdenticalObjectsAreWrittenOnceAndStreamsOfTheSameSizeKeepTheirData) {
  // Two copies of a font chain: identical file streams, then the descriptors that become
  // identical once the streams are one, then the fonts. Two images alike but for their data.
  const std::string font = "<< /Type /Font /Subtype /TrueType /BaseFont /Twin /FontDescriptor ";
  const std::string image =
      "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Length 4 >>\nstream\n";
  FixtureDoc d;
  // The number in @{n} is an index into this list, from 0: entries 0 to 2 are one font chain, 3 to
  // 5 its copy, 6 and 7 the images.
  d.objects = {font + "@{1} >>",
               "<< /Type /FontDescriptor /FontName /Twin /Flags 32 /FontFile2 @{2} >>",
               "<< /Length 12 >>\nstream\nTWINFONTDATA\nendstream",
               font + "@{4} >>",
               "<< /Type /FontDescriptor /FontName /Twin /Flags 32 /FontFile2 @{5} >>",
               "<< /Length 12 >>\nstream\nTWINFONTDATA\nendstream",
               image + "ABCD\nendstream",
               image + "WXYZ\nendstream"};
  // Each page uses one font chain and one image, so both copies are in use and only merging can
  // reduce them to one.
  for (int k : {0, 3}) {
    FixturePage p;
    p.fonts = " /F3 @{" + std::to_string(k) + "}";
    p.resources = "/XObject << /Im9 @{" + std::to_string(k == 0 ? 6 : 7) + "} >>";
    p.content = "BT /F3 12 Tf 72 72 Td (x) Tj ET q 10 0 0 10 0 0 cm /Im9 Do Q";
    d.pages.push_back(p);
  }
  // No records are passed: identical objects are merged even when nothing is drawn.
  const pdf::Bytes out = burn_document(make_pdf(d), {});
  const std::string file = text_of(out);
  // Each chain names /Twin twice, as BaseFont and as FontName, so four would mean that nothing was
  // merged and three that only the descriptors were.
  EXPECT_EQ(count_of(file, "/Twin"), 2u) << file;  // one font and one descriptor
  const std::string data = decoded_streams(out);
  EXPECT_EQ(count_of(data, "TWINFONTDATA"), 1u);
  // The two images have equal dictionaries and lengths, so both survive only if the stream data is
  // compared too.
  EXPECT_NE(data.find("ABCD"), std::string::npos);
  EXPECT_NE(data.find("WXYZ"), std::string::npos);
}

TEST(BurnDrawing, EachBurnStartsFromThePristineBytes) {
  pdf::Bytes pristine = make_pdf({FixturePage{}, FixturePage{}});
  const pdf::Bytes copy = pristine;
  quorel::AnnotationList records = {text_record(1, 72, 72, "Once")};
  pdf::Bytes first = burn_document(pristine, records);
  pdf::Bytes second = burn_document(pristine, records);
  EXPECT_EQ(pristine, copy);
  // Had the first burn altered its input, the second would start from a page that already held the
  // text and "Once" would appear twice. The untouched first page must stay without text.
  for (const auto* out : {&first, &second}) {
    EXPECT_EQ(count_of(page_text(*out, 1), "Once"), 1u);
    EXPECT_EQ(page_text(*out, 0), "");
  }
}

TEST(BurnDrawing, FailuresSayWhyAndNameThePage) {
  struct Case {
    pdf::Bytes pristine;
    quorel::AnnotationList records;
    std::string starts_with;
  };
  std::string junk = "%PDF-1.4 this is not a document";
  Annotation bad_colour = text_record(1, 72, 72, "x", 12, "helv", "not a colour");
  // The empty prefix matches any message, so the first case only requires that there is one. The
  // bad colour sits on page index 1, which the message must call page 2.
  const std::vector<Case> cases = {
      {pdf::Bytes(junk.begin(), junk.end()), {}, ""},
      {make_pdf({FixturePage{}, FixturePage{}}), {bad_colour}, "page 2: "},
  };
  for (const auto& c : cases) {
    try {
      burn_document(c.pristine, c.records);
      ADD_FAILURE() << "no error";
    } catch (const quorel::BurnError& e) {
      // Only BurnError is caught, so an exception of another type escapes the loop and fails the
      // test.
      std::string m = e.what();
      EXPECT_FALSE(m.empty());
      EXPECT_EQ(m.rfind(c.starts_with, 0), 0u) << m;
    }
  }
}
