#pragma once
// Drawing into one page of a document, in page points, over the page's existing content.
//
// Operators are collected, then `finish()` appends them as the page's last content, after
// balancing the old content's q/Q so that every object lands where page points say, on rotated
// pages and on pages whose boxes do not start at 0,0 alike. Objects are drawn in call order: a
// later one covers an earlier one. The page gets its own /Resources (inherited or shared ones
// are copied first) before fonts and pictures are added to it.
//
// Ownership: borrows the Document and the FontSet, which must outlive it. Every function that can
// fail throws pdf::Error; `image` instead reports an unreadable picture by returning false.

#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/fonts.h"
#include "pdf/page_geometry.h"

struct pdf_obj;

namespace pdf {

class PageDrawing {
 public:
  PageDrawing(Document& doc, FontSet& fonts, int page);
  ~PageDrawing();
  PageDrawing(const PageDrawing&) = delete;
  PageDrawing& operator=(const PageDrawing&) = delete;

  // A filled rectangle without outline.
  void fill_rect(const Rect& r, const Rgb& color);
  // One line of text with its baseline starting at (x, baseline).
  void text(double x, double baseline, const std::string& utf8, const std::string& font_key,
            double size, const Rgb& color);
  // A polyline through `points` (closed with `h` when `closed`). Stroked with `width` when it is
  // above 0 (width 0 draws no outline: readers would show a hairline), filled when `filled`.
  void polyline(const std::vector<Point>& points, bool closed, const Rgb& color, double width,
                bool filled);
  // The ellipse inscribed in `box`; stroke and fill as for polyline.
  void ellipse(const Rect& box, const Rgb& color, double width, bool filled);
  // The picture in `path` stretched into `box`. Anything but `drawn` draws nothing, with the
  // reason in `why`. A failure of the system (no memory) is not a picture fault: it throws Error.
  enum class Picture { drawn, empty_box, missing, unreadable };
  Picture image(const std::string& path, const Rect& box, std::string* why = nullptr);

  // Appends everything drawn to the page. Call once; nothing happens when nothing was drawn.
  void finish();

 private:
  // The page's own resource sub-dictionary `kind` ("Font", "XObject"), made on first use.
  pdf_obj* resources(const char* kind);
  // Puts `obj` into the resource sub-dictionary under a fresh name, which it returns.
  std::string add_resource(const char* kind, const char* prefix, pdf_obj* obj);
  void paint(double width, bool filled, bool closed_path);

  pdf_document* doc_ = nullptr;
  FontSet& fonts_;
  pdf_obj* page_obj_ = nullptr;                          // kept
  pdf_obj* own_resources_ = nullptr;                     // borrowed from the page object once made
  std::vector<std::pair<int, std::string>> font_names_;  // FontSet index → resource name
  std::string ops_;
  int next_name_ = 0;
};

// Formats a number for a content stream: fixed notation (PDF has no exponents), at most four
// decimals, locale-free; non-finite values give 0.
std::string pdf_number(double v);

}  // namespace pdf
