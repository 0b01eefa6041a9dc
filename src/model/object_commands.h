#pragma once
// The arithmetic of the editor's object commands: which page a new object goes to, how large
// a new picture is, and the layer order after bringing objects to the front or the back.
// Pure functions; nothing here throws.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/annotations.h"

namespace quorel {

// The longest side of a new picture object, in points (one point per pixel below it).
inline constexpr int MAX_IMAGE_OBJECT_SIDE = 200;

// The page index named by the target page chooser's text: a decimal whole number (white space
// around it ignored, an optional sign) minus one, clamped to [0, total_pages − 1]. Anything else
// (empty, letters, "2.5") gives 0. Numbers too long for an int are clamped like any other.
int target_page_index(std::string_view text, int total_pages);
// The page index of a page number typed and confirmed (Enter in the chooser): a decimal whole
// number from 1 to `total_pages`, white space around it ignored; none for anything else (out of
// range, a sign, letters, empty), which then changes nothing.
std::optional<int> typed_page_index(std::string_view text, int total_pages);

struct ObjectSize {
  int width = 0;
  int height = 0;
  bool operator==(const ObjectSize&) const = default;
};
// A picture of `pixel_width` × `pixel_height` as an object: unchanged when neither side passes
// MAX_IMAGE_OBJECT_SIDE, else both scaled so that the longer side is exactly that, truncated.
// Each side is at least 1, so a very thin picture still gives an object that can be seen.
ObjectSize image_object_size(int pixel_width, int pixel_height);

// The list with the records whose id is in `selected` moved to the end (to_front) or the
// start; both parts keep their list order, whatever the order of `selected`.
AnnotationList layered(const AnnotationList& records, const std::vector<std::string>& selected,
                       bool to_front);

}  // namespace quorel
