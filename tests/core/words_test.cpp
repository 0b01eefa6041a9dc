#include <gtest/gtest.h>

#include "pdf/ops/burn.h"
#include "pdf/ops/page_words.h"
#include "support/burn_fixtures.h"
#include "support/pdf_builder.h"

namespace {

pdf::Document open(const std::vector<testpdf::Page>& pages) {
  return pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(testpdf::build_pdf(pages)));
}

std::vector<std::string> texts(const std::vector<quorel::Word>& words) {
  std::vector<std::string> out;
  for (const auto& w : words) out.push_back(w.text);
  return out;
}

// Helvetica at 12 points: "Hello" is 27.34 points wide (Helvetica's widths: H 722, e 556,
// l 222, l 222, o 556 per 1000); a space is 3.34.
TEST(Words, BoxesInPagePointsAroundEachWord) {
  testpdf::Page page;
  page.texts.push_back({100, 200, "Hello world", 12});
  page.texts.push_back({100, 300, "Éditeur €", 24, "Times-Roman"});
  auto doc = open({page});
  std::vector<quorel::Word> words = quorel::get_page_words(doc, 0);
  ASSERT_EQ(texts(words), (std::vector<std::string>{"Hello", "world", "Éditeur", "€"}));
  const quorel::Word& hello = words[0];
  // The tolerance of half a point absorbs rounding in the box, yet is far smaller than a space, so
  // a box that took in the space after the word would fail.
  EXPECT_NEAR(hello.x0, 100, 0.5);
  EXPECT_NEAR(hello.x1, 127.34, 0.5);
  // From about the ascender to the descender around the baseline at y = 200.
  EXPECT_LT(hello.y0, 200 - 8);
  EXPECT_GT(hello.y0, 200 - 14);
  EXPECT_GT(hello.y1, 200);
  EXPECT_LT(hello.y1, 200 + 5);
  EXPECT_NEAR(words[1].x0, 127.34 + 3.34, 0.5);
  EXPECT_GT(words[2].y0, 250);  // second line, larger type
  EXPECT_LT(words[2].y1, 310);
}

TEST(Words, RotatedPageGivesDisplayedCoordinates) {
  testpdf::Page page;
  page.rotate = 90;
  page.texts.push_back({50, 400, "Sideways", 12});
  auto doc = open({page});
  std::vector<quorel::Word> words = quorel::get_page_words(doc, 0);
  ASSERT_EQ(words.size(), 1u);
  // The box starts at x = 50 and straddles y = 400, the very numbers given to the builder, so the
  // word is reported along the axes of the turned page.
  EXPECT_NEAR(words[0].x0, 50, 0.5);
  EXPECT_LT(words[0].y0, 400);
  EXPECT_GT(words[0].y1, 400);
  EXPECT_LT(words[0].x1, 792);  // displayed width of a turned Letter page
}

TEST(Words, FollowTheLibrarysOrderLineByLine) {
  // One word never spans lines, and several spaces make no empty word.
  testpdf::Page page;
  page.texts.push_back({72, 100, "one   two"});
  page.texts.push_back({72, 130, "three"});
  page.texts.push_back({300, 400, "far away"});
  auto doc = open({page});
  EXPECT_EQ(texts(quorel::get_page_words(doc, 0)),
            (std::vector<std::string>{"one", "two", "three", "far", "away"}));
}

TEST(Words, PageWithoutTextAndBadPage) {
  // The inner braces make one default page, so index 0 is a page without text and index 1 is the
  // first past the end.
  auto doc = open({{}});
  EXPECT_TRUE(quorel::get_page_words(doc, 0).empty());
  EXPECT_THROW(quorel::get_page_words(doc, 1), pdf::Error);
}

TEST(WordLines, BoxesOfAdjacentLinesMeetHalfway) {
  using quorel::Word;
  auto down = [](Word w) {  // a word of a line running down the page
    w.vertical = true;
    return w;
  };
  struct Case {
    const char* name;
    std::vector<Word> words;
    std::vector<Word> want;
  };
  const std::vector<Case> cases = {
      {"overlapping lines meet halfway",
       {{"a", 0, 0, 10, 14}, {"b", 2, 11, 12, 25}},
       {{"a", 0, 0, 10, 12.5}, {"b", 2, 12.5, 12, 25}}},
      {"words of one line are left alone",
       {{"a", 0, 0, 10, 14}, {"b", 12, 1, 20, 13}},
       {{"a", 0, 0, 10, 14}, {"b", 12, 1, 20, 13}}},
      {"side by side only where they share width",
       {{"a", 0, 0, 10, 14}, {"b", 30, 11, 40, 25}},
       {{"a", 0, 0, 10, 14}, {"b", 30, 11, 40, 25}}},
      {"separate lines keep their boxes",
       {{"a", 0, 0, 10, 10}, {"b", 0, 12, 10, 22}},
       {{"a", 0, 0, 10, 10}, {"b", 0, 12, 10, 22}}},
      {"a line between two is cut on both sides",
       {{"c", 0, 22, 10, 36}, {"a", 0, 0, 10, 14}, {"b", 0, 11, 10, 25}},
       {{"c", 0, 23.5, 10, 36}, {"a", 0, 0, 10, 12.5}, {"b", 0, 12.5, 10, 23.5}}},
      {"lines down the page meet halfway across, among themselves only",
       {down({"a", 0, 0, 14, 40}),
        down({"b", 11, 5, 25, 45}),
        {"c", 12, 38, 30, 50},
        down({"d", 0, 60, 14, 80})},
       {down({"a", 0, 0, 12.5, 40}),
        down({"b", 12.5, 5, 25, 45}),
        {"c", 12, 38, 30, 50},
        down({"d", 0, 60, 14, 80})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Word> words = c.words;
    quorel::trim_adjacent_lines(words);
    ASSERT_EQ(words.size(), c.want.size());
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(words[i].text, c.want[i].text);
      EXPECT_DOUBLE_EQ(words[i].x0, c.want[i].x0);
      EXPECT_DOUBLE_EQ(words[i].y0, c.want[i].y0);
      EXPECT_DOUBLE_EQ(words[i].x1, c.want[i].x1);
      EXPECT_DOUBLE_EQ(words[i].y1, c.want[i].y1);
    }
  }
}

}  // namespace

// In a script written without spaces each letter is a word of its own, so that a sweep over
// three characters of a title takes those three; a Latin word beside them stays whole.
TEST(Words, LettersOfScriptsWithoutSpacesAreWordsOfTheirOwn) {
  const pdf::Bytes blank = testpdf::build_pdf({testpdf::Page{}});
  const pdf::Bytes page =
      quorel::burn_document(blank, {burn_test::text_record(0, 72, 100,
                                                           "\xe8\xa9\xa6\xe9\xa8\x93\xe3\x81\xae"
                                                           "Beamer")});
  const pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(page));
  const std::vector<quorel::Word> words = quorel::get_page_words(doc, 0);
  ASSERT_EQ(texts(words),
            (std::vector<std::string>{"\xe8\xa9\xa6", "\xe9\xa8\x93", "\xe3\x81\xae", "Beamer"}));
  EXPECT_FALSE(words[0].glued);
  EXPECT_TRUE(words[1].glued);
  EXPECT_TRUE(words[3].glued);
  for (size_t i = 1; i < words.size(); ++i) EXPECT_LE(words[i - 1].x1, words[i].x0 + 0.01);
  // The command line reads them as one run: a word of two of them matches.
  const quorel::TextMatcher m({"\xe9\xa8\x93\xe3\x81\xae"}, {});
  const std::vector<quorel::WordHit> hits = quorel::find_words(words, m);
  ASSERT_EQ(hits.size(), 1u);
  ASSERT_EQ(hits[0].boxes.size(), 1u);
  EXPECT_NEAR(hits[0].boxes[0].x0, words[1].x0, 0.01);
  EXPECT_NEAR(hits[0].boxes[0].x1, words[2].x1, 0.01);
}

// A neighbour whose character box runs over the first letters of an occurrence (a ligature's
// wide box, a glyph set over another) cuts the occurrence's box at most to the middle of its
// first letter, so that the letter is still taken.
TEST(Words, ANeighbourRunningOverAnOccurrenceNeverUncoversItsLetters) {
  quorel::Word off{"off", 470, 608, 496, 622};
  off.char_boxes = {{470, 611, 480, 621}, {480, 608, 485, 622}, {485, 608, 496, 622}};
  quorel::Word the{"the", 485.2, 611, 499, 621};
  the.char_boxes = {{485.2, 611, 489, 621}, {489, 611, 494, 621}, {494, 611, 499, 621}};
  quorel::Word next{"bottom", 498, 611, 530, 621};
  next.char_boxes = {{498, 611, 504, 621}, {504, 611, 510, 621}, {510, 611, 514, 621},
                     {514, 611, 518, 621}, {518, 611, 524, 621}, {524, 611, 530, 621}};
  const quorel::TextMatcher m({"the"}, {});
  const std::vector<quorel::WordHit> hits = quorel::find_words({off, the, next}, m);
  ASSERT_EQ(hits.size(), 1u);
  ASSERT_EQ(hits[0].boxes.size(), 1u);
  EXPECT_LE(hits[0].boxes[0].x0, (485.2 + 489) / 2) << "the t is uncovered";
  EXPECT_GE(hits[0].boxes[0].x1, (494 + 499) / 2) << "the e is uncovered";
}
