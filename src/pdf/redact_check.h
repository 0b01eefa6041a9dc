#pragma once
// What a redaction must leave: nothing under the boxes, everything else where it was.
//
// The checks throw pdf::Error with a description; the caller names the page.

#include <vector>

#include "pdf/page_geometry.h"
#include "pdf/redact.h"

namespace pdf {

// Boxes that many points are tested against: sorted by their top edge, so that a point meets
// only the boxes of its own height on the page. Never throws once built.
class BoxSet {
 public:
  // Each box grown by `grow` points on every side (a negative value shrinks it).
  BoxSet(const std::vector<Rect>& boxes, double grow);
  bool contains(double x, double y) const noexcept;

 private:
  std::vector<Rect> boxes_;
  double tallest_ = 0;
};

// Throws when a character whose centre lies inside one of `inner` is still on the page (blanks
// aside), quoting what is left.
void check_removed(const std::vector<PageChar>& after, const BoxSet& inner);

// Throws when a character that no box reaches (blanks and characters whose centre lies in one
// of `near` aside) was lost, changed or moved by more than 0.05 pt: `before` and `after` are the
// page's characters in content order, which filtering keeps.
void check_kept_in_place(const std::vector<PageChar>& before, const std::vector<PageChar>& after,
                         const BoxSet& near);

}  // namespace pdf
