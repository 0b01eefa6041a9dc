/*
 * Checks page numbering from the chosen position to the stored annotation. A displayed position
 * text is first mapped back to a position, which then gives a point from page size and text width.
 * Building the annotations repeats this placement per page, with a width function passed in, so
 * the tests use simple made-up widths and need no real font.
 */
#include "model/numbering.h"

#include <gtest/gtest.h>

#include <set>

#include "model/annotation_json.h"

using namespace quorel;

TEST(Numbering, PositionsOnALetterPage) {
  const TextTable english{{"pos_bottom_left", "bottom left"},
                          {"pos_bottom_right", "bottom right"},
                          {"pos_top_left", "top left"},
                          {"pos_top_right", "top right"}};
  const TextTable without_keys;  // the French fallbacks apply
  struct Case {
    const TextTable* table;
    const char* shown;
    double x, y;
  };
  // With a 40-wide text and a 30 margin, right-hand x is 612 - 30 - 40 = 542 and bottom y is 792 -
  // 30 = 762. Unknown or empty text falls back to bottom right.
  const Case cases[] = {
      {&english, "bottom right", 542, 762},
      {&english, "bottom left", 30, 762},
      {&english, "top left", 30, 39.35},
      {&english, "top right", 542, 39.35},
      {&without_keys, "haut gauche", 30, 39.35},
      {&english, "haut gauche", 542, 762},  // another table's text is not recognised
      {&english, "somewhere", 542, 762},
      {&english, "", 542, 762},
  };
  for (const Case& c : cases) {
    const Point p = number_position(number_position_from_text(*c.table, c.shown), {612, 792}, 40);
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.shown;
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.shown;
  }
}

TEST(Numbering, OneTextRecordPerPageWithExactlyItsFields) {
  NumberingOptions options;
  options.position = NumberPosition::bottom_right;
  const AnnotationList numbers = page_number_annotations(
      {{612, 792}, {300, 400}, {612, 792}}, options, [](const std::string&) { return 40.0; });
  ASSERT_EQ(numbers.size(), 3u);
  EXPECT_EQ(numbers[1].page, 1);
  EXPECT_EQ(numbers[1].text, "2/3");
  // 300 - 30 - 40 = 230, and y is 400 - 30 = 370.
  EXPECT_DOUBLE_EQ(numbers[1].x, 230);  // each page from its own size
  EXPECT_DOUBLE_EQ(numbers[1].y, 370);
  EXPECT_DOUBLE_EQ(numbers[2].x, 542);

  const auto j = annotation_to_json(numbers[0]);
  // The id is spliced in from the result, and ordered_json also compares key order, so reordering
  // the fields fails here.
  EXPECT_EQ(j, nlohmann::ordered_json::parse(R"({"id":")" + numbers[0].id +
                                             R"(","type":"text","page":0,"x":542.0,"y":762.0,
      "fontsize":11.0,"color":"#666666","font":"helv","text":"1/3"})"));
  std::set<std::string> ids;
  for (const Annotation& a : numbers) ids.insert(a.id);
  EXPECT_EQ(ids.size(), 3u);
}

TEST(Numbering, RangeFirstNumberAndFormatsWithRightHandNumbersEndingOnTheMargin) {
  struct Case {
    NumberFormat format;
    // Pages count from 1 here, while first_page below counts from 0.
    int from, to, first;
    std::vector<std::string> texts;  // of the numbered pages
    int first_page;
  };
  // A `to` of 0 runs to the last page, and 99 is cut to the four that exist. The total is the last
  // number shown, not the page count: two pages starting at 9 give 9 + 2 - 1 = 10. Starting past
  // the end yields nothing.
  const Case cases[] = {
      {NumberFormat::number_slash_total, 1, 0, 1, {"1/4", "2/4", "3/4", "4/4"}, 0},
      {NumberFormat::number, 2, 3, 97, {"97", "98"}, 1},
      {NumberFormat::page_number, 3, 0, 1, {"Page 1", "Page 2"}, 2},
      {NumberFormat::number_of_total, 1, 2, 9, {"9 of 10", "10 of 10"}, 0},
      {NumberFormat::number_slash_total, 3, 99, 1, {"1/2", "2/2"}, 2},
      {NumberFormat::number, 5, 0, 1, {}, 0},
  };
  for (const Case& c : cases) {
    NumberingOptions o;
    o.position = NumberPosition::top_right;
    o.format = c.format;
    o.from = c.from;
    o.to = c.to;
    o.first_number = c.first;
    o.of_word = "of";
    // Width grows with length, so "9 of 10" starts at 547 and "10 of 10" at 542, both ending at
    // 582.
    const auto width = [](const std::string& s) { return 5.0 * static_cast<double>(s.size()); };
    const AnnotationList numbers =
        page_number_annotations(std::vector<PageSize>(4, {612, 792}), o, width);
    // Stops the test before the loop could index past the expected texts.
    ASSERT_EQ(numbers.size(), c.texts.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
      EXPECT_EQ(numbers[i].page, c.first_page + static_cast<int>(i));
      EXPECT_EQ(numbers[i].text, c.texts[i]);
      EXPECT_DOUBLE_EQ(numbers[i].x + width(numbers[i].text), 612 - 30);
    }
  }
}
