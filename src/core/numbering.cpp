/*
 * Builds the text records that number the pages of a document. The chooser's label is first mapped
 * to a corner by number_position_from_text; page_number_annotations then makes a record for each
 * page, taking the coordinates from number_position and that page's own size. Pages of different
 * sizes therefore get different coordinates for the same corner.
 */
#include "core/numbering.h"

#include <array>
#include <utility>

#include "core/constants.h"

namespace quorel {

namespace {

// Looks the key up here rather than through the translations module: the caller's table is the
// whole truth, and this module stays free of the language files.
std::string text_of(const TextTable& table, const std::string& key, const char* fallback) {
  const auto it = table.find(key);
  // The fallback serves only when the key is absent; a text in the table replaces it, so the
  // French label then no longer matches unless the table holds the same words.
  return it != table.end() ? it->second : fallback;
}

}  // namespace

NumberPosition number_position_from_text(const TextTable& table, const std::string& shown) {
  struct Choice {
    const char* key;
    const char* fallback;
    NumberPosition position;
  };
  static constexpr std::array<Choice, 4> choices{{
      {"pos_bottom_left", "bas gauche", NumberPosition::bottom_left},
      {"pos_bottom_right", "bas droite", NumberPosition::bottom_right},
      {"pos_top_left", "haut gauche", NumberPosition::top_left},
      {"pos_top_right", "haut droite", NumberPosition::top_right},
  }};
  // Compares whole strings exactly, case and spaces included. If two corners share a label, the
  // earlier entry in the array wins.
  for (const Choice& c : choices)
    if (shown == text_of(table, c.key, c.fallback)) return c.position;
  return NumberPosition::bottom_right;
}

Point number_position(NumberPosition position, const PageSize& page) {
  const double left = PAGE_NUMBER_MARGIN;
  const double right = page.width - PAGE_NUMBER_MARGIN - PAGE_NUMBER_RIGHT_ALLOWANCE;
  // y grows downwards, so the margin is subtracted at the bottom and added at the top: a page 800
  // points high with the margin of 30 gives 770.
  const double bottom = page.height - PAGE_NUMBER_MARGIN;
  const double top = PAGE_NUMBER_MARGIN + PAGE_NUMBER_FONTSIZE * TEXT_BASELINE_FACTOR;
  switch (position) {
    case NumberPosition::bottom_left:
      return {left, bottom};
    case NumberPosition::top_left:
      return {left, top};
    case NumberPosition::top_right:
      return {right, top};
    case NumberPosition::bottom_right:
      // Leaves the switch for the final return, which also covers a value outside the four
      // enumerators.
      break;
  }
  return {right, bottom};
}

Annotation page_number_annotation(int index, int total, NumberPosition position,
                                  const PageSize& page) {
  const Point at = number_position(position, page);
  Annotation a;
  a.id = new_uuid();
  a.type = "text";
  a.page = index;
  a.x = at.x;
  a.y = at.y;
  // The record's page counts from 0 but the text from 1: index 0 of 12 reads "1/12".
  a.text = std::to_string(index + 1) + "/" + std::to_string(total);
  a.font = PAGE_NUMBER_FONT;
  a.fontsize = PAGE_NUMBER_FONTSIZE;
  a.color = PAGE_NUMBER_COLOR;
  return a;
}

AnnotationList page_number_annotations(const std::vector<PageSize>& pages,
                                       NumberPosition position) {
  AnnotationList records;
  records.reserve(pages.size());
  // Taken from the whole list before the loop, so the records share one total. An empty list gives
  // no records.
  const int total = static_cast<int>(pages.size());
  for (int i = 0; i < total; ++i)
    records.push_back(page_number_annotation(i, total, position, pages[i]));
  return records;
}

}  // namespace quorel
