// A censure box changes nothing outside itself: each document below is put through the corpus
// check of the save path (bench/corpus/corpus_check.cpp) that runs over real manuals in
// `make bench-corpus`: one small box in an empty corner of every page, over a 1-pt mark so
// that the redaction takes something away and rewrites the page (--mark), burned and saved,
// then every pixel outside the boxes the same at 50 dpi and no poppler warning the input did
// not have. The documents hold what real manuals broke in the save path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/burn_fixtures.h"
#include "support/pdf_builder.h"
#include "support/tools.h"

using namespace burn_test;

namespace {

FixturePage page(const std::string& content, const std::string& resources = "",
                 const std::string& fonts = "") {
  FixturePage p;
  p.media_box = "0 0 400 400";
  p.content = content;
  p.resources = resources;
  p.fonts = fonts;
  return p;
}

// The check's report line and exit status.
struct Checked {
  std::string report;
  int status = -1;
};

Checked corpus_check(const std::filesystem::path& pdf, const std::filesystem::path& work) {
  const testsupport::ProcessResult run =
      testsupport::run_process({QUOREL_CORPUS_CHECK_PATH, "--mark", pdf.string(), work.string()});
  return {run.out + run.err, run.status};
}

struct Case {
  const char* name;
  FixtureDoc doc;
};

// A gradient from black to white across the page (axial, in `space`).
std::string axial(const std::string& space, const std::string& c0, const std::string& c1) {
  return "<< /ShadingType 2 /ColorSpace /" + space +
         " /Coords [20 0 380 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [" + c0 + "] /C1 [" +
         c1 + "] /N 1 >> >>";
}

std::vector<Case> cases() {
  std::vector<Case> all;
  {
    // One ExtGState dictionary for both pages, its soft masks direct objects in it.
    Case c{"soft masks in an ExtGState dictionary the pages share", {}};
    c.doc.objects = {
        "<< /GS1 << /SMask << /S /Luminosity /G @{1} >> >> /GS2 << /ca 0.5 /CA 0.5 >> >>",
        stream("/Type /XObject /Subtype /Form /BBox [0 0 400 400] /Group << /S /Transparency "
               "/CS /DeviceGray >> /Resources << /Shading << /Sh1 @{2} >> >>",
               "/Sh1 sh"),
        axial("DeviceGray", "0", "1")};
    const std::string content =
        "q /GS1 gs 1 0 0 rg 20 20 360 360 re f Q q /GS2 gs 0 0 1 rg 100 100 200 200 re f Q";
    c.doc.pages = {page(content, "/ExtGState @{0}"), page(content, "/ExtGState @{0}")};
    all.push_back(c);
  }
  {
    Case c{"shadings: sh in a clip, a shading pattern", {}};
    c.doc.objects = {axial("DeviceRGB", "1 0 0", "0 0 1"), "<< /PatternType 2 /Shading @{0} >>"};
    c.doc.pages = {
        page("q 20 200 360 180 re W n /Sh1 sh Q "
             "q /Pattern cs /P1 scn 40 20 m 360 20 l 200 180 l h f Q",
             "/Shading << /Sh1 @{0} >> /Pattern << /P1 @{1} >>")};
    all.push_back(c);
  }
  {
    // The form sets again what its caller changed: width 1, butt caps.
    Case c{"hairlines (0 w), and the line state a form sets", {}};
    c.doc.form_content =
        "1 w 0 J 20 300 m 380 300 l S 0 w 20 280 m 380 280 l S "
        "2 w 10 M 1 j 20 200 m 200 250 l 380 200 l S";
    c.doc.pages = {
        page("0 w 20 380 m 380 380 l S 0.4 w 2 J 20 360 m 380 360 l S "
             "/Fm1 Do 20 100 m 380 100 l S 0 w 20 80 m 380 80 l S")};
    all.push_back(c);
  }
  {
    // A frame's bevel as PSTricks draws it: fills of no area, through a repeated point.
    Case c{"fills of no area through a repeated point", {}};
    c.doc.pages = {
        page("0.65 g 206.484 374.152 m 176.929 374.152 l 236.04 374.152 l "
             "236.04 374.152 l f 0.35 g 206.484 361.311 m 176.929 361.311 l "
             "236.04 361.311 l 236.04 361.311 l f")};
    all.push_back(c);
  }
  {
    // The form shows text in its caller's font and sets the spacing and scaling back.
    Case c{"text a form shows in its caller's font, spacing and scaling", {}};
    c.doc.form_content =
        "BT 40 300 Td (Inherited font) Tj 0 -20 Td 0 Tc (No spacing) Tj 0 -20 Td 100 Tz "
        "(Full width) Tj ET";
    c.doc.pages = {page("BT /F2 14 Tf 2 Tc 80 Tz 40 350 Td (Caller) Tj ET /Fm1 Do")};
    all.push_back(c);
  }
  {
    Case c{"Type 3 glyphs (d0 and d1)", {}};
    c.doc.objects = {
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 "
        "0 0] /CharProcs << /sq @{1} /tri @{2} >> /Encoding << /Type /Encoding /Differences [65 "
        "/sq /tri] >> /FirstChar 65 /LastChar 66 /Widths [1000 1000] /Resources << >> >>",
        stream("", "1000 0 0 0 1000 1000 d1 100 100 800 800 re f"),
        stream("", "1000 0 d0 1 0 0 rg 0 0 m 1000 0 l 500 1000 l f")};
    c.doc.pages = {page("BT /F3 24 Tf 50 300 Td (ABAB) Tj 0 -40 Td (BA) Tj ET", "", " /F3 @{0}")};
    all.push_back(c);
  }
  {
    Case c{"a form drawn twice on a page and once on the next", {}};
    c.doc.form_content = "BT /F1 12 Tf 40 300 Td (Form text) Tj ET 0 0 1 RG 40 290 m 200 290 l S";
    c.doc.pages = {page("/Fm1 Do q 0.5 0 0 0.5 150 50 cm /Fm1 Do Q"), page("/Fm1 Do")};
    all.push_back(c);
  }
  {
    Case c{"inline images: grey, RGB in hex, a mask", {}};
    c.doc.pages = {page(std::string("q 100 0 0 100 50 250 cm BI /W 4 /H 4 /CS /G /BPC 8 ID ") +
                        "\x10\x30\x50\x70\x90\xB0\xD0\xF0\x20\x40\x60\x80\xA0\xC0\xE0\xFF" +
                        " EI Q q 50 0 0 50 200 100 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F /AHx ID "
                        "ff000000ff000000ffffff00> EI Q 0 0 1 rg q 100 0 0 20 200 300 cm "
                        "BI /W 8 /H 1 /IM true ID \xAA EI Q")};
    all.push_back(c);
  }
  {
    // As a TeX manual sets it: cm operators that sum to nothing, Td chains, TJ kerning, and
    // lines starting at x = 90 or 118.8, on a pixel's edge at 50 dpi; a line scaled by Tz.
    Case c{"text on a pixel's edge after cm and Td chains and kerning", {}};
    c.doc.pages = {page(
        "1 0 0 1 90 373.948 cm 0 0 0 rg 1 0 0 1 432 0 cm 1 0 0 1 -432 -13.948 cm "
        "1 0 0 1 -90 -360 cm BT /F1 14.3462 Tf 90 330.96 Td [(R)]TJ /F1 10.9091 Tf 161.485 "
        "20.082 Td [(F)83(requen)28(tly)-333(Ask)28(ed)]TJ 70.727 -12.951 Td [(V)83(ersion)]TJ "
        "-142.212 -100.104 Td [(Kurt)-375(Hornik)]TJ 0 -16.936 Td [(and)-375(the)]TJ ET "
        "1 0 0 1 522 333.948 cm 1 0 0 1 -403.2 -49.814 cm 1 0 0 1 -118.8 -284.134 cm BT /F1 "
        "10.9091 Tf 118.8 154.134 Td [(XLConnect)]TJ 0 -13.15 Td [(Mirai)-333(Solutions)]TJ ET "
        "BT /F2 12 Tf 120 Tz 20 40 Td (120: and she made 50 million when Hugh Hefner) Tj ET")};
    all.push_back(c);
  }
  {
    // pdfTeX's numbers have more digits than a float holds: 287.99999 and 143.99999 read back
    // as 288 and 144, which readers put a pixel further.
    Case c{"numbers with more digits than a float holds, on a pixel's edge", {}};
    c.doc.pages = {
        page("BT /F1 12 Tf 287.99999 200 Td (Edge) Tj ET BT /F1 12 Tf 20 287.99999 Td (Top) Tj ET "
             "BT /F1 12 Tf 1 0 0 1 143.99999 100 Tm (Tm) Tj ET")};
    all.push_back(c);
  }
  {
    // Two clips with nothing in common: what they hold is invisible, but still the page's text.
    Case c{"text that clipping paths hide", {}};
    c.doc.pages = {
        page("q 20 20 100 100 re W n 200 200 100 100 re W n BT /F1 12 Tf 200 300 Td "
             "(Clipped away) Tj ET Q BT /F1 12 Tf 40 200 Td (Visible) Tj ET")};
    all.push_back(c);
  }
  return all;
}

}  // namespace

TEST(BurnElsewhere, RendersAsBeforeWithNoNewWarnings) {
  testpdf::TempDir dir;
  int k = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto pdf = dir / ("case" + std::to_string(k) + ".pdf");
    testpdf::write_file(pdf, make_pdf(c.doc));
    const Checked r = corpus_check(pdf, dir / ("work" + std::to_string(k++)));
    EXPECT_EQ(r.status, 0) << r.report;
  }
}
