#pragma once
// Page numbers: the corner chosen by its shown label, the pages numbered and the form of the
// number, the position on a page of a given size, and the text records stamped. Nothing here
// reads the language settings or a font: the caller passes the current text table and the
// measure of the number's width.

#include <functional>
#include <string>
#include <vector>

#include "model/annotations.h"
#include "model/page_layout.h"
#include "model/translations.h"

namespace quorel {

enum class NumberPosition { bottom_left, bottom_right, top_left, top_right };

// The form of the stamped text, with N the page's number and T the last number stamped:
// "N", "N/T", "Page N", "N sur T" (the word between them comes from the caller's table).
enum class NumberFormat { number, number_slash_total, page_number, number_of_total };

// Which pages get a number, and from which number on. Pages are counted from 1; `to` 0 means
// the last page. The defaults number every page from 1 as "N/T".
struct NumberingOptions {
  NumberPosition position = NumberPosition::bottom_left;
  NumberFormat format = NumberFormat::number_slash_total;
  int from = 1;
  int to = 0;
  int first_number = 1;
  std::string page_word = "Page";  // "Page N"
  std::string of_word = "sur";     // "N sur T"
};

// Width in points of a text in the number's font and size (Helvetica 11).
using NumberWidth = std::function<double(const std::string&)>;

// Maps the position chooser's text to a corner by comparing it with the table's texts of
// `pos_bottom_left`, `pos_bottom_right`, `pos_top_left` and `pos_top_right` (French fallbacks
// "bas gauche", "bas droite", "haut gauche", "haut droite" for keys the table lacks). Any
// other text gives bottom_right. Never throws.
NumberPosition number_position_from_text(const TextTable& table, const std::string& shown);
// The table key of a corner's label ("pos_bottom_left", ...).
const char* number_position_key(NumberPosition position);

// The format chooser's labels, in NumberFormat order, from the table's `num_fmt_*` texts.
std::vector<std::string> number_format_labels(const TextTable& table);
// The format a label names; an unknown text gives "N/T". Never throws.
NumberFormat number_format_from_text(const TextTable& table, const std::string& shown);

// The text stamped for `number` when `total` is the last number stamped.
std::string number_text(const NumberingOptions& options, int number, int total);

// Top-left corner of a number `width` points wide on a page of `page` points: 30 from the
// left, or ending 30 from the right; 30 above the bottom, or 30 + 11 × TEXT_BASELINE_FACTOR
// below the top.
Point number_position(NumberPosition position, const PageSize& page, double width);

// The page indices (from 0) that `options` number in a document of `page_count` pages, in
// order: its range clipped to the document (empty when it holds none).
std::vector<int> numbered_pages(const NumberingOptions& options, int page_count);

// The number record of page `index` (from 0): a text record with a fresh id, text `text`,
// font "helv", size 11, colour "#666666", at number_position.
Annotation page_number_annotation(int index, const std::string& text, NumberPosition position,
                                  const PageSize& page, double width);
// One number record per numbered page, in page order; each page's position from its own size.
AnnotationList page_number_annotations(const std::vector<PageSize>& pages,
                                       const NumberingOptions& options, const NumberWidth& width);

}  // namespace quorel
