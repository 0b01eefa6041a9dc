#pragma once
// The arithmetic of the pointer gestures: hit-search squares, moving by the pointer's
// displacement, resizing by a handle, rotating by the pointer's angle, and reading ids and
// handle names from canvas tags. Nothing here throws.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/annotations.h"
#include "model/canvas_geometry.h"
#include "model/utils.h"

namespace quorel {

// The square (cx ± half, cy ± half) in which the canvas looks for items under the pointer:
// HIT_HALF_SIZE for objects and the rotation handle, RESIZE_HIT_HALF_SIZE for resize handles.
Rect hit_square(double cx, double cy, double half_size);

// The text after `prefix` in the first tag that begins with it ("annot_" → the record's id,
// "handle_" → the handle's name); none when no tag begins with it.
std::optional<std::string> tag_suffix(const std::vector<std::string>& tags,
                                      std::string_view prefix);

// The pointer's displacement in points: ((cx − press_x) / zoom, (cy − press_y) / zoom).
Point pointer_displacement(double press_x, double press_y, double cx, double cy, double zoom);

// A record's box at the press of a resize, in points. Its size uses the record's own
// fallbacks (box_width/box_height), so that a picture without `width` starts from the 100
// points it is drawn with.
struct ResizeOrigin {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool operator==(const ResizeOrigin&) const = default;
};
ResizeOrigin resize_origin(const Annotation& a);

// The box after dragging handle `handle` by (dx, dy) points. A name with "e" moves the right
// edge, else one with "w" the left edge; one with "s" the bottom edge, else one with "n" the
// top edge; the opposite edge stays and no side becomes shorter than MIN_RESIZE_SIZE.
// Displacements are in the canvas's axes, also for a rotated shape.
ResizeOrigin resized_box(std::string_view handle, const ResizeOrigin& origin, double dx, double dy);
// Writes the box into the record's x, y, width and height and removes its `size`.
void apply_resize(Annotation& a, const ResizeOrigin& box);

// The pointer's direction from `centre` in degrees, in (−180, 180]: 0 points right and −90
// straight up; the angle grows clockwise on screen because y grows downwards.
double pointer_angle(const Point& centre, const Point& pointer);
// An angle reduced to [0, 360): −30 gives 330, 400 gives 40.
double normalize_rotation(double degrees);
// The rotation during a rotate gesture: start_rotation + (current − start), reduced.
double rotated_angle(double start_rotation, double start_angle, double current_angle);

// Whether a press at `p` on the single selected object drawn in `box` goes to the object (a
// move) rather than to its handles: inside a box smaller than SMALL_OBJECT_SIZE on either
// side, and on a triangle's apex, which its top handle would otherwise cover. Outside the box
// the handles keep their reach, so a small object is still resized from its rim. `shape` is
// the record's shape kind (empty for other kinds). The sizes are `scale` times larger at an
// interface scale (the handles are).
bool press_goes_to_body(const Rect& box, const Point& p, std::string_view shape, double scale = 1);

// The centre of a box.
Point box_centre(const Rect& box);

// Whether the square of half side `half_size` around the pointer, moved in a straight line from
// `from` to `to`, touches `box` (edges included): the sweep between two motion samples, which a
// fast hand spaces tens of pixels apart. A zero-length move is the square at `from`.
bool sweep_touches(const Point& from, const Point& to, double half_size, const Rect& box);
// The box that holds the whole swept path, for the canvas's overlap search.
Rect sweep_bounds(const Point& from, const Point& to, double half_size);

}  // namespace quorel
