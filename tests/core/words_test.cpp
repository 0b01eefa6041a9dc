#include "core/words.h"

#include <gtest/gtest.h>

#include "core/pdf_builder.h"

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
  auto doc = open({{}});
  EXPECT_TRUE(quorel::get_page_words(doc, 0).empty());
  EXPECT_THROW(quorel::get_page_words(doc, 1), pdf::Error);
}

}  // namespace
