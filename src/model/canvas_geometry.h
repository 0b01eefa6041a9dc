#pragma once
// Where the canvas draws each record and the selection display around it: pure arithmetic in
// canvas pixels, for the drawing and selection code of the editor window. Nothing here throws.

#include <array>
#include <string_view>
#include <vector>

#include "model/annotations.h"
#include "model/geometry.h"
#include "model/shape_outline.h"

namespace quorel {

// A record's unrotated box on the canvas: corner (x × zoom + ox, y × zoom + oy) and size
// box_width × zoom by box_height × zoom, not truncated. (ox, oy) is the page's corner.
Rect record_canvas_rect(const Annotation& a, double page_x, double page_y, double zoom);

// ---- Texts

// The screen font of a text record: TK_FONT_MAP's family and style for its `font` (Arial,
// "normal" for an unknown key) and a Tk size in pixels.
struct TkFontSpec {
  std::string_view family;
  std::string_view style;
  int size = -1;  // negative: pixels, the unit in which canvas coordinates are given
};
// Tk font size for a text of `fontsize` points at `zoom`: minus the integer part of
// fontsize × zoom. Negative because Tk reads a positive size as typographic points and scales
// it by the screen's resolution (`tk scaling`), which would draw the text larger than the page
// it lies on and larger than it comes out in the saved file. At least one pixel: Tk reads 0 as
// "the default size"; at most 100000 pixels, so that no input can overflow the conversion.
int tk_font_pixel_size(double fontsize, double zoom);
TkFontSpec text_font(const Annotation& a, double zoom);
// The canvas y of a text's baseline: where saving puts it, TEXT_BASELINE_FACTOR × `fontsize`
// below the record's `y`, and for its line `line` (text_lines) TEXT_LINE_FACTOR × `fontsize`
// lower per line (page points at page_y 0 and zoom 1). The canvas places its text by the
// screen font's ascent above this line, so that the text lies at the same height on screen and
// in the file, for every font.
double text_baseline_y(const Annotation& a, double page_y, double zoom, std::size_t line = 0);

// ---- Shapes

// Line width of a shape: the integer part of thickness × zoom, never below 0.
double shape_line_width(double thickness, double zoom);

// The canvas item of a shape record: its outline (shape_outline.h), the one saving draws,
// through the page-to-canvas transform of a page whose corner is (page_x, page_y).
using ShapeGeometry = ShapeOutline;
ShapeGeometry shape_geometry(const Annotation& a, double page_x, double page_y, double zoom);

// ---- Selection display

struct ResizeHandle {
  std::string_view name;  // "nw", "n", "ne", "e", "se", "s", "sw", "w"
  Point centre;
  Rect square;  // centre ± HANDLE_HALF_SIZE
};
// The sizes and distances of the selection display below are canvas pixels at an interface
// scale of 1; at `scale` they are that many times larger (the canvas is in the screen's pixels).

// The eight resize handles of an object's box, in drawing order.
std::array<ResizeHandle, 8> resize_handles(const Rect& box, double scale = 1);
// The rotation handle: centre ROTATION_HANDLE_OFFSET above the middle of the box's top edge,
// and the box of its circle (radius ROTATION_HANDLE_RADIUS).
Point rotation_handle_centre(const Rect& box, double scale = 1);
Rect rotation_handle_oval(const Rect& box, double scale = 1);

// Where the floating toolbar goes in the canvas pane (window pixels from the canvas's top-left
// corner): centred over the object's box and TOOLBAR_MARGIN above it, or TOOLBAR_MARGIN below it
// when above has no room in the view or covers one of `others` (the boxes of the other objects
// nearby, canvas pixels) and below does neither; then clamped to at least TOOLBAR_INSET and at
// most (canvas size − toolbar size − TOOLBAR_INSET) on each axis; when the canvas is too small,
// the lower bound wins. (scroll_x, scroll_y) is the canvas coordinate of the visible area's
// top-left corner. With `above_rotation_handle` (a shape, which shows the rotation handle) the
// toolbar stands TOOLBAR_MARGIN above the handle's circle instead, so that it leaves the handle
// free.
Point floating_toolbar_position(const Rect& box, double scroll_x, double scroll_y,
                                double toolbar_width, double toolbar_height, double canvas_width,
                                double canvas_height, bool above_rotation_handle = false,
                                const std::vector<Rect>& others = {}, double scale = 1);

}  // namespace quorel
