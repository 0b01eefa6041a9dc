#include "pdf/redact_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pdf/content_filter.h"

namespace pdf {

namespace {

// Where one pattern fill paints its tiles, as the interpreter tells a device.
struct Tiling {
  fz_rect area;  // the area painted, in pattern space
  fz_rect view;  // the cell
  float xstep, ystep;
  fz_matrix ctm;  // pattern space → page points
  int text;       // whether the cell drew text
};

constexpr int kMaxTilings = 256;

// A device noting the tile fills of a page, and whether their cells draw text.
struct TileNotes {
  fz_device super;
  Tiling tilings[kMaxTilings];
  int count;
  int overflow;  // more fills than noted
  int depth;     // nested tiles: the text is the outermost one's
  int open;      // index of the outermost open tile, -1 for none
  // The glyphs drawn outside tile fills, page points: a fill of few tiles runs its cell once
  // per tile instead, each glyph where that tile shows it.
  struct Glyph {
    float x, y;
    int ucs;
  } * glyphs;
  int glyph_count, glyph_cap;
};

int note_begin_tile(fz_context*, fz_device* dev, fz_rect area, fz_rect view, float xstep,
                    float ystep, fz_matrix ctm, int, int) {
  auto* t = reinterpret_cast<TileNotes*>(dev);
  if (t->depth++ == 0) {
    if (t->count < kMaxTilings) {
      t->tilings[t->count] = {area, view, xstep, ystep, ctm, 0};
      t->open = t->count++;
    } else {
      t->overflow = 1;
      t->open = -1;
    }
  }
  return 0;  // not cached: the cell is run, and its text seen
}

void note_end_tile(fz_context*, fz_device* dev) {
  auto* t = reinterpret_cast<TileNotes*>(dev);
  if (t->depth > 0 && --t->depth == 0) t->open = -1;
}

void note_text(fz_context* c, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  auto* t = reinterpret_cast<TileNotes*>(dev);
  if (t->depth > 0) {
    if (t->open >= 0) t->tilings[t->open].text = 1;
    return;
  }
  for (const fz_text_span* s = text->head; s; s = s->next)
    for (int i = 0; i < s->len; ++i) {
      if (t->glyph_count == t->glyph_cap) {
        const int cap = t->glyph_cap ? t->glyph_cap * 2 : 256;
        t->glyphs = static_cast<TileNotes::Glyph*>(
            fz_realloc(c, t->glyphs, static_cast<size_t>(cap) * sizeof(TileNotes::Glyph)));
        t->glyph_cap = cap;
      }
      const fz_point o = fz_transform_point_xy(s->items[i].x, s->items[i].y, ctm);
      t->glyphs[t->glyph_count++] = {o.x, o.y, s->items[i].ucs};
    }
}

void note_fill_text(fz_context* c, fz_device* dev, const fz_text* text, fz_matrix ctm,
                    fz_colorspace*, const float*, float, fz_color_params) {
  note_text(c, dev, text, ctm);
}
void note_stroke_text(fz_context* c, fz_device* dev, const fz_text* text, const fz_stroke_state*,
                      fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params) {
  note_text(c, dev, text, ctm);
}
void note_clip_text(fz_context* c, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
  note_text(c, dev, text, ctm);
}
void note_clip_stroke_text(fz_context* c, fz_device* dev, const fz_text* text,
                           const fz_stroke_state*, fz_matrix ctm, fz_rect) {
  note_text(c, dev, text, ctm);
}
void note_ignore_text(fz_context* c, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  note_text(c, dev, text, ctm);
}

bool near(float a, float b) {
  return std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::fabs(a) + std::fabs(b));
}

bool same_matrix(const fz_matrix& a, const fz_matrix& b) {
  return near(a.a, b.a) && near(a.b, b.b) && near(a.c, b.c) && near(a.d, b.d) && near(a.e, b.e) &&
         near(a.f, b.f);
}

bool same_tiling(const Tiling& t, const fz_matrix& ctm, float xstep, float ystep) {
  return same_matrix(t.ctm, ctm) && near(t.xstep, xstep) && near(t.ystep, ystep);
}

// One pattern being filtered: its tile fills, and what its glyphs' tiles make of them.
struct PatternPass {
  const TileNotes* notes;
  fz_matrix to_page;     // pattern space → page points (the pattern's own ctm)
  fz_matrix to_pattern;  // the filter's user space → pattern space
  float xstep, ystep;
  const Rect* boxes;
  size_t count;
  int taken;
  int mixed;  // a glyph under a box in some tiles, outside in others
};

bool under_a_box(const PatternPass* p, const fz_rect& r) {
  const double x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
  for (size_t i = 0; i < p->count; ++i)
    if (p->boxes[i].contains(x, y)) return true;
  return false;
}

// A glyph of the cell goes when every tile painting it puts it under a box.
int pattern_text_filter(fz_context*, void* opaque, int* ucs, int ucslen, fz_matrix trm,
                        fz_matrix ctm, fz_rect bbox, int, float, float) {
  auto* p = static_cast<PatternPass*>(opaque);
  const fz_matrix to_pattern = fz_concat(fz_concat(trm, ctm), p->to_pattern);
  const fz_rect g = fz_transform_rect(bbox, to_pattern);
  const fz_point origin = fz_transform_point_xy(0, 0, to_pattern);
  // Tiles drawn one by one (`glyph_*`) are read by text extraction each, and the page's check
  // sees them; a many-tile fill's (`tile_*`) only here.
  int glyph_under = 0, glyph_outside = 0, tile_under = 0, tile_outside = 0;
  // The tiles drawn one by one: the page's glyphs that are this one in some tile.
  const fz_matrix from_page = fz_invert_matrix(p->to_page);
  const int first = ucslen > 0 ? ucs[0] : -1;
  if (p->xstep != 0 && p->ystep != 0)
    for (int k = 0; k < p->notes->glyph_count; ++k) {
      const TileNotes::Glyph& d = p->notes->glyphs[k];
      if (d.ucs != first) continue;
      const fz_point at = fz_transform_point_xy(d.x, d.y, from_page);
      const double i = (at.x - origin.x) / p->xstep, j = (at.y - origin.y) / p->ystep;
      if (std::fabs(i - std::round(i)) > 1e-3 || std::fabs(j - std::round(j)) > 1e-3) continue;
      const float dx = static_cast<float>(std::round(i) * p->xstep),
                  dy = static_cast<float>(std::round(j) * p->ystep);
      if (under_a_box(p, fz_transform_rect(fz_make_rect(g.x0 + dx, g.y0 + dy, g.x1 + dx, g.y1 + dy),
                                           p->to_page)))
        ++glyph_under;
      else
        ++glyph_outside;
    }
  for (int k = 0; k < p->notes->count; ++k) {
    const Tiling& t = p->notes->tilings[k];
    if (!same_tiling(t, p->to_page, p->xstep, p->ystep) || t.xstep == 0 || t.ystep == 0) continue;
    const double i0 = std::floor((t.area.x0 - g.x1) / t.xstep),
                 i1 = std::ceil((t.area.x1 - g.x0) / t.xstep);
    const double j0 = std::floor((t.area.y0 - g.y1) / t.ystep),
                 j1 = std::ceil((t.area.y1 - g.y0) / t.ystep);
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > 100000) {
      p->mixed = 1;  // too many tiles to look at one by one
      return 0;
    }
    for (double i = i0; i <= i1; ++i)
      for (double j = j0; j <= j1; ++j) {
        const float dx = static_cast<float>(i * t.xstep), dy = static_cast<float>(j * t.ystep);
        const fz_rect shifted = fz_make_rect(g.x0 + dx, g.y0 + dy, g.x1 + dx, g.y1 + dy);
        if (fz_is_empty_rect(fz_intersect_rect(shifted, t.area))) continue;
        if (under_a_box(p, fz_transform_rect(shifted, t.ctm)))
          ++tile_under;
        else
          ++tile_outside;
      }
  }
  const int under = glyph_under + tile_under, outside = glyph_outside + tile_outside;
  // Kept under a box where the check cannot see it: the redaction must fail here.
  if (tile_under > 0 && outside > 0) p->mixed = 1;
  // Kept under a box in a tile drawn alone: the page's check names it.
  if (under > 0 && outside == 0) {
    ++p->taken;
    return 1;
  }
  return 0;
}

// A filtered copy of `pattern`, or null when no glyph of it goes. Sets `*mixed` when a glyph
// stands under a box in some tiles and outside in others.
pdf_obj* filtered_copy(fz_context* c, pdf_document* doc, pdf_obj* pattern, PatternPass* pass) {
  pdf_sanitize_filter_options sopts;
  memset(&sopts, 0, sizeof sopts);
  sopts.opaque = pass;
  sopts.text_filter = pattern_text_filter;
  pdf_filter_factory chain[2] = {{pdf_new_sanitize_filter, &sopts}, {nullptr, nullptr}};
  pdf_filter_options opts;
  memset(&opts, 0, sizeof opts);
  opts.filters = chain;
  // The filter's user space is the pattern's own; `to_pattern` is then identity.
  pdf_obj* new_res = nullptr;
  fz_buffer* buf = filter_stream_content(c, doc, pattern, &opts, &sopts, &new_res);
  pdf_obj* copy = nullptr;
  fz_var(copy);
  fz_try(c) {
    if (pass->taken > 0 && !pass->mixed) {
      copy = pdf_add_object_drop(c, doc, pdf_copy_dict(c, pattern));
      pdf_update_stream(c, doc, copy, buf, 0);
      pdf_dict_put(c, copy, PDF_NAME(Resources), new_res);
    }
  }
  fz_always(c) {
    pdf_drop_obj(c, new_res);
    fz_drop_buffer(c, buf);
  }
  fz_catch(c) {
    pdf_drop_obj(c, copy);
    fz_rethrow(c);
  }
  return copy;
}

void note_tiles(fz_context* c, pdf_page* page, TileNotes* notes) {
  fz_device* dev = fz_new_device_of_size(c, sizeof(TileNotes));
  auto* t = reinterpret_cast<TileNotes*>(dev);
  t->open = -1;
  dev->begin_tile = note_begin_tile;
  dev->end_tile = note_end_tile;
  dev->fill_text = note_fill_text;
  dev->stroke_text = note_stroke_text;
  dev->clip_text = note_clip_text;
  dev->clip_stroke_text = note_clip_stroke_text;
  dev->ignore_text = note_ignore_text;
  fz_try(c) {
    fz_run_page_contents(c, &page->super, dev, fz_identity, nullptr);
    fz_close_device(c, dev);
    memcpy(notes, t, sizeof *notes);
    t->glyphs = nullptr;  // `notes` holds them now
  }
  fz_always(c) {
    fz_free(c, t->glyphs);
    fz_drop_device(c, dev);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

// Whether content drawn with resources `res` can fill with a pattern: a /Pattern resource, there
// or down the forms it draws. Pages without one are not drawn again.
int may_tile(fz_context* c, pdf_obj* res, int depth) {
  if (depth > 20 || !pdf_is_dict(c, res)) return 0;
  if (pdf_dict_len(c, pdf_dict_get(c, res, PDF_NAME(Pattern))) > 0) return 1;
  pdf_obj* xobjects = pdf_dict_get(c, res, PDF_NAME(XObject));
  for (int i = 0, n = pdf_dict_len(c, xobjects); i < n; ++i) {
    pdf_obj* inner = pdf_dict_get(c, pdf_dict_get_val(c, xobjects, i), PDF_NAME(Resources));
    if (inner != res && may_tile(c, inner, depth + 1)) return 1;
  }
  return 0;
}

bool touches_a_box(const Rect* boxes, size_t count, const fz_rect& r) {
  const Rect area{r.x0, r.y0, r.x1, r.y1};
  for (size_t i = 0; i < count; ++i)
    if (boxes[i].touches(area)) return true;
  return false;
}

}  // namespace

int redact_tiling_patterns(fz_context* c, pdf_document* doc, pdf_page* page, const Rect* boxes,
                           size_t count, fz_matrix page_ctm) {
  if (!may_tile(c, pdf_dict_get_inheritable(c, page->obj, PDF_NAME(Resources)), 0)) return 0;
  // Held: the page's resources are replaced by a copy below, which may free the old ones.
  pdf_obj* old_res = pdf_keep_obj(c, pdf_dict_get_inheritable(c, page->obj, PDF_NAME(Resources)));
  int replaced = 0;
  TileNotes* notes = nullptr;
  pdf_obj* res = nullptr;
  pdf_obj* own = nullptr;
  pdf_obj* copy = nullptr;
  fz_var(replaced);
  fz_var(notes);
  fz_var(res);
  fz_var(own);
  fz_var(copy);
  fz_try(c) {
    notes = static_cast<TileNotes*>(fz_calloc(c, 1, sizeof(TileNotes)));
    note_tiles(c, page, notes);
    if (notes->overflow)
      fz_throw(c, FZ_ERROR_LIMIT, "too many pattern fills to check the text of their tiles");
    // Which fills the patterns below account for.
    int accounted[kMaxTilings] = {0};
    pdf_obj* patterns = pdf_dict_get(c, old_res, PDF_NAME(Pattern));
    for (int i = 0, n = pdf_dict_len(c, patterns); i < n; ++i) {
      pdf_obj* pattern = pdf_dict_get_val(c, patterns, i);
      if (!pdf_is_stream(c, pattern) || pdf_dict_get_int(c, pattern, PDF_NAME(PatternType)) != 1)
        continue;
      PatternPass pass;
      pass.notes = notes;
      pass.to_page = fz_concat(pdf_dict_get_matrix(c, pattern, PDF_NAME(Matrix)), page_ctm);
      pass.to_pattern = fz_identity;
      pass.xstep = pdf_dict_get_real(c, pattern, PDF_NAME(XStep));
      pass.ystep = pdf_dict_get_real(c, pattern, PDF_NAME(YStep));
      pass.boxes = boxes;
      pass.count = count;
      pass.taken = 0;
      pass.mixed = 0;
      for (int k = 0; k < notes->count; ++k)
        if (same_tiling(notes->tilings[k], pass.to_page, pass.xstep, pass.ystep)) accounted[k] = 1;
      copy = filtered_copy(c, doc, pattern, &pass);
      if (pass.mixed)
        fz_throw(c, FZ_ERROR_ARGUMENT,
                 "text drawn in the tiling pattern /%s (object %d) stands under a censure box in "
                 "some tiles and outside it in others: it cannot be removed from some tiles only",
                 pdf_to_name(c, pdf_dict_get_key(c, patterns, i)), pdf_to_num(c, pattern));
      if (!copy) continue;
      if (!own) {
        // The page's own resources and pattern list: another page may share the old ones.
        res = pdf_copy_dict(c, old_res);
        own = pdf_copy_dict(c, patterns);
        pdf_dict_put(c, res, PDF_NAME(Pattern), own);
      }
      pdf_dict_put(c, own, pdf_dict_get_key(c, patterns, i), copy);
      pdf_drop_obj(c, copy);
      copy = nullptr;
      ++replaced;
    }
    for (int k = 0; k < notes->count; ++k) {
      const Tiling& t = notes->tilings[k];
      if (accounted[k] || !t.text) continue;
      if (touches_a_box(boxes, count, fz_transform_rect(t.area, t.ctm)))
        fz_throw(c, FZ_ERROR_ARGUMENT,
                 "text drawn in a tiling pattern inside a form lies under a censure box: it "
                 "cannot be removed");
    }
    if (res) pdf_dict_put(c, page->obj, PDF_NAME(Resources), res);
  }
  fz_always(c) {
    if (notes) fz_free(c, notes->glyphs);
    fz_free(c, notes);
    pdf_drop_obj(c, copy);
    pdf_drop_obj(c, own);
    pdf_drop_obj(c, res);
    pdf_drop_obj(c, old_res);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
  return replaced;
}

}  // namespace pdf
