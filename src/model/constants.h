#pragma once
// Default tables, font tables and layout constants. Header only: everything here is a
// compile-time constant or a small lookup over one; nothing throws.

#include <array>
#include <string_view>

#include "model/annotations.h"

namespace quorel {

// ---------------------------------------------------------------------------------------------
// Default values copied field by field into new records. The tables are constants, so a change
// to one record can never reach them or another record.

struct TextDefaults {
  double fontsize;
  std::string_view color;
  std::string_view font;
  std::string_view text;
};
inline constexpr TextDefaults DEFAULT_TEXT{24, "#FF0000", "helv", "Nouveau texte"};

struct ShapeDefaults {
  double width;
  double height;
  double thickness;
  std::string_view color;
  bool filled;
  double rotation;
};
inline constexpr ShapeDefaults DEFAULT_SHAPE{100, 100, 2, "#0000FF", false, 0};

struct CensureDefaults {
  double width;
  double height;
  double thickness;
  std::string_view color;
  bool filled;
  bool is_redaction;
  double rotation;
};
inline constexpr CensureDefaults DEFAULT_CENSURE{150, 20, 0, "#000000", true, true, 0};
// What a censure box becomes in the saved page, whatever its own colour.
inline constexpr std::string_view CENSURE_COLOR = "#000000";

inline void apply_defaults(Annotation& a, const TextDefaults& d) {
  a.fontsize = d.fontsize;
  a.color = d.color;
  a.font = d.font;
  a.text = d.text;
}
inline void apply_defaults(Annotation& a, const ShapeDefaults& d) {
  a.width = d.width;
  a.height = d.height;
  a.thickness = d.thickness;
  a.color = d.color;
  a.filled = d.filled;
  a.rotation = d.rotation;
}
inline void apply_defaults(Annotation& a, const CensureDefaults& d) {
  a.width = d.width;
  a.height = d.height;
  a.thickness = d.thickness;
  a.color = d.color;
  a.filled = d.filled;
  a.is_redaction = d.is_redaction;
  a.rotation = d.rotation;
}

// ---------------------------------------------------------------------------------------------
// Fonts. The display names are the same in every interface language.

struct FontChoice {
  std::string_view display_name;
  std::string_view key;
};
inline constexpr std::array<FontChoice, 9> FONT_CHOICES{{
    {"Arial", "helv"},
    {"Arial Gras", "helvb"},
    {"Arial Italique", "helvi"},
    {"Times New Roman", "tiro"},
    {"Times Gras", "tirob"},
    {"Times Italique", "tiroi"},
    {"Courier", "cour"},
    {"Courier Gras", "courb"},
    {"Courier Italique", "couri"},
}};

// A font key's screen face (family and Tk style word) and the PDF standard font it names.
struct FontFace {
  std::string_view key;
  std::string_view family;    // Tk font family
  std::string_view style;     // "normal", "bold" or "italic"
  std::string_view pdf_font;  // name of the PDF standard (base 14) font
};
inline constexpr std::array<FontFace, 9> TK_FONT_MAP{{
    {"helv", "Arial", "normal", "Helvetica"},
    {"helvb", "Arial", "bold", "Helvetica-Bold"},
    {"helvi", "Arial", "italic", "Helvetica-Oblique"},
    {"tiro", "Times", "normal", "Times-Roman"},
    {"tirob", "Times", "bold", "Times-Bold"},
    {"tiroi", "Times", "italic", "Times-Italic"},
    {"cour", "Courier", "normal", "Courier"},
    {"courb", "Courier", "bold", "Courier-Bold"},
    {"couri", "Courier", "italic", "Courier-Oblique"},
}};

// Display name → key: the first pair with that display name; "helv" when none has it.
constexpr std::string_view font_key_for_display_name(std::string_view name) {
  for (const auto& c : FONT_CHOICES)
    if (c.display_name == name) return c.key;
  return "helv";
}
// Key → display name: the first pair with that key; "Arial" when none has it.
constexpr std::string_view display_name_for_font_key(std::string_view key) {
  for (const auto& c : FONT_CHOICES)
    if (c.key == key) return c.display_name;
  return FONT_CHOICES[0].display_name;
}
// Key → face; the "helv" face (Arial, "normal", Helvetica) for a key the table lacks.
constexpr const FontFace& font_face(std::string_view key) {
  for (const auto& f : TK_FONT_MAP)
    if (f.key == key) return f;
  return TK_FONT_MAP[0];
}

// Saving puts a text's baseline this many font sizes below its top-left corner.
inline constexpr double TEXT_BASELINE_FACTOR = 0.85;
// A text with line breaks: each line's baseline lies this many font sizes below the previous
// one, on screen and in the file.
inline constexpr double TEXT_LINE_FACTOR = 1.2;
// The size buttons step texts by 2 points and stop here; thickness stops at 1.
inline constexpr double MIN_FONT_SIZE = 6;
inline constexpr double MIN_THICKNESS = 1;
// The arrow keys move the selected objects by this many points, by the larger step with Shift.
inline constexpr double NUDGE_STEP = 1;
inline constexpr double NUDGE_STEP_SHIFT = 10;
// With nothing selected the arrow keys scroll the page view by this many canvas pixels, by
// the larger step with Shift.
inline constexpr double ARROW_SCROLL_STEP = 40;
inline constexpr double ARROW_SCROLL_STEP_SHIFT = 200;

// ---------------------------------------------------------------------------------------------
// Page view layout, in canvas pixels.

inline constexpr int PAGES_PER_ROW = 2;
inline constexpr int PAGE_SPACING = 20;
inline constexpr int RENDER_BATCH_THRESHOLD = 6;  // more pages than this → batches
inline constexpr int RENDER_BATCH_SIZE = 10;
inline constexpr int RENDER_BATCH_DELAY_MS = 10;
inline constexpr double LAYOUT_ORIGIN = 20;      // the first page's corner, and every row's x
inline constexpr double ROW_EXTRA_GAP = 30;      // added to PAGE_SPACING between rows
inline constexpr double PAGE_LABEL_OFFSET = 10;  // label centre above the page's top edge

inline constexpr double ZOOM_MIN = 0.2;
inline constexpr double ZOOM_MAX = 4.0;
inline constexpr double ZOOM_STEP_BUTTON = 0.2;
inline constexpr double ZOOM_STEP_WHEEL = 0.15;

// ---------------------------------------------------------------------------------------------
// Selection display and pointer gestures, in canvas pixels (they do not scale with the zoom).

inline constexpr double HANDLE_HALF_SIZE = 6;
inline constexpr double ROTATION_HANDLE_RADIUS = 8;
inline constexpr double ROTATION_HANDLE_OFFSET = 22;
inline constexpr double TOOLBAR_MARGIN = 8;  // gap between the toolbar and the object's top
inline constexpr double TOOLBAR_INSET = 5;   // least distance from the canvas's edges

inline constexpr double HIT_HALF_SIZE = 10;        // object and rotation handle search
inline constexpr double RESIZE_HIT_HALF_SIZE = 5;  // resize handle search
inline constexpr double MIN_RESIZE_SIZE = 10;      // points; no box gets smaller by resizing
// A resize handle takes presses up to this far into an object's box from its edge.
inline constexpr double HANDLE_REACH = HANDLE_HALF_SIZE + RESIZE_HIT_HALF_SIZE;
// Below this width or height on screen the handle reaches from opposite edges would leave
// (almost) nothing of the object to drag by, so a press inside it moves it.
inline constexpr double SMALL_OBJECT_SIZE = 4 * HANDLE_REACH;

// ---------------------------------------------------------------------------------------------
// Page numbers, in points.

inline constexpr double PAGE_NUMBER_MARGIN = 30;
inline constexpr double PAGE_NUMBER_FONTSIZE = 11;
inline constexpr std::string_view PAGE_NUMBER_FONT = "helv";
inline constexpr std::string_view PAGE_NUMBER_COLOR = "#666666";

}  // namespace quorel
