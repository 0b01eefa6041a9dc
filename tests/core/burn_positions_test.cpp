// Censure boxes take out what lies under them and move nothing else.
#include <gtest/gtest.h>
#include <mupdf/pdf.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/annotations.h"
#include "pdf/ops/burn.h"
#include "pdf/ops/page_words.h"
#include "pdf/redact_check.h"
#include "support/burn_fixtures.h"
#include "support/tools.h"

using namespace burn_test;

namespace {

// A no-break space (0xA0) counts as blank too. Blanks are dropped from both sides of the
// comparison, so a space that extraction adds or loses near a removed word fails nothing.
bool is_blank(int c) {
  return c == ' ' || c == 0xA0;
}

// The centre decides, not the overlap: a glyph whose edge reaches into a box but whose centre lies
// outside must survive the burn. An empty list of boxes gives false, so every character is then
// expected to stay.
bool centre_in(const pdf::PageChar& ch, const std::vector<pdf::Rect>& boxes) {
  double cx = (ch.box.x0 + ch.box.x1) / 2, cy = (ch.box.y0 + ch.box.y1) / 2;
  for (const auto& b : boxes)
    if (b.contains(cx, cy)) return true;
  return false;
}

// Every character of the page before censoring whose centre lies outside the boxes is still
// there, in the same order, with the same origin (to 0.01 pt); nothing else is left.
void expect_rest_in_place(const pdf::Bytes& before_pdf, const pdf::Bytes& after_pdf, int page,
                          const std::vector<pdf::Rect>& boxes) {
  // Both lists keep extraction order and are compared index by index, so a character that was
  // lost, added or reordered shows up as well as one that moved.
  std::vector<pdf::PageChar> before, after;
  for (const auto& ch : chars_of(before_pdf, page))
    if (!is_blank(ch.c) && !centre_in(ch, boxes)) before.push_back(ch);
  for (const auto& ch : chars_of(after_pdf, page))
    if (!is_blank(ch.c)) after.push_back(ch);
  // The sizes must match before the loop, which indexes `after` by the length of `before`. A
  // failed ASSERT leaves this helper only; the calling test goes on.
  ASSERT_EQ(after.size(), before.size()) << page_text(after_pdf, page);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].c, before[i].c) << i;
    // The origin is compared rather than the glyph box, because it is the point that the text
    // operators place. The cast to char serves the failure message only.
    EXPECT_NEAR(after[i].origin.x, before[i].origin.x, 0.01) << char(before[i].c) << " at " << i;
    EXPECT_NEAR(after[i].origin.y, before[i].origin.y, 0.01) << char(before[i].c) << " at " << i;
  }
}

struct Case {
  const char* name;
  std::string content;  // the page's content; /F1 Times, /F2 Helvetica
  std::string word;     // censored with its own box
};

}  // namespace

TEST(BurnPositions, TextOutsideTheBoxKeepsItsPlaceWhateverPositionedIt) {
  // BT resets the text matrix but not the font, spacing, leading or scaling, so what a removed
  // word's neighbours set must survive it. Kerning counts in thousandths of the font size: -900 at
  // 12 pt moves the next glyph 10.8 pt right, and -5000 moves it 60 pt, but would move it 120 pt
  // if it were applied after the change to 24 pt. The operator " sets word spacing (4) and
  // character spacing (1.5) before it shows its string, and both stay in force for the lines after
  // it.
  const std::vector<Case> cases = {
      {"last word of a text object, the next one placed by Td",
       "BT /F2 12 Tf 72 700 Td (Hello) Tj 30 -20 Td (Target) Tj ET "
       "BT /F2 12 Tf 72 600 Td (After) Tj ET",
       "Target"},
      {"last word of a text object, the next one placed by the CTM only",
       "BT /F2 12 Tf 72 700 Td (Hello) Tj 30 -20 Td (Target) Tj ET "
       "q 1 0 0 1 72 600 cm BT (After) Tj ET Q",
       "Target"},
      {"first word of a text object",
       "BT /F1 12 Tf 72 700 Td (Target) Tj 30 -20 Td (After) Tj ( more) Tj ET", "Target"},
      {"a whole text object, between two others",
       "BT /F1 12 Tf 72 700 Td (Before) Tj ET BT 1 0 0 1 200 650 Tm 40 10 Td (Target) Tj ET "
       "BT 72 600 Td (After) Tj ET",
       "Target"},
      {"inside a TJ with kerning, the rest of the array and the next object",
       "BT /F1 12 Tf 72 700 Td [(Hel) -20 (lo) -900 (Tar) 30 (get) -900 (Next)] TJ ET "
       "BT 72 650 Td [(Af) 80 (ter)] TJ ET",
       "Target"},
      {"ends a TJ that ends the object",
       "BT /F1 12 Tf 72 700 Td [(Hello) -900 (Tar) 30 (get) 250] TJ ET "
       "BT 72 650 Td [(Af) 80 (ter)] TJ ET",
       "Target"},
      {"line operators Td TD T* ' after the removed word",
       "BT /F1 12 Tf 14 TL 72 700 Td (Hello) Tj 0 -20 TD (Target) Tj T* (Next) Tj "
       "(Quote) ' 2 1 (Double) \" 10 -14 Td (End) Tj ET BT 72 500 Td (After) Tj ET",
       "Target"},
      {"shown by ' (the line move stays)",
       "BT /F1 12 Tf 14 TL 72 700 Td (Hello) Tj (Target) ' (Next) Tj T* (Last) Tj ET "
       "BT (Corner) Tj ET",
       "Target"},
      {"shown by \" (its spacing stays for what follows)",
       "BT /F1 12 Tf 14 TL 72 700 Td (Hello) Tj 4 1.5 (Target) \" (Next words) ' ET "
       "BT 72 600 Td (After two) Tj ET",
       "Target"},
      {"text state set just before the removed word carries on",
       "BT /F1 12 Tf 72 700 Td 1 Tc 2 Tw (Hello) Tj 0.5 Tc 4 Ts 16 TL 110 Tz 5 Tw /F2 14 Tf "
       "(Target) Tj ET BT 72 650 Td (After it) Tj T* (Below) Tj ET",
       "Target"},
      {"size, font and scaling change after the removed word, on its line",
       "BT /F1 12 Tf 72 700 Td (Hello ) Tj /F2 20 Tf (Target) Tj /F1 9 Tf ( After) Tj "
       "80 Tz (Squeezed) Tj /F2 9 Tf ( same size) Tj ET",
       "Target"},
      {"a kerning number ending a TJ before a size change, the box elsewhere",
       "BT /F1 12 Tf 72 700 Td [(Alpha) -5000] TJ /F1 24 Tf (Beta) Tj 50 Tz (Gamma) Tj ET "
       "BT /F1 12 Tf 72 500 Td (Target) Tj ET",
       "Target"},
      {"inside q/Q in a text object's neighbourhood",
       "BT /F1 12 Tf ET q 2 0 0 2 0 0 cm BT 36 350 Td (Hello) Tj 15 -10 Td (Target) Tj ET Q "
       "BT 72 600 Td (After) Tj ET",
       "Target"},
      {"a rotated text matrix",
       "BT /F1 12 Tf 0 1 -1 0 300 400 Tm (Hello) Tj 30 -20 Td (Target) Tj ET "
       "BT 72 600 Td (After) Tj ET",
       "Target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixturePage p;
    p.content = c.content;
    pdf::Bytes pristine = make_pdf({p});
    pdf::Rect box;
    pdf::Bytes out;
    // Finding the word and burning can both throw. Catching here records the failure under this
    // case's trace and lets the remaining cases run; `box` and `out` are declared outside because
    // the checks below need them.
    try {
      box = word_box(pristine, 0, c.word);
      out = quorel::burn_document(pristine, {censure_record(0, box)});
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_EQ(page_text(out, 0).find(c.word), std::string::npos);
    // The word's own box is the only exception allowed, so each other visible character must keep
    // its origin, including those in later text objects.
    expect_rest_in_place(pristine, out, 0, {box});
  }
}

TEST(BurnPositions, FormTextKeepsItsPlaceAndTheFormStaysWholeForItsOtherUses) {
  // Fm1 drawn twice on page 1 (the second time 300 points to the right) and once on page 2.
  const std::string form =
      "BT /F1 12 Tf 100 700 Td (Form) Tj 30 -20 Td (Target) Tj ET BT 100 650 Td (After) Tj ET";
  // The form's "Target" starts at x = 130 in the first placement and, moved by the cm, at x = 430
  // in the second. Only the first is censored, although both draw from one form object.
  FixturePage first, second;
  first.content = "q /Fm1 Do Q q 1 0 0 1 300 0 cm /Fm1 Do Q";
  second.content = "/Fm1 Do";
  pdf::Bytes pristine = make_pdf({first, second}, form);
  pdf::Rect box = word_box(pristine, 0, "Target");
  // Makes sure that the box found belongs to the left placement; the checks below rest on that.
  ASSERT_LT(box.x1, 300);
  pdf::Bytes out = quorel::burn_document(pristine, {censure_record(0, box)});
  std::string text = page_text(out, 0);
  // The two searches agree when the word occurs no more than once. That the second placement still
  // has its letters comes from the comparison on the next line, which expects everything outside
  // the box.
  EXPECT_EQ(text.find("Target"), text.rfind("Target")) << "kept in the second placement";
  expect_rest_in_place(pristine, out, 0, {box});
  // With no boxes, each visible character of page 2 must be where it was.
  expect_rest_in_place(pristine, out, 1, {});
  EXPECT_NE(page_text(out, 1).find("Target"), std::string::npos);
  // The form's content must still be in the file byte for byte, so the censored placement on page
  // 1 cannot have been made by rewriting the shared form in place.
  EXPECT_NE(decoded_streams(out).find(form), std::string::npos) << "page 2's form";
}

TEST(BurnPositions, SeveralBoxesOnTightLinesMoveNothing) {
  // The second line ends with a censored word; the lines' glyph boxes overlap.
  FixturePage p;
  p.content = times_lines(
      {"Above the words stay here", "Censor the Target now and the", "Below the words stay too"},
      700, 11);
  pdf::Bytes pristine = make_pdf({p});
  std::vector<pdf::Rect> boxes;  // every "the", with the box the censor mode makes
  auto chars = chars_of(pristine, 0);
  // Written as i + 2 < size so that a list of fewer than three characters does not wrap below
  // zero. The match is on three letters in a row, with no test for word limits; the box runs from
  // the first glyph's top left to the last one's bottom right.
  for (size_t i = 0; i + 2 < chars.size(); ++i)
    if (chars[i].c == 't' && chars[i + 1].c == 'h' && chars[i + 2].c == 'e')
      boxes.push_back({chars[i].box.x0, chars[i].box.y0, chars[i + 2].box.x1, chars[i + 2].box.y1});
  // One "the" in the first line, two in the second and one in the third. Changing the sample lines
  // changes this count.
  ASSERT_EQ(boxes.size(), 4u);
  std::vector<quorel::Annotation> records;
  // All four boxes go into a single burn, so the removals on neighbouring lines have to work
  // together.
  for (const auto& b : boxes) records.push_back(censure_record(0, b));
  pdf::Bytes out = quorel::burn_document(pristine, records);
  EXPECT_EQ(page_text(out, 0).find("the"), std::string::npos);
  expect_rest_in_place(pristine, out, 0, boxes);
}

TEST(BurnPositions, TextAFormShowsInAFontSetOutsideATextObjectStays) {
  // Fm1 shows its text in the font set where it is drawn, by a Tf outside any text object.
  FixturePage p;
  // The form has no Tf of its own and takes the font from the graphics state at its Do. If the
  // rewritten page lost this Tf, which belongs to no text object, the form would have no font to
  // show its text in.
  p.content = "/F1 12 Tf q /Fm1 Do Q BT 72 500 Td (Keep Target) Tj ET";
  pdf::Bytes pristine = make_pdf({FixturePage{}, p}, "BT 100 700 Td (Form) Tj ET");
  // Checks the premise: the form's text can be extracted before the burn, so its absence
  // afterwards would be the burn's doing.
  ASSERT_NE(page_text(pristine, 1).find("Form"), std::string::npos);
  const pdf::Bytes out =
      quorel::burn_document(pristine, {censure_record(1, word_box(pristine, 1, "Target"))});
  const std::string text = page_text(out, 1);
  EXPECT_NE(text.find("Form"), std::string::npos) << text;
  EXPECT_NE(text.find("Keep"), std::string::npos) << text;
  EXPECT_EQ(text.find("Target"), std::string::npos) << text;
}

TEST(BurnPositions, CheckComparesEveryCharacterThatNoBoxReaches) {
  // "ab c" on a line; a box over "c" at x 30-40.
  auto ch = [](int c, double x) { return pdf::PageChar{c, {x, 90, x + 8, 102}, {x, 100}}; };
  // Each character is 8 wide with its baseline at y = 100. "c" covers x 30 to 38, inside the box;
  // "a" and "b" end at 8 and 16, well clear of it.
  const std::vector<pdf::PageChar> before = {ch('a', 0), ch('b', 8), ch(' ', 16), ch('c', 30)};
  const pdf::BoxSet near({{30, 85, 40, 105}}, 0.5);
  struct Check {
    const char* name;
    std::vector<pdf::PageChar> after;
    const char* error;  // null: accepted
  };
  // Only "a" and "b" are compared: the blank is ignored and "c" is under the box, hence "2
  // characters before". A shift of 0.04 passes as rounding. "b" going from 8 to 41 is reported as
  // 33.00 pt across; 41 is past the box's right edge at 40, so it still counts as outside. A
  // different letter in the same place is an error with a shift of 0.00.
  const std::vector<Check> checks = {
      {"c removed, a space added", {ch('a', 0), ch('b', 8), ch(' ', 20)}, nullptr},
      {"rounding", {ch('a', 0.04), ch('b', 7.96)}, nullptr},
      {"b moved",
       {ch('a', 0), ch('b', 41)},
       "censoring would move or change 1 character outside the censure boxes (\"b\", the first by "
       "33.00 pt "
       "across and 0.00 pt down)"},
      {"b lost",
       {ch('a', 0)},
       "censoring would change the text outside the censure boxes (2 characters before, 1 after, "
       "from \"b\")"},
      {"b changed",
       {ch('a', 0), ch('d', 8)},
       "censoring would move or change 1 character outside the censure boxes (\"b\", the first by "
       "0.00 pt "
       "across and 0.00 pt down)"},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.name);
    try {
      pdf::check_kept_in_place(before, c.after, near);
      // Reached only when the check accepted the characters, so the case must expect no error.
      EXPECT_EQ(c.error, nullptr);
    } catch (const pdf::Error& e) {
      ASSERT_NE(c.error, nullptr) << e.what();
      // The whole message is compared, so a change to its wording or number format has to be made
      // here too.
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

// A page turned by /Rotate, whose media box does not start at 0,0, with or without a crop box
// smaller than it: the box drawn where a word shows (the word layer's box, and the box the
// censor mode makes from it on the canvas at zoom 1.5, on whole pixels) takes that word from the
// file and paints it black where a reader shows it, and the word beside it stays.
TEST(BurnPositions, ABoxWhereTheWordShowsTakesItOnTurnedAndShiftedPages) {
  struct Origin {
    double x, y;
  };
  // Sixty pages in all: five turns, three origins, cropped or not, and boxes on the page or
  // inherited. -90 is the same turn as 270, written as a negative number.
  for (int rotate : {0, 90, 180, 270, -90})
    for (Origin o : {Origin{0, 0}, Origin{100, 200}, Origin{-50, -30}})
      for (bool cropped : {false, true})
        for (bool inherited : {false, true}) {
          const std::string name = "/Rotate " + std::to_string(rotate) + ", media box at " +
                                   std::to_string(int(o.x)) + "," + std::to_string(int(o.y)) +
                                   (cropped ? ", cropped" : "") +
                                   (inherited ? ", from the page tree" : "");
          SCOPED_TRACE(name);
          // Shifts a point by the media box's corner, so the page looks the same whatever its
          // origin: with the corner at 100,200, at(150, 300) gives 250 and 500.
          auto at = [&](double x, double y) {
            return std::to_string(o.x + x) + " " + std::to_string(o.y + y);
          };
          FixturePage p;
          p.media_box = at(0, 0) + " " + at(612, 792);
          if (cropped) p.crop_box = at(60, 110) + " " + at(460, 610);
          p.rotate = rotate;
          p.content = "BT /F2 14 Tf " + at(150, 300) + " Td (Hidden) Tj ET BT /F2 14 Tf " +
                      at(150, 340) + " Td (Kept) Tj ET";
          // A note over the word, which goes with it, and one far from it, which stays.
          const std::string over = "<< /Type /Annot /Subtype /Square /Rect [" + at(160, 302) + " " +
                                   at(190, 310) + "] /C [1 0 0] >>";
          const std::string far = "<< /Type /Annot /Subtype /Square /Rect [" + at(300, 400) + " " +
                                  at(340, 420) + "] /C [0 0 1] >>";
          p.annots = {over, far};
          // The page's boxes and turn given by the page tree's node instead of the page.
          const pdf::Bytes pristine =
              !inherited ? make_pdf({p})
                         : pdf_of_objects(
                               {"<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [" + p.media_box +
                                    "]" + (cropped ? " /CropBox [" + p.crop_box + "]" : "") +
                                    " /Rotate " + std::to_string(rotate) + " >>",
                                "<< /Type /Page /Parent 2 0 R /Contents 4 0 R "
                                "/Resources << /Font << /F2 5 0 R >> >> /Annots [6 0 R 7 0 R] >>",
                                stream("", p.content),
                                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                "/Encoding /WinAnsiEncoding >>",
                                over, far},
                               1);
          auto doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(pristine));
          std::vector<quorel::Word> words = quorel::get_page_words(doc, 0);
          quorel::trim_adjacent_lines(words);
          // Points into `words`, so it is set after the trimming has changed the boxes, and the
          // vector must not change while it is in use.
          const quorel::Word* hidden = nullptr;
          for (const quorel::Word& w : words)
            if (w.text == "Hidden") hidden = &w;
          ASSERT_NE(hidden, nullptr);
          const pdf::Rect shown{hidden->x0, hidden->y0, hidden->x1, hidden->y1};

          const double zoom = 1.5;
          const quorel::PagePos slot{20, 30, 0, 0};
          // Canvas position is slot + point × zoom. Left and top round down, right and bottom up,
          // so the box never gets smaller than the word: x from 90.3 to 134.5 gives 155.45 and
          // 221.75, hence 155 to 222. Each side grows by less than a pixel, which is two thirds of
          // a point at this zoom.
          const quorel::Annotation from_canvas = quorel::create_redaction_from_bbox(
              0, std::floor(slot.x + shown.x0 * zoom), std::floor(slot.y + shown.y0 * zoom),
              std::ceil(slot.x + shown.x1 * zoom), std::ceil(slot.y + shown.y1 * zoom), slot, zoom);
          // Both boxes are burned separately into the untouched file, so neither result depends on
          // the other.
          for (const quorel::Annotation& box : {censure_record(0, shown), from_canvas}) {
            const pdf::Bytes out = quorel::burn_document(pristine, {box});
            std::string text = page_text(out, 0);  // a line per character on a turned page
            std::erase(text, '\n');
            EXPECT_EQ(text.find("Hidden"), std::string::npos) << text;
            EXPECT_NE(text.find("Kept"), std::string::npos) << text;
#ifndef _WIN32  // poppler is a Linux program; MuPDF's extraction above is the check there
            const std::string poppler = testsupport::tool_output(
                {"pdftotext", "-cropbox", write_temp(out, "turned.pdf").string(), "-"});
            EXPECT_EQ(poppler.find("Hidden"), std::string::npos) << poppler;
            EXPECT_NE(poppler.find("Kept"), std::string::npos) << poppler;
#endif
            {
              auto result = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(out));
              fz_context* c = pdf::ctx();
              // These calls return borrowed references, so nothing is dropped here, but `result`
              // has to outlive them.
              pdf_obj* annots =
                  pdf_dict_get(c, pdf_lookup_page_obj(c, result.raw(), 0), PDF_NAME(Annots));
              ASSERT_EQ(pdf_array_len(c, annots), 1)
                  << "the note over the word goes, not the other";
              pdf_obj* kept = pdf_array_get(c, annots, 0);
              // The third component of /C tells the two notes apart: 1 for the blue one far away,
              // 0 for the red one over the word.
              EXPECT_EQ(pdf_to_real(c, pdf_array_get(c, pdf_dict_get(c, kept, PDF_NAME(C)), 2)), 1);
            }
            // A reader shows the crop box turned: the black lies where the word showed.
            const Rendering r = render(out, 0);
            // The word's position in points is used directly as a pixel position, which needs a
            // rendering at one pixel per point whose top left is the corner of the page as shown.
            const pdf::Point mid = shown.centre();
            const auto px = r.at(static_cast<int>(mid.x), static_cast<int>(mid.y));
            // The three channels are summed, so the limit of 60 leaves room for a slightly uneven
            // black but not for a coloured or grey fill.
            EXPECT_LT(px[0] + px[1] + px[2], 60) << "no black where the word showed";
          }
        }
}
