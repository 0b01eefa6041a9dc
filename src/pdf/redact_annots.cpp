/*
 * Marks the annotations whose rectangle meets a box, spreads the marks to popups and replies, and
 * only then deletes. Marks are kept by position in the /Annots array, so the array must keep its
 * order and length until the marking is finished. Annotations are matched by comparing resolved
 * object pointers, since an entry and a reference to it can be separate objects.
 */
#include "pdf/redact_annots.h"

namespace pdf {

namespace {

bool touches(const Rect* boxes, size_t count, fz_rect r) {
  Rect area{r.x0, r.y0, r.x1, r.y1};
  for (size_t i = 0; i < count; ++i)
    if (boxes[i].touches(area)) return true;
  return false;
}

// The annotation at `index`, resolved, or null.
pdf_obj* annot_at(fz_context* c, pdf_obj* annots, int index) {
  return pdf_resolve_indirect(c, pdf_array_get(c, annots, index));
}

// True when `ref` (a reference from one annotation to another) leads to a marked annotation.
bool leads_to_marked(fz_context* c, pdf_obj* annots, const char* marked, int n, pdf_obj* ref) {
  // An absent /IRT or /Parent resolves to null and must stop here, or it would match a marked
  // entry that also resolves to null.
  pdf_obj* target = pdf_resolve_indirect(c, ref);
  if (!target) return false;
  for (int i = 0; i < n; ++i)
    if (marked[i] && annot_at(c, annots, i) == target) return true;
  return false;
}

}  // namespace

// Keeps only what says there was an annotation here, hidden.
void empty_annotation(fz_context* c, pdf_obj* a) {
  // Runs from the last key down, so a deletion cannot make the loop skip a key it has yet to look
  // at.
  for (int k = pdf_dict_len(c, a) - 1; k >= 0; --k) {
    pdf_obj* key = pdf_dict_get_key(c, a, k);
    if (!pdf_name_eq(c, key, PDF_NAME(Type)) && !pdf_name_eq(c, key, PDF_NAME(Subtype)) &&
        !pdf_name_eq(c, key, PDF_NAME(Rect)))
      pdf_dict_del(c, a, key);
  }
  // Set after the loop, which deletes the old /F with the other keys.
  pdf_dict_put_int(c, a, PDF_NAME(F), PDF_ANNOT_IS_HIDDEN);
}

int is_trimmable_link(fz_context* c, pdf_obj* annot) {
  return pdf_is_dict(c, annot) &&
         pdf_name_eq(c, pdf_dict_get(c, annot, PDF_NAME(Subtype)), PDF_NAME(Link)) &&
         !pdf_dict_get(c, annot, PDF_NAME(AP)) && !pdf_dict_get(c, annot, PDF_NAME(Popup));
}

int remove_annotations_under(fz_context* c, pdf_obj* page_obj, const Rect* boxes, size_t count,
                             fz_matrix page_ctm, int keep_links) {
  pdf_obj* annots = pdf_dict_get(c, page_obj, PDF_NAME(Annots));
  if (!pdf_is_array(c, annots)) return 0;
  const int n = pdf_array_len(c, annots);
  if (n == 0) return 0;
  char* marked = static_cast<char*>(fz_calloc(c, static_cast<size_t>(n), 1));
  int removed = 0;
  fz_try(c) {
    for (int i = 0; i < n; ++i) {
      pdf_obj* a = annot_at(c, annots, i);
      fz_rect r = fz_transform_rect(pdf_dict_get_rect(c, a, PDF_NAME(Rect)), page_ctm);
      // `keep_links` spares a link only at this step; the loop below still marks it if its /IRT
      // leads to a marked annotation.
      marked[i] =
          pdf_is_dict(c, a) && touches(boxes, count, r) && !(keep_links && is_trimmable_link(c, a));
    }
    // What belongs to a removed annotation goes with it: its popup (named either way) and its
    // replies, to any depth.
    for (bool grew = true; grew;) {
      // One pass can miss a reply listed before its parent. With entry 2 marked, 1 replying to 2
      // and 0 replying to 1, the first pass marks 1, the second marks 0 and the third ends the
      // loop. Marks are never cleared, so it terminates.
      grew = false;
      for (int i = 0; i < n; ++i) {
        pdf_obj* a = annot_at(c, annots, i);
        if (!pdf_is_dict(c, a)) continue;
        if (marked[i]) {
          pdf_obj* popup = pdf_resolve_indirect(c, pdf_dict_get(c, a, PDF_NAME(Popup)));
          for (int j = 0; popup && j < n; ++j)
            if (!marked[j] && annot_at(c, annots, j) == popup) marked[j] = 1, grew = true;
          continue;
        }
        if (leads_to_marked(c, annots, marked, n, pdf_dict_get(c, a, PDF_NAME(IRT))) ||
            (pdf_name_eq(c, pdf_dict_get(c, a, PDF_NAME(Subtype)), PDF_NAME(Popup)) &&
             leads_to_marked(c, annots, marked, n, pdf_dict_get(c, a, PDF_NAME(Parent)))))
          marked[i] = 1, grew = true;
      }
    }
    // Backwards, because a deletion shifts the later entries down and `marked[i]` must still
    // belong to entry i.
    for (int i = n - 1; i >= 0; --i) {
      if (!marked[i]) continue;
      pdf_obj* a = annot_at(c, annots, i);
      if (pdf_is_dict(c, a)) empty_annotation(c, a);
      pdf_array_delete(c, annots, i);
      ++removed;
    }
  }
  fz_always(c) {
    fz_free(c, marked);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
  return removed;
}

}  // namespace pdf
