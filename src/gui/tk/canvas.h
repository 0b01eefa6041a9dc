#pragma once
// Operations on a Tk canvas: items with tags, coordinates, options, overlap search, bounding
// boxes, scroll region and views. A light handle (interpreter and widget path); it owns
// nothing and may be copied freely. Every operation throws Error when Tk refuses it.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/tk/interp.h"
#include "model/geometry.h"

namespace tk {

// A bounding box or scroll region in canvas pixels, in the program's one vocabulary.
using BBox = quorel::Rect;

class Canvas {
 public:
  Canvas(Interp& interp, std::string path) : interp_(&interp), path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  Interp& interp() const { return *interp_; }

  // `create type coords... options...`; returns the new item's id. `options` are
  // option/value pairs, e.g. {"-fill", "#FF0000", "-tags", tk::list({"movable", "annot_x"})}.
  int create(const std::string& type, const std::vector<double>& coords, const Args& options = {});
  int create_image(double x, double y, const std::string& image, const Args& options = {});
  int create_text(double x, double y, const std::string& text, const Args& options = {});
  int create_rectangle(double x1, double y1, double x2, double y2, const Args& options = {});
  int create_oval(double x1, double y1, double x2, double y2, const Args& options = {});
  int create_polygon(const std::vector<double>& points, const Args& options = {});
  int create_line(const std::vector<double>& points, const Args& options = {});
  // A window item showing the widget at `window_path`.
  int create_window(double x, double y, const std::string& window_path, const Args& options = {});

  // `tag_or_id` is a tag, an id as text (see `id`), or "all".
  void remove(const std::string& tag_or_id);
  std::vector<double> coords(const std::string& tag_or_id) const;
  void set_coords(const std::string& tag_or_id, const std::vector<double>& coords);
  void itemconfigure(const std::string& tag_or_id, const Args& options);
  std::string itemcget(const std::string& tag_or_id, const std::string& option) const;
  std::string type(const std::string& tag_or_id) const;  // empty when there is no such item
  std::vector<std::string> gettags(const std::string& tag_or_id) const;
  void raise(const std::string& tag_or_id);
  void lower(const std::string& tag_or_id);
  // Moves the items of `tag_or_id` just below `below`, keeping their own order.
  void lower(const std::string& tag_or_id, const std::string& below);
  // Adds `tag` to the items that `tag_or_expr` (a tag, an id or a tag expression such as
  // "a||b") names; `dtag` takes it off again.
  void addtag(const std::string& tag, const std::string& tag_or_expr);
  void dtag(const std::string& tag_or_id, const std::string& tag);
  void move(const std::string& tag_or_id, double dx, double dy);

  // Ids in stacking order, lowest first. Hidden items are not found; an unfilled polygon or
  // oval is found only on its outline.
  std::vector<int> find_overlapping(double x1, double y1, double x2, double y2) const;
  std::vector<int> find_withtag(const std::string& tag_or_id) const;
  std::vector<int> find_all() const { return find_withtag("all"); }
  // The box around every item carrying the tag; none when no (visible) item does.
  std::optional<BBox> bbox(const std::string& tag_or_id) const;

  void set_scrollregion(double x1, double y1, double x2, double y2);
  std::optional<BBox> scrollregion() const;
  // The visible fractions (first, last) of the scroll region.
  std::pair<double, double> xview() const;
  std::pair<double, double> yview() const;
  // `xview args...`, e.g. {"moveto", 0.5} or the arguments a scroll bar passes.
  void xview(const Args& args);
  void yview(const Args& args);
  // Window coordinates → canvas coordinates (scroll offsets applied).
  double canvasx(double window_x) const;
  double canvasy(double window_y) const;

  void configure(const Args& options);
  std::string cget(const std::string& option) const;

  static std::string id(int item) { return std::to_string(item); }

 private:
  std::vector<int> ids(const Args& words) const;
  Interp* interp_;
  std::string path_;
};

}  // namespace tk
