/*
 * Converts between chooser labels and enum values, and builds the text records that number a
 * document's pages. Two constant tables tie each enum value to a translation key and a French
 * fallback, and serve the lookups in both directions. For stamping, page_number_annotations gets
 * the page indices from numbered_pages, forms each text with number_text, measures it through the
 * caller's function and places it with number_position. The measuring has to come before the
 * placing because right-hand positions depend on the width.
 */
#include "model/numbering.h"

#include <algorithm>
#include <array>
#include <utility>

#include "model/constants.h"

namespace quorel {

namespace {

// Looks the key up here rather than through the translations module: the caller's table is the
// whole truth, and this module stays free of the language files.
std::string text_of(const TextTable& table, const std::string& key, const char* fallback) {
  // A key that is present wins even when its text is empty; the fallback serves missing keys.
  const auto it = table.find(key);
  return it != table.end() ? it->second : fallback;
}

struct PositionChoice {
  const char* key;
  const char* fallback;
  NumberPosition position;
};
// Order matters twice: if two corners share a translation the earlier one is found, and the first
// entry supplies the key for a value outside the table.
constexpr std::array<PositionChoice, 4> POSITIONS{{
    {"pos_bottom_left", "bas gauche", NumberPosition::bottom_left},
    {"pos_bottom_right", "bas droite", NumberPosition::bottom_right},
    {"pos_top_left", "haut gauche", NumberPosition::top_left},
    {"pos_top_right", "haut droite", NumberPosition::top_right},
}};

struct FormatChoice {
  const char* key;
  const char* fallback;
  NumberFormat format;
};
// number_format_labels returns the labels in this order, so it has to stay in step with
// NumberFormat.
constexpr std::array<FormatChoice, 4> FORMATS{{
    {"num_fmt_n", "N", NumberFormat::number},
    {"num_fmt_n_total", "N/total", NumberFormat::number_slash_total},
    {"num_fmt_page_n", "Page N", NumberFormat::page_number},
    {"num_fmt_n_of_total", "N sur total", NumberFormat::number_of_total},
}};

}  // namespace

// The comparison is exact, so `table` should be the one that produced the shown label. A label
// from another language falls through to bottom_right unless the two texts coincide.
NumberPosition number_position_from_text(const TextTable& table, const std::string& shown) {
  for (const PositionChoice& c : POSITIONS)
    if (shown == text_of(table, c.key, c.fallback)) return c.position;
  return NumberPosition::bottom_right;
}

const char* number_position_key(NumberPosition position) {
  for (const PositionChoice& c : POSITIONS)
    if (c.position == position) return c.key;
  return POSITIONS[0].key;
}

std::vector<std::string> number_format_labels(const TextTable& table) {
  std::vector<std::string> labels;
  for (const FormatChoice& c : FORMATS) labels.push_back(text_of(table, c.key, c.fallback));
  return labels;
}

NumberFormat number_format_from_text(const TextTable& table, const std::string& shown) {
  for (const FormatChoice& c : FORMATS)
    if (shown == text_of(table, c.key, c.fallback)) return c.format;
  return NumberFormat::number_slash_total;
}

// number_slash_total leaves the switch and shares the last return with any value outside the enum,
// so every path returns a text.
std::string number_text(const NumberingOptions& options, int number, int total) {
  const std::string n = std::to_string(number);
  switch (options.format) {
    case NumberFormat::number:
      return n;
    case NumberFormat::page_number:
      return options.page_word + " " + n;
    case NumberFormat::number_of_total:
      return n + " " + options.of_word + " " + std::to_string(total);
    case NumberFormat::number_slash_total:
      break;
  }
  return n + "/" + std::to_string(total);
}

// On a page 595 points wide, a number 20 points wide starts at 595 − 30 − 20 = 545 on the
// right-hand side.
Point number_position(NumberPosition position, const PageSize& page, double width) {
  const double left = PAGE_NUMBER_MARGIN;
  // Right-hand numbers end on the margin, whatever their length.
  const double right = page.width - PAGE_NUMBER_MARGIN - width;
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
      break;
  }
  return {right, bottom};
}

std::vector<int> numbered_pages(const NumberingOptions& options, int page_count) {
  // Clips the 1-based range, then shifts it to indices: from 3 and to 0 in a document of 5 pages
  // gives 2, 3, 4. When `first` lies beyond `last` the loop does not run and the list is empty.
  const int first = std::max(options.from, 1);
  const int last = options.to <= 0 ? page_count : std::min(options.to, page_count);
  std::vector<int> pages;
  for (int p = first; p <= last; ++p) pages.push_back(p - 1);
  return pages;
}

Annotation page_number_annotation(int index, const std::string& text, NumberPosition position,
                                  const PageSize& page, double width) {
  const Point at = number_position(position, page, width);
  Annotation a;
  a.id = new_uuid();
  a.type = "text";
  a.page = index;
  a.x = at.x;
  a.y = at.y;
  a.text = text;
  a.font = PAGE_NUMBER_FONT;
  a.fontsize = PAGE_NUMBER_FONTSIZE;
  a.color = PAGE_NUMBER_COLOR;
  return a;
}

// `width` must hold a callable as soon as one page is numbered, since calling an empty
// std::function throws.
AnnotationList page_number_annotations(const std::vector<PageSize>& pages,
                                       const NumberingOptions& options, const NumberWidth& width) {
  const std::vector<int> numbered = numbered_pages(options, static_cast<int>(pages.size()));
  AnnotationList records;
  if (numbered.empty()) return records;
  records.reserve(numbered.size());
  // The last number stamped, not the page count: three numbered pages starting at 5 give 7, so the
  // texts read "5/7", "6/7" and "7/7".
  const int total = options.first_number + static_cast<int>(numbered.size()) - 1;
  int number = options.first_number;
  // numbered_pages was given the size of `pages`, so each index is valid for the subscript below.
  // `number` advances once per stamped page, independently of the index.
  for (int index : numbered) {
    const std::string text = number_text(options, number++, total);
    records.push_back(page_number_annotation(index, text, options.position,
                                             pages[static_cast<size_t>(index)], width(text)));
  }
  return records;
}

}  // namespace quorel
