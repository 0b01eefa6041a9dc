#include "pdf/redact.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "pdf/handles.h"
#include "pdf/redact_anchor.h"
#include "pdf/redact_check.h"

namespace pdf {

namespace {

// Plain data shared with the filter callbacks, which MuPDF calls from C.
struct FilterState {
  const Rect* boxes = nullptr;
  size_t count = 0;
  const BoxSet* glyph_boxes = nullptr;  // the same boxes, for the many glyphs
  fz_matrix page_ctm = fz_identity;     // PDF user space → page points
};

bool touches_any(const FilterState* st, const fz_rect& r) {
  Rect area{r.x0, r.y0, r.x1, r.y1};
  for (size_t i = 0; i < st->count; ++i)
    if (st->boxes[i].touches(area)) return true;
  return false;
}

// Called for every glyph with its box in glyph space; non-zero removes the glyph.
int text_filter(fz_context*, void* opaque, int*, int, fz_matrix trm, fz_matrix ctm, fz_rect bbox,
                int, float, float) {
  const auto* st = static_cast<const FilterState*>(opaque);
  fz_rect r = fz_transform_rect(bbox, fz_concat(fz_concat(trm, ctm), st->page_ctm));
  return st->glyph_boxes->contains((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2) ? 1 : 0;
}

// A copy of `image` with every pixel that touches a box cleared, its soft mask likewise.
// `to_page` maps the image's unit square to page points. C calls only; throws MuPDF errors.
fz_image* redacted_copy(fz_context* c, fz_image* image, fz_matrix to_page, const FilterState* st) {
  fz_pixmap* pix = nullptr;
  fz_pixmap* copy = nullptr;
  fz_image* mask = nullptr;
  fz_image* result = nullptr;
  fz_var(pix);
  fz_var(copy);
  fz_var(mask);
  fz_var(result);
  fz_try(c) {
    pix = fz_get_unscaled_pixmap_from_image(c, image);
    copy = fz_clone_pixmap(c, pix);  // the decoded pixmap may be shared through MuPDF's store
    fz_matrix to_unit = fz_invert_matrix(to_page);
    int w = copy->w, h = copy->h;
    for (size_t i = 0; i < st->count; ++i) {
      const Rect& b = st->boxes[i];
      fz_rect u = fz_transform_rect(fz_make_rect(b.x0, b.y0, b.x1, b.y1), to_unit);
      // Unit square: x to the right, y upwards; pixmap rows run from the top.
      fz_irect px;
      px.x0 = (int)std::floor(fz_clamp(u.x0, 0, 1) * w);
      px.x1 = (int)std::ceil(fz_clamp(u.x1, 0, 1) * w);
      px.y0 = (int)std::floor((1 - fz_clamp(u.y1, 0, 1)) * h);
      px.y1 = (int)std::ceil((1 - fz_clamp(u.y0, 0, 1)) * h);
      if (px.x1 > px.x0 && px.y1 > px.y0) fz_clear_pixmap_rect_with_value(c, copy, 0, px);
    }
    if (image->mask) mask = redacted_copy(c, image->mask, to_page, st);
    result = fz_new_image_from_pixmap(c, copy, mask);
    result->imagemask = image->imagemask;
  }
  fz_always(c) {
    fz_drop_pixmap(c, pix);
    fz_drop_pixmap(c, copy);
    fz_drop_image(c, mask);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
  return result;
}

// Called for every image drawn (XObject or inline); returns the image to keep or null to remove
// it. MuPDF 1.21 writes back a changed inline image not at all: an inline image that touches a
// box goes whole, which removes more than needed but never less.
//
// Ownership of the result differs in MuPDF 1.21 (found with LeakSanitizer, confirmed in libmupdf):
// a replacement is always taken over, and so is an inline image returned as it came; an XObject
// image returned as it came is used as is and never dropped, so returning a new reference to it
// leaked one image per placement and save.
fz_image* image_filter(fz_context* c, void* opaque, fz_matrix ctm, const char* name,
                       fz_image* image, fz_rect) {
  const auto* st = static_cast<const FilterState*>(opaque);
  fz_matrix to_page = fz_concat(ctm, st->page_ctm);
  fz_rect area = fz_transform_rect(fz_unit_rect, to_page);
  if (!touches_any(st, area)) {
    // MuPDF names inline images so; a resource named so only costs a reference, never a crash.
    bool is_inline = name && std::strcmp(name, "<inline>") == 0;
    return is_inline ? fz_keep_image(c, image) : image;
  }
  // A flat (non-invertible) placement paints nothing visible: drop it.
  if (std::fabs(to_page.a * to_page.d - to_page.b * to_page.c) < 1e-12) return nullptr;
  if (image->w <= 0 || image->h <= 0) return nullptr;
  return redacted_copy(c, image, to_page, st);
}

// Removes link and FreeText annotations that touch a box, with the targets and texts they hold
// (a structure tree may still refer to the dictionary). C calls only.
void remove_touching_annotations(fz_context* c, pdf_obj* page_obj, const FilterState* st) {
  pdf_obj* annots = pdf_dict_get(c, page_obj, PDF_NAME(Annots));
  if (!pdf_is_array(c, annots)) return;
  for (int i = pdf_array_len(c, annots) - 1; i >= 0; --i) {
    pdf_obj* a = pdf_array_get(c, annots, i);
    pdf_obj* subtype = pdf_dict_get(c, a, PDF_NAME(Subtype));
    if (!pdf_name_eq(c, subtype, PDF_NAME(Link)) && !pdf_name_eq(c, subtype, PDF_NAME(FreeText)))
      continue;
    fz_rect r = fz_transform_rect(pdf_dict_get_rect(c, a, PDF_NAME(Rect)), st->page_ctm);
    if (!touches_any(st, r)) continue;
    const char* keys[] = {"A", "Dest", "PA", "Contents", "RC", "AP", "DS"};
    for (const char* k : keys) pdf_dict_dels(c, a, k);
    pdf_array_delete(c, annots, i);
  }
}

}  // namespace

std::vector<PageChar> page_chars(Document& doc, int page) {
  fz_context* c = ctx();
  fz_page* p = nullptr;
  fz_var(p);
  fz_stext_page* text = nullptr;
  fz_var(text);
  std::string err;
  pdf_document* d = doc.raw();
  fz_device* dev = nullptr;
  fz_var(dev);
  fz_try(c) {
    p = fz_load_page(c, &d->super, page);
    // fz_new_stext_page_from_page reads the page's content only; annotations show text too.
    text = fz_new_stext_page(c, fz_bound_page(c, p));
    dev = fz_new_stext_device(c, text, nullptr);
    fz_run_page(c, p, dev, fz_identity, nullptr);
    fz_close_device(c, dev);
  }
  fz_always(c) {
    fz_drop_device(c, dev);
    fz_drop_page(c, p);
  }
  fz_catch(c) {
    err = caught_message();
  }
  StextPtr owner(text);
  if (!err.empty()) throw Error(err);
  std::vector<PageChar> chars;
  for (fz_stext_block* b = text->first_block; b; b = b->next) {
    if (b->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (fz_stext_line* l = b->u.t.first_line; l; l = l->next)
      for (fz_stext_char* ch = l->first_char; ch; ch = ch->next) {
        fz_rect r = fz_rect_from_quad(ch->quad);
        chars.push_back({ch->c, {r.x0, r.y0, r.x1, r.y1}, {ch->origin.x, ch->origin.y}});
      }
  }
  return chars;
}

void redact_page(Document& doc, int page, const std::vector<Rect>& boxes) {
  std::vector<Rect> areas;
  for (const Rect& b : boxes)
    if (!b.normalized().empty()) areas.push_back(b.normalized());
  if (areas.empty()) return;

  fz_context* c = ctx();
  pdf_document* d = doc.raw();
  const BoxSet exact(areas, 0);
  FilterState st;
  st.boxes = areas.data();
  st.count = areas.size();
  st.glyph_boxes = &exact;
  FilterState* stp = &st;
  std::string err;

  // Annotations first, so that the page read before filtering differs from the page read after
  // only by what the content filter did.
  fz_try(c) {
    pdf_obj* page_obj = pdf_lookup_page_obj(c, d, page);
    fz_rect mediabox;
    pdf_page_obj_transform(c, page_obj, &mediabox, &stp->page_ctm);
    remove_touching_annotations(c, page_obj, stp);
  }
  fz_catch(c) {
    err = caught_message();
  }
  if (!err.empty()) throw Error("redaction failed: " + err);
  std::vector<PageChar> before = page_chars(doc, page);

  pdf_page* p = nullptr;
  fz_var(p);
  Anchoring anchoring;
  Anchoring* anchored = &anchoring;
  fz_try(c) {
    anchor_text_objects(c, d, pdf_lookup_page_obj(c, d, page), anchored);
    p = pdf_load_page(c, d, page);
    pdf_sanitize_filter_options sopts;
    memset(&sopts, 0, sizeof sopts);
    sopts.opaque = stp;
    sopts.text_filter = text_filter;
    sopts.image_filter = image_filter;
    pdf_filter_factory filters[2] = {{pdf_new_sanitize_filter, &sopts}, {nullptr, nullptr}};
    pdf_filter_options opts;
    memset(&opts, 0, sizeof opts);
    opts.recurse = 1;
    opts.instance_forms = 1;  // a form placed elsewhere, or on another page, keeps its content
    opts.filters = filters;
    pdf_filter_page_contents(c, d, p, &opts);
  }
  fz_always(c) {
    if (p) fz_drop_page(c, &p->super);
    restore_anchored_forms(c, d, anchored);
  }
  fz_catch(c) {
    err = caught_message();
  }
  if (!err.empty()) throw Error("redaction failed: " + err);

  std::vector<PageChar> after = page_chars(doc, page);
  // A hair inside the boxes, so that rounding cannot make a removed glyph's neighbour count.
  check_removed(after, BoxSet(areas, -0.01));
  // Around them, for the small difference between the glyph boxes the filter sees and the ones
  // text extraction gives.
  check_kept_in_place(before, after, BoxSet(areas, 0.5));
}

}  // namespace pdf
