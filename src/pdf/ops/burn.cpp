#include "pdf/ops/burn.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "model/canvas_geometry.h"
#include "model/constants.h"
#include "model/shape_outline.h"
#include "model/utils.h"
#include "pdf/fonts.h"
#include "pdf/hiding_places.h"
#include "pdf/page_drawing.h"
#include "pdf/proof.h"
#include "pdf/redact.h"
#include "pdf/unused_glyphs.h"
#include "pdf/write.h"

namespace quorel {

namespace {

// The baseline of line k of a text, page points: where the canvas puts it too.
double text_line_baseline(const Annotation& a, size_t k) {
  return text_baseline_y(a, 0, 1, k);
}

pdf::Rgb rgb_of(const std::string& color) {
  auto c = hex_to_rgb(color);
  return {c[0], c[1], c[2]};
}

// The censure box as its outline gives it: upright, corners top-left and bottom-right first.
pdf::Rect censure_rect(const Annotation& a) {
  const ShapeOutline o = shape_outline(a);
  return pdf::Rect{o.points[0].x, o.points[0].y, o.points[2].x, o.points[2].y}.normalized();
}

// A shape is drawn along its outline as it is: the canvas shows the same outline, transformed.
void draw_shape(pdf::PageDrawing& page, const Annotation& a) {
  ShapeOutline o = shape_outline(a);
  switch (o.item) {
    case ShapeItem::oval:
      page.ellipse({o.points[0].x, o.points[0].y, o.points[1].x, o.points[1].y}, rgb_of(a.color),
                   a.thickness, a.filled);
      break;
    case ShapeItem::polygon:
      o.points.push_back(o.points.front());
      page.polyline(o.points, true, rgb_of(a.color), a.thickness, a.filled);
      break;
    case ShapeItem::line:
      page.polyline(o.points, false, rgb_of(a.color), a.thickness, false);
      break;
    case ShapeItem::none:
      break;
  }
}

void burn_page(pdf::Document& doc, pdf::FontSet& fonts, int page,
               const std::vector<const Annotation*>& records, const BurnOptions& options,
               BurnReport& report, std::vector<std::string>& removed) {
  // Censure pass: every box of the page is applied before anything is drawn, so an object drawn
  // over a censured area stays visible.
  std::vector<pdf::Rect> boxes;
  for (const Annotation* a : records)
    if (a->is_redaction) boxes.push_back(censure_rect(*a));
  // The black covers each box grown to the ink of the glyphs it took.
  std::vector<pdf::Rect> black;
  if (!boxes.empty())
    for (std::string& w : pdf::redact_page(doc, page, boxes, &black))
      removed.push_back(std::move(w));
  if (!black.empty()) report.black_boxes[page] = black;

  // Drawing pass.
  pdf::PageDrawing drawing(doc, fonts, page);
  for (const pdf::Rect& b : black)
    if (!b.empty()) drawing.fill_rect(b, {0, 0, 0});
  for (const Annotation* a : records) {
    if (a->is_redaction) continue;
    if (a->type == "text") {
      const std::vector<std::string> lines = text_lines(a->text);
      for (size_t k = 0; k < lines.size(); ++k)
        drawing.text(a->x, text_line_baseline(*a, k), lines[k], a->font, a->fontsize,
                     rgb_of(a->color));
    } else if (a->type == "image") {
      pdf::Rect box{a->x, a->y, a->x + image_width(*a), a->y + image_height(*a)};
      if (a->image_path.empty()) continue;
      std::string why;
      const auto drawn = drawing.image(a->image_path, box, &why);
      if (drawn == pdf::PageDrawing::Picture::drawn) continue;
      // The one place that decides what an unreadable picture does to a save.
      if (drawn == pdf::PageDrawing::Picture::unreadable && options.fail_on_unreadable_picture)
        throw BurnError(why);
      report.skipped_pictures.push_back({page, a->image_path, why});
    } else if (a->type == "shape") {
      draw_shape(drawing, *a);
    }
  }
  drawing.finish();
}

// What the proof of the written file needs to know of a page's records: the censure boxes, and
// where the other records were drawn over them.
pdf::BurnedPage burned_page(int page, const std::vector<const Annotation*>& records) {
  pdf::BurnedPage p;
  p.page = page;
  for (const Annotation* a : records) {
    if (a->is_redaction) {
      const pdf::Rect r = censure_rect(*a);
      if (!r.empty()) p.boxes.push_back(r);
    } else if (a->type == "text") {
      const std::vector<std::string> lines = text_lines(a->text);
      for (size_t k = 0; k < lines.size(); ++k) {
        const double baseline = text_line_baseline(*a, k);
        const double width = pdf::text_width(lines[k], a->font, a->fontsize);
        // Ink may stand out of the advances (italics, accents stacked high): a margin of a
        // quarter of the size before and half of it after; no glyph reaches further than its
        // size above the baseline, nor than half of it below.
        p.drawn_over.push_back({a->x - a->fontsize * 0.25, baseline - a->fontsize,
                                a->x + width + a->fontsize * 0.5, baseline + a->fontsize * 0.5});
        p.texts.push_back({a->x, baseline, a->fontsize, lines[k], width});
      }
    } else if (a->type == "image") {
      p.drawn_over.push_back({a->x, a->y, a->x + image_width(*a), a->y + image_height(*a)});
    } else if (a->type == "shape") {
      const ShapeOutline o = shape_outline(*a);
      if (o.points.empty()) continue;
      pdf::Rect r{o.points[0].x, o.points[0].y, o.points[0].x, o.points[0].y};
      for (const Point& q : o.points) {
        r.x0 = std::min(r.x0, q.x);
        r.y0 = std::min(r.y0, q.y);
        r.x1 = std::max(r.x1, q.x);
        r.y1 = std::max(r.y1, q.y);
      }
      // Half the stroke on each side, and its mitred corners.
      const double m = std::max(a->thickness, 0.0) * 2 + 1;
      p.drawn_over.push_back(pdf::Rect{r.x0 - m, r.y0 - m, r.x1 + m, r.y1 + m});
    }
  }
  return p;
}

}  // namespace

namespace {

using RecordsByPage = std::map<int, std::vector<const Annotation*>>;

// The burn itself, into a document opened for it, written out.
pdf::Written burn_into(pdf::Document& doc, const RecordsByPage& by_page, const BurnOptions& options,
                       BurnReport& rep) {
  pdf::FontSet fonts(doc);
  std::vector<std::string> removed;
  for (const auto& [page, list] : by_page) {
    try {
      burn_page(doc, fonts, page, list, options, rep, removed);
    } catch (const std::exception& e) {
      throw BurnError("page " + std::to_string(page + 1) + ": " + e.what());
    }
  }
  fonts.finish();
  // Pages' own entries and data streams first: an attachment removed for its contents is not
  // counted again for its name.
  std::vector<int> censored;
  for (const auto& [page, list] : by_page)
    for (const Annotation* a : list)
      if (a->is_redaction) {
        censored.push_back(page);
        break;
      }
  const std::vector<pdf::WordsToRemove> sets = {
      {options.words, {.ignore_case = options.ignore_case, .inside_words = options.inside_words}},
      {removed, {.ignore_case = options.ignore_case}}};
  std::vector<pdf::BeyondPages> hidden;
  for (pdf::BeyondPages& b : pdf::remove_words_from_hiding_places(
           doc, sets, censored, options.remove_copies_beyond_pages)) {
    const bool kept =
        !options.remove_copies_beyond_pages && pdf::is_document_level_hiding_place(b.place);
    (kept ? rep.kept_beyond_pages : hidden).push_back(std::move(b));
  }
  for (pdf::BeyondPages& b :
       pdf::remove_words_beyond_pages(doc, sets, options.remove_copies_beyond_pages)) {
    const bool removed_there = options.remove_copies_beyond_pages || b.place == "hidden layers";
    (removed_there ? rep.beyond_pages : rep.kept_beyond_pages).push_back(std::move(b));
  }
  rep.beyond_pages.insert(rep.beyond_pages.end(), hidden.begin(), hidden.end());
  // Last: the glyphs the scrub took from hidden layers and appearances are no longer shown.
  for (pdf::BeyondPages& b : pdf::remove_unused_glyphs_of_words(doc, sets))
    rep.beyond_pages.push_back(std::move(b));
  pdf::Written written = pdf::write_document(doc, {.compress_images = options.compress_images,
                                                   .keep_encryption = options.keep_encryption});
  rep.garbage_level = written.garbage_level;
  return written;
}

}  // namespace

namespace {

// The records of the document opened for one attempt of the burn.
using RecordsOfAttempt = std::function<const AnnotationList&(const pdf::Document&)>;

pdf::Bytes burn_with(std::shared_ptr<const pdf::Bytes> pristine, const RecordsOfAttempt& records_of,
                     const BurnOptions& options, BurnReport* report) {
  BurnReport local;
  BurnReport& rep = report ? *report : local;
  try {
    // A repair met during the burn would have rebuilt the document from the file and dropped
    // the changes made before it: the burn starts again on a document repaired first.
    for (bool repair_first : {false, true}) {
      rep = {};
      int pages = 0;
      RecordsByPage by_page;
      std::optional<pdf::Written> written;
      {
        // Dropped before the written bytes are read back: the check needs memory of its own.
        pdf::Document doc = pdf::Document::open_bytes(pristine, options.password);
        if (repair_first) doc.repair();
        pages = doc.page_count();
        if (pages == 0) throw BurnError("the document has no page: there is nothing to save");
        if (options.pages >= 0 && pages != options.pages)
          throw BurnError("the document read again has " + std::to_string(pages) + " pages, not " +
                          std::to_string(options.pages) + " as when it was opened");
        const AnnotationList& records = records_of(doc);
        for (const Annotation& a : records)
          if (a.page >= 0 && a.page < pages) by_page[a.page].push_back(&a);
        written = burn_into(doc, by_page, options, rep);
        if (doc.repaired_since_open()) {
          if (!repair_first) continue;
          throw BurnError("the file is damaged: it was repaired while it was being saved");
        }
      }
      if (options.written_hook) options.written_hook(written->bytes);
      std::vector<pdf::BurnedPage> burned;
      for (const auto& [page, list] : by_page) burned.push_back(burned_page(page, list));
      try {
        // The bytes are read back while they live here.
        pdf::prove_written(
            pristine, std::shared_ptr<const pdf::Bytes>(&written->bytes, [](const pdf::Bytes*) {}),
            options.password, pages, burned);
      } catch (const pdf::ProofError& e) {
        throw BurnError(std::string("the check of the written file failed: ") + e.what());
      }
      return std::move(written->bytes);
    }
    throw BurnError("the file is damaged: it was repaired while it was being saved");
  } catch (const BurnError&) {
    throw;
  } catch (const std::exception& e) {
    throw BurnError(e.what());
  }
}

}  // namespace

pdf::Bytes burn_document(std::shared_ptr<const pdf::Bytes> pristine, const AnnotationList& records,
                         const BurnOptions& options, BurnReport* report) {
  return burn_with(
      std::move(pristine), [&](const pdf::Document&) -> const AnnotationList& { return records; },
      options, report);
}

pdf::Bytes burn_document(std::shared_ptr<const pdf::Bytes> pristine,
                         const RecordsOfDocument& records, const BurnOptions& options,
                         BurnReport* report) {
  AnnotationList made;
  return burn_with(
      std::move(pristine),
      [&](const pdf::Document& doc) -> const AnnotationList& { return made = records(doc); },
      options, report);
}

pdf::Bytes burn_document(const pdf::Bytes& pristine, const AnnotationList& records,
                         const BurnOptions& options, BurnReport* report) {
  return burn_document(std::make_shared<const pdf::Bytes>(pristine), records, options, report);
}

}  // namespace quorel
