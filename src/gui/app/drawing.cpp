// The records drawn on the canvas over their pages: texts, shapes and pictures. Only the
// renderers of the page view call these, during a rebuild.

#include <algorithm>
#include <cmath>
#include <map>

#include "gui/app/editor.h"
#include "model/canvas_geometry.h"
#include "model/constants.h"
#include "pdf/fonts.h"

namespace {

// "movable", the object tag and the page tag, in this order.
tk::Arg object_tags(const quorel::Annotation& a) {
  return tk::list({"movable", "annot_" + a.id, "page_" + std::to_string(a.page) + "_annot"});
}

std::vector<double> flat(const std::vector<quorel::Point>& points) {
  std::vector<double> out;
  out.reserve(points.size() * 2);
  for (const quorel::Point& p : points) {
    out.push_back(p.x);
    out.push_back(p.y);
  }
  return out;
}

}  // namespace

PDFEditorV10::FontMetrics PDFEditorV10::_font_metrics(const tk::Arg& font) {
  std::string key = font.text();
  for (const tk::Arg& word : font.items()) key += word.text() + '\n';
  auto it = state._font_metrics.find(key);
  if (it == state._font_metrics.end()) {
    const int ascent = tk::to_int(interp.call({"font", "metrics", font, "-ascent"}));
    const int descent = tk::to_int(interp.call({"font", "metrics", font, "-descent"}));
    it = state._font_metrics.emplace(key, std::pair{ascent, descent}).first;
  }
  return {it->second.first, it->second.second};
}

tk::Arg PDFEditorV10::_tk_font(const quorel::TkFontSpec& spec) {
  return tk::list({std::string(spec.family), spec.size, std::string(spec.style)});
}

namespace {

// The screen font of a face that is not the key's standard font: its own family, weight and
// slant (asking for a weight or slant the file lacks would make the screen slant or embolden
// it, wider than the file's glyphs).
tk::Arg face_font(const pdf::Face& face, int pixels) {
  std::vector<tk::Arg> words{face.family, pixels, face.bold ? "bold" : "normal"};
  if (face.italic) words.emplace_back("italic");
  return tk::list(words);
}

}  // namespace

std::string PDFEditorV10::_standard_family(const std::string& font_key) {
  const quorel::FontFace& face = quorel::font_face(font_key);
  auto known = state._standard_families.find(std::string(face.key));
  if (known != state._standard_families.end()) return known->second;
  // The table's family when the screen's face for it has the standard font's widths (fontconfig
  // and Windows give metric-compatible faces for Arial, Times and Courier); else the first face
  // with those widths the screen has, and at worst the closest.
  static const std::map<std::string_view, std::vector<std::string>> compatible = {
      {"Arial", {"Nimbus Sans", "Liberation Sans", "Arimo", "Helvetica"}},
      {"Times", {"Nimbus Roman", "Liberation Serif", "Times New Roman", "Tinos"}},
      {"Courier", {"Nimbus Mono PS", "Liberation Mono", "Courier New", "Cousine"}}};
  const std::string sample = "Hamburgefonstiv ÉÀÇœ 0123";
  constexpr int size = 100;
  double in_file = 0;
  try {
    in_file = pdf::text_width(sample, std::string(face.key), size);
  } catch (const pdf::Error&) {
  }
  std::vector<std::string> candidates{std::string(face.family)};
  if (auto it = compatible.find(face.family); it != compatible.end())
    candidates.insert(candidates.end(), it->second.begin(), it->second.end());
  std::string best = candidates.front();
  double best_off = 0;
  for (const std::string& family : candidates) {
    const tk::Arg font = tk::list({family, -size, std::string(face.style)});
    const double off =
        in_file > 0
            ? std::fabs(tk::to_double(interp.call({"font", "measure", font, sample})) / in_file - 1)
            : 0;
    if (family == candidates.front() || off < best_off) {
      best = family;
      best_off = off;
    }
    if (best_off <= 0.005) break;
  }
  state._standard_families.emplace(std::string(face.key), best);
  return best;
}

tk::Arg PDFEditorV10::_standard_font(const quorel::Annotation& a, double zoom) {
  const quorel::TkFontSpec spec = quorel::text_font(a, zoom);
  const std::string family = _standard_family(a.font);
  return tk::list({family, spec.size, std::string(spec.style)});
}

std::vector<std::vector<PDFEditorV10::ScreenRun>> PDFEditorV10::_screen_runs(
    const quorel::Annotation& a, double zoom) {
  // The two numbers go in bit for bit, so that two zooms never share an entry.
  std::string key(reinterpret_cast<const char*>(&a.fontsize), sizeof a.fontsize);
  key.append(reinterpret_cast<const char*>(&zoom), sizeof zoom);
  key += a.font;
  key += '\0';
  key += a.text;
  if (const auto made = _screen_runs_made.find(key); made != _screen_runs_made.end())
    return made->second;
  if (_screen_runs_made.size() >= 1024) _screen_runs_made.clear();
  return _screen_runs_made.emplace(std::move(key), _measure_screen_runs(a, zoom)).first->second;
}

std::vector<std::vector<PDFEditorV10::ScreenRun>> PDFEditorV10::_measure_screen_runs(
    const quorel::Annotation& a, double zoom) {
  const quorel::TkFontSpec spec = quorel::text_font(a, zoom);
  const tk::Arg standard = _standard_font(a, zoom);
  // The pixel size Tk draws at, against the one the file's advances are at.
  const double scale = -spec.size / (a.fontsize * zoom);
  std::vector<std::vector<ScreenRun>> lines;
  for (const std::string& line : quorel::text_lines(a.text)) {
    std::vector<ScreenRun>& out = lines.emplace_back();
    std::vector<pdf::FaceRun> runs;
    try {
      runs = pdf::face_runs(line, a.font, a.fontsize);
    } catch (const pdf::Error&) {
      // No standard font: the line in the screen's own font, as Tk lays it out.
      const double w = tk::to_double(interp.call({"font", "measure", standard, line}));
      out.push_back({standard, line, 0, w});
      continue;
    }
    double pen = 0;
    for (const pdf::FaceRun& r : runs) {
      const double width = r.advance * zoom;
      const double wanted = width * scale;
      // Off by more than a hundredth, and the pixel a width can be off by at all.
      const auto off = [&](double drawn) { return std::fabs(drawn - wanted) > 1 + 0.01 * wanted; };
      tk::Arg font = r.face.standard ? standard : face_font(r.face, spec.size);
      double drawn = tk::to_double(interp.call({"font", "measure", font, r.text}));
      if (!r.face.standard && drawn > 0 && off(drawn)) {
        // A face the screen does not have (MuPDF's own emoji font, a file fontconfig does not
        // know) is replaced by whatever the screen picks: its size is fitted so that the run
        // still covers the width it has in the file.
        tk::Arg refit =
            face_font(r.face, quorel::tk_font_pixel_size(-spec.size * wanted / drawn, 1));
        const double again = tk::to_double(interp.call({"font", "measure", refit, r.text}));
        if (std::fabs(again - wanted) < std::fabs(drawn - wanted)) {
          font = refit;
          drawn = again;
        }
      }
      if (off(drawn) && r.advances.size() > 1) {
        // The screen rounds each glyph's advance to whole pixels (a monospaced face at a size
        // whose advance is not whole drifts by a pixel every few letters): each character is
        // drawn where the file puts it.
        double at = pen;
        size_t begin = 0;
        for (double advance : r.advances) {
          size_t end = begin + 1;
          while (end < r.text.size() && (static_cast<unsigned char>(r.text[end]) & 0xC0) == 0x80)
            ++end;
          const std::string glyph = r.text.substr(begin, end - begin);
          tk::Arg glyph_font = font;
          if (!r.face.standard) {
            // A face the screen replaced may be off letter by letter too: each fitted alike.
            const double want = advance * zoom * scale;
            const double got = tk::to_double(interp.call({"font", "measure", font, glyph}));
            if (got > 0 && std::fabs(got - want) > 1) {
              const int px = tk::to_int(font.items().at(1).text());
              tk::Arg refit = face_font(r.face, quorel::tk_font_pixel_size(-px * want / got, 1));
              const double again = tk::to_double(interp.call({"font", "measure", refit, glyph}));
              if (std::fabs(again - want) < std::fabs(got - want)) glyph_font = refit;
            }
          }
          out.push_back({glyph_font, glyph, at, advance * zoom});
          at += advance * zoom;
          begin = end;
        }
      } else {
        out.push_back({font, r.text, pen, width});
      }
      pen += width;
    }
  }
  return lines;
}

void PDFEditorV10::draw_text_annotation(const quorel::Annotation& a, double ox, double oy) {
  const double zoom = state.view_zoom();
  // A size in pixels: the text covers on the canvas what it will cover in the saved page. Each
  // run is drawn in the face the file draws it with, where the file puts it.
  const std::vector<std::vector<ScreenRun>> lines = _screen_runs(a, zoom);
  tk::Canvas c = canvas.ops();
  const double x = a.x * zoom + ox;
  for (size_t k = 0; k < lines.size(); ++k) {
    const double baseline = quorel::text_baseline_y(a, oy, zoom, k);
    std::vector<ScreenRun> runs = lines[k];
    // An empty line still gets its item, so that an empty text has one to select.
    if (runs.empty() && k == 0) runs.push_back({_standard_font(a, zoom), "", 0, 0});
    for (const ScreenRun& r : runs) {
      // Tk hangs a text from the top of its line, the ascent above the baseline.
      const double top = baseline - _font_metrics(r.font).ascent;
      c.create_text(x + r.x, top, r.text,
                    {"-fill", a.color, "-font", r.font, "-anchor", "nw", "-tags", object_tags(a)});
      state._tk_resources.font(interp, r.font);
    }
  }
  state._tk_resources.color(interp, a.color);
}

void PDFEditorV10::draw_shape_annotation(const quorel::Annotation& a, double ox, double oy) {
  const double zoom = state.view_zoom();
  const quorel::ShapeGeometry g = quorel::shape_geometry(a, ox, oy, zoom);
  // A censure box as it will be saved: a black box with no outline of its own.
  const std::string color = a.is_redaction ? std::string(quorel::CENSURE_COLOR) : a.color;
  const double width = a.is_redaction ? 0 : quorel::shape_line_width(a.thickness, zoom);
  const std::string fill = a.filled || a.is_redaction ? color : "";
  tk::Canvas c = canvas.ops();
  switch (g.item) {
    case quorel::ShapeItem::polygon:
      c.create_polygon(flat(g.points), {"-outline", color, "-fill", fill, "-width", width, "-tags",
                                        object_tags(a)});
      break;
    case quorel::ShapeItem::oval:
      c.create_oval(g.points[0].x, g.points[0].y, g.points[1].x, g.points[1].y,
                    {"-outline", color, "-fill", fill, "-width", width, "-tags", object_tags(a)});
      break;
    case quorel::ShapeItem::line:
      c.create_line(flat(g.points), {"-fill", color, "-width", width, "-tags", object_tags(a)});
      break;
    case quorel::ShapeItem::none:
      return;
  }
  state._tk_resources.color(interp, color);
}

void PDFEditorV10::draw_image_annotation(const quorel::Annotation& a, double ox, double oy) {
  const quorel::Rect r = quorel::record_canvas_rect(a, ox, oy, state.view_zoom());
  app::PictureCache::Result picture =
      state._picture_cache.get(interp, a.image_path, r.width(), r.height());
  tk::Canvas c = canvas.ops();
  switch (picture.status) {
    case app::PictureCache::Status::missing:
      // Nothing at the path: no item, so nothing to click; the record stays.
      break;
    case app::PictureCache::Status::unreadable:
      c.create_rectangle(r.x0, r.y0, r.x1, r.y1,
                         {"-outline", "#888", "-fill", "#333", "-tags", object_tags(a)});
      state._tk_resources.color(interp, "#888");
      state._tk_resources.color(interp, "#333");
      break;
    case app::PictureCache::Status::picture:
      state._annot_images.push_back(picture.photo);
      c.create_image(r.x0, r.y0, picture.photo->name(), {"-anchor", "nw", "-tags", object_tags(a)});
      break;
  }
}
