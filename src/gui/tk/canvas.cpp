/*
 * Drives one Tk canvas by turning every operation into a Tcl command whose first word is the
 * widget path, then reading the answer back from text. Shape helpers funnel into the general
 * create call, searches share one id parser, and box queries share one optional-box parser.
 * Nothing is cached here: items, tags and scroll state live in Tk, so each getter is a fresh round
 * trip. A command that Tk refuses surfaces as an Error from the interpreter call.
 */
#include "gui/tk/canvas.h"

namespace tk {

namespace {

// Exactly two numbers are required because a view query has no empty answer, unlike the box
// queries.
std::pair<double, double> fractions(const std::vector<std::string>& v) {
  if (v.size() != 2) throw Error("unexpected view fractions");
  return {to_double(v[0]), to_double(v[1])};
}

// Tk answers with an empty list when no item matches or no region is set, which becomes nullopt.
// Four words that are not all numbers still throw, from to_double.
std::optional<BBox> box(const std::vector<std::string>& v) {
  if (v.size() != 4) return std::nullopt;
  return BBox{to_double(v[0]), to_double(v[1]), to_double(v[2]), to_double(v[3])};
}

}  // namespace

// Coordinates must precede options, each as its own word: type "line", coords {0, 0, 10, 5} and
// options {"-fill", "red"} give 3 + 4 + 2 = 9 words. Tk replies with the new item's id.
int Canvas::create(const std::string& type, const std::vector<double>& coords,
                   const Args& options) {
  Args words{path_, "create", type};
  words.reserve(3 + coords.size() + options.size());
  for (double c : coords) words.emplace_back(c);
  words.insert(words.end(), options.begin(), options.end());
  return to_int(interp_->call(words));
}

int Canvas::create_image(double x, double y, const std::string& image, const Args& options) {
  // The image goes first, so an "-image" repeated in the caller's options comes later and wins.
  Args o{"-image", image};
  o.insert(o.end(), options.begin(), options.end());
  return create("image", {x, y}, o);
}

int Canvas::create_text(double x, double y, const std::string& text, const Args& options) {
  Args o{"-text", text};
  o.insert(o.end(), options.begin(), options.end());
  return create("text", {x, y}, o);
}

int Canvas::create_rectangle(double x1, double y1, double x2, double y2, const Args& options) {
  return create("rectangle", {x1, y1, x2, y2}, options);
}

int Canvas::create_oval(double x1, double y1, double x2, double y2, const Args& options) {
  return create("oval", {x1, y1, x2, y2}, options);
}

int Canvas::create_polygon(const std::vector<double>& points, const Args& options) {
  return create("polygon", points, options);
}

int Canvas::create_line(const std::vector<double>& points, const Args& options) {
  return create("line", points, options);
}

int Canvas::create_window(double x, double y, const std::string& window_path, const Args& options) {
  Args o{"-window", window_path};
  o.insert(o.end(), options.begin(), options.end());
  return create("window", {x, y}, o);
}

void Canvas::remove(const std::string& tag_or_id) {
  interp_->call({path_, "delete", tag_or_id});
}

// Returns a flat x, y, x, y sequence. A tag on several items yields only the first one's
// coordinates, and no match yields an empty vector.
std::vector<double> Canvas::coords(const std::string& tag_or_id) const {
  std::vector<double> out;
  for (const auto& s : interp_->call_list({path_, "coords", tag_or_id})) {
    out.push_back(to_double(s));
  }
  return out;
}

void Canvas::set_coords(const std::string& tag_or_id, const std::vector<double>& coords) {
  std::vector<Arg> items;
  items.reserve(coords.size());
  for (double c : coords) items.emplace_back(c);
  // The numbers travel as one nested list, so the command is four words long for any number of
  // points.
  interp_->call({path_, "coords", tag_or_id, Arg::list(std::move(items))});
}

// Options must be whole pairs: an empty list or a lone name makes this a query, whose answer is
// dropped and which changes nothing.
void Canvas::itemconfigure(const std::string& tag_or_id, const Args& options) {
  Args words{path_, "itemconfigure", tag_or_id};
  words.insert(words.end(), options.begin(), options.end());
  interp_->call(words);
}

std::string Canvas::itemcget(const std::string& tag_or_id, const std::string& option) const {
  return interp_->call({path_, "itemcget", tag_or_id, option});
}

std::string Canvas::type(const std::string& tag_or_id) const {
  return interp_->call({path_, "type", tag_or_id});
}

std::vector<std::string> Canvas::gettags(const std::string& tag_or_id) const {
  return interp_->call_list({path_, "gettags", tag_or_id});
}

void Canvas::raise(const std::string& tag_or_id) {
  interp_->call({path_, "raise", tag_or_id});
}
void Canvas::lower(const std::string& tag_or_id) {
  interp_->call({path_, "lower", tag_or_id});
}
void Canvas::lower(const std::string& tag_or_id, const std::string& below) {
  interp_->call({path_, "lower", tag_or_id, below});
}
void Canvas::addtag(const std::string& tag, const std::string& tag_or_expr) {
  interp_->call({path_, "addtag", tag, "withtag", tag_or_expr});
}
// The items come first here and the tag second, the reverse of addtag; both are strings, so a swap
// still compiles.
void Canvas::dtag(const std::string& tag_or_id, const std::string& tag) {
  interp_->call({path_, "dtag", tag_or_id, tag});
}

// Offsets are relative: a point at (10, 20) moved by (5, -3) lands on (15, 17).
void Canvas::move(const std::string& tag_or_id, double dx, double dy) {
  interp_->call({path_, "move", tag_or_id, dx, dy});
}

std::vector<int> Canvas::ids(const Args& words) const {
  std::vector<int> out;
  for (const auto& s : interp_->call_list(words)) out.push_back(to_int(s));
  return out;
}

std::vector<int> Canvas::find_overlapping(double x1, double y1, double x2, double y2) const {
  return ids({path_, "find", "overlapping", x1, y1, x2, y2});
}

std::vector<int> Canvas::find_withtag(const std::string& tag_or_id) const {
  return ids({path_, "find", "withtag", tag_or_id});
}

std::optional<BBox> Canvas::bbox(const std::string& tag_or_id) const {
  return box(interp_->call_list({path_, "bbox", tag_or_id}));
}

void Canvas::set_scrollregion(double x1, double y1, double x2, double y2) {
  // The option takes a single value, so the four numbers are nested in one list word; loose words
  // would be read as further options.
  interp_->call({path_, "configure", "-scrollregion", Arg::list({x1, y1, x2, y2})});
}

std::optional<BBox> Canvas::scrollregion() const {
  return box(interp_->call_list({path_, "cget", "-scrollregion"}));
}

// With a region 1000 pixels wide and a 250 pixel window scrolled to 500, this gives (0.5, 0.75).
std::pair<double, double> Canvas::xview() const {
  return fractions(interp_->call_list({path_, "xview"}));
}

std::pair<double, double> Canvas::yview() const {
  return fractions(interp_->call_list({path_, "yview"}));
}

// Empty args would only query the view, and the answer is discarded.
void Canvas::xview(const Args& args) {
  Args words{path_, "xview"};
  words.insert(words.end(), args.begin(), args.end());
  interp_->call(words);
}

void Canvas::yview(const Args& args) {
  Args words{path_, "yview"};
  words.insert(words.end(), args.begin(), args.end());
  interp_->call(words);
}

// With the view scrolled 300 pixels right, window x 20 becomes 320. Event positions need this
// before they are compared with item coordinates.
double Canvas::canvasx(double window_x) const {
  return to_double(interp_->call({path_, "canvasx", window_x}));
}

double Canvas::canvasy(double window_y) const {
  return to_double(interp_->call({path_, "canvasy", window_y}));
}

void Canvas::configure(const Args& options) {
  Args words{path_, "configure"};
  words.insert(words.end(), options.begin(), options.end());
  interp_->call(words);
}

std::string Canvas::cget(const std::string& option) const {
  return interp_->call({path_, "cget", option});
}

}  // namespace tk
