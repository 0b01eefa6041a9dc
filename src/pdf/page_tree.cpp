#include "pdf/page_tree.h"

namespace pdf {

namespace {

constexpr int kMaxDepth = 64;

struct Walk {
  pdf_obj** pages;
  int count;   // pages expected
  int found;   // pages seen so far
  int visits;  // nodes seen so far, bounded so that a cycle cannot run away
  int max_visits;
};

// Descends as MuPDF's own lookup does: a /Type /Pages node, or a node without a type that
// has /Kids, is a tree node; anything else is a page (even a lost object, shown blank).
// Returns 0 when the tree is not plain.
int walk(fz_context* c, Walk* w, pdf_obj* node, int depth) {
  if (depth > kMaxDepth || ++w->visits > w->max_visits) return 0;
  pdf_obj* type = pdf_dict_get(c, node, PDF_NAME(Type));
  pdf_obj* kids = pdf_dict_get(c, node, PDF_NAME(Kids));
  if (pdf_name_eq(c, type, PDF_NAME(Pages)) || (!type && pdf_is_array(c, kids))) {
    int n = pdf_array_len(c, kids);
    for (int i = 0; i < n; ++i)
      if (!walk(c, w, pdf_array_get(c, kids, i), depth + 1)) return 0;
    return 1;
  }
  if (depth == 0 || w->found >= w->count) return 0;
  w->pages[w->found++] = node;
  return 1;
}

}  // namespace

void lookup_all_pages(fz_context* c, pdf_document* doc, pdf_obj** pages, int count) {
  pdf_obj* root = pdf_dict_getp(c, pdf_trailer(c, doc), "Root/Pages");
  Walk w = {pages, count, 0, 0, 2 * count + 64};
  if (walk(c, &w, root, 0) && w.found == count) return;
  for (int i = 0; i < count; ++i) pages[i] = pdf_lookup_page_obj(c, doc, i);
}

}  // namespace pdf
