#pragma once
// What a redaction must leave: nothing under the boxes, everything else where it was.
//
// The one rule of which glyphs a censure box takes, used by the redaction, by its checks and by
// the check of the written file: a glyph goes when the box covers more than a hair of its ink,
// that is when the part of its ink box under the box is deeper than a fifth of the ink box's
// width across and a fifth of its height down, or of the height of its body above the baseline
// (a p's bowl; on lines across the page), or when the ink's centre lies under the box (a tiny box
// in the middle of a big letter). A letter cut by the box's edge goes with it, and
// a box grows to the ink of what it took (so that the black covers it), while the ends of the
// letters of neighbouring lines that reach a word's box in tightly set text stay: word boxes of
// adjacent lines are cut halfway where they overlap, which leaves such an end at most about a
// sixth of its letter's height under the box. Ink without area (a glyph with no outline), and
// the glyphs of a turned line (whose box is the rectangle around the turned glyph and reaches
// beyond its ink into its neighbours'), count by their centre.
//
// The checks throw pdf::Error with a description; the caller names the page.

#include <vector>

#include "pdf/page_geometry.h"
#include "pdf/redact.h"

namespace pdf {

// The part of a glyph's ink box that must lie under a box, across and down, for the box to take
// the glyph.
inline constexpr double kGlyphHair = 0.2;

// Whether `box` (page points) takes the glyph `ch`, by the rule above.
bool box_takes_glyph(const Rect& box, const PageChar& ch);

// Boxes that many points are tested against: sorted by their top edge, so that a point meets
// only the boxes of its own height on the page. Never throws once built.
class BoxSet {
 public:
  // Each box grown by `grow` points on every side (a negative value shrinks it).
  BoxSet(const std::vector<Rect>& boxes, double grow);
  bool contains(double x, double y) const noexcept;
  // Whether one of the boxes takes the glyph `ch` (box_takes_glyph).
  bool takes(const PageChar& ch) const noexcept;

 private:
  std::vector<Rect> boxes_;
  double tallest_ = 0;
};

// Throws when a character that one of `inner` takes is still on the page (blanks aside), quoting
// what is left.
void check_removed(const std::vector<PageChar>& after, const BoxSet& inner);

// Throws when a character that no box reaches (blanks and characters one of `near` takes aside) was
// lost, changed or moved by more than 0.05 pt: `before` and `after` are the page's characters in
// content order, which filtering keeps.
void check_kept_in_place(const std::vector<PageChar>& before, const std::vector<PageChar>& after,
                         const BoxSet& near);

}  // namespace pdf
