#pragma once
// Page numbers: the corner chosen by its shown label, the position on a page of a given size,
// and the text records stamped on every page. Nothing here reads the language settings: the
// caller passes the current text table.

#include <string>
#include <vector>

#include "core/annotations.h"
#include "core/page_layout.h"
#include "core/translations.h"

namespace quorel {

enum class NumberPosition { bottom_left, bottom_right, top_left, top_right };

// Maps the position chooser's text to a corner by comparing it with the table's texts of
// `pos_bottom_left`, `pos_bottom_right`, `pos_top_left` and `pos_top_right` (French fallbacks
// "bas gauche", "bas droite", "haut gauche", "haut droite" for keys the table lacks). Any
// other text gives bottom_right. Never throws.
NumberPosition number_position_from_text(const TextTable& table, const std::string& shown);

// Top-left corner of the number on a page of `page` points: 30 from the left, or 70 from the
// right (the text is not measured); 30 above the bottom, or 30 + 11 × TEXT_BASELINE_FACTOR below
// the top.
Point number_position(NumberPosition position, const PageSize& page);

// The number record of page `index` (from 0) of `total`: a text record with a fresh id,
// text "index+1/total", font "helv", size 11, colour "#666666", at number_position.
Annotation page_number_annotation(int index, int total, NumberPosition position,
                                  const PageSize& page);
// One number record per page, in page order; each page's position from its own size.
AnnotationList page_number_annotations(const std::vector<PageSize>& pages, NumberPosition position);

}  // namespace quorel
