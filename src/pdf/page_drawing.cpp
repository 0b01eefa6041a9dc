#include "pdf/page_drawing.h"

#include <charconv>
#include <cmath>

#include "pdf/content_balance.h"
#include "pdf/handles.h"

namespace pdf {

std::string pdf_number(double v) {
  if (!std::isfinite(v)) return "0";
  // The clamp also bounds the length: "-1000000000.0000" is 16 characters, well within the buffer.
  if (v > 1e9) v = 1e9;
  if (v < -1e9) v = -1e9;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  std::string s(buf, res.ptr);
  // Zeros are stripped only back to the point, so 100 goes "100.0000", "100.", "100" and keeps its
  // own zeros.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // Small negatives round to this: -0.00001 gives "-0.0000", then "-0".
  if (s == "-0") s = "0";
  return s;
}

// The page's dictionary alone: loading the page would read its annotations and links too, which
// drawing over it never needs.
PageDrawing::PageDrawing(Document& doc, FontSet& fonts, int page) : doc_(doc.raw()), fonts_(fonts) {
  page_obj_ =
      call([&](fz_context* c) { return pdf_keep_obj(c, pdf_lookup_page_obj(c, doc_, page)); });
}

PageDrawing::~PageDrawing() {
  pdf_drop_obj(ctx(), page_obj_);
}

pdf_obj* PageDrawing::resources(const char* kind) {
  pdf_obj* page_obj = page_obj_;
  pdf_document* d = doc_;
  const PageTreeUnchanged only_this_page(doc_);
  const bool first = own_resources_ == nullptr;
  pdf_obj* res = own_resources_;
  pdf_obj* sub = call([&](fz_context* c) {
    if (first) {
      // Inherited or shared resources are copied so that additions stay on this page.
      pdf_obj* old = pdf_dict_get_inheritable(c, page_obj, PDF_NAME(Resources));
      pdf_obj* copy = pdf_is_dict(c, old) ? pdf_copy_dict(c, old) : pdf_new_dict(c, d, 4);
      pdf_dict_put_drop(c, page_obj, PDF_NAME(Resources), copy);
      res = copy;
      // The sub-dictionaries this class adds to are copied as well.
      const char* kinds[] = {"Font", "XObject"};
      for (const char* k : kinds) {
        pdf_obj* old_sub = pdf_dict_gets(c, res, k);
        pdf_obj* new_sub =
            pdf_is_dict(c, old_sub) ? pdf_copy_dict(c, old_sub) : pdf_new_dict(c, d, 4);
        pdf_dict_puts_drop(c, res, k, new_sub);
      }
    }
    return pdf_dict_gets(c, res, kind);
  });
  own_resources_ = res;
  return sub;
}

std::string PageDrawing::add_resource(const char* kind, const char* prefix, pdf_obj* obj) {
  pdf_obj* sub = resources(kind);
  const PageTreeUnchanged only_this_page(doc_);
  std::string name;
  for (;;) {
    name = std::string(prefix) + std::to_string(next_name_++);
    const char* n = name.c_str();
    if (!call([&](fz_context* c) { return pdf_dict_gets(c, sub, n); })) break;
  }
  const char* n = name.c_str();
  call([&](fz_context* c) { pdf_dict_puts(c, sub, n, obj); });
  return name;
}

void PageDrawing::finish() {
  if (ops_.empty()) return;
  fz_rect mediabox;
  fz_matrix page_ctm = fz_identity;
  call([&](fz_context* c) { pdf_page_obj_transform(c, page_obj_, &mediabox, &page_ctm); });
  // Everything was drawn in page points; this maps them to the page's own user space.
  fz_matrix inv = fz_invert_matrix(page_ctm);
  std::string drawing = "q " + pdf_number(inv.a) + " " + pdf_number(inv.b) + " " +
                        pdf_number(inv.c) + " " + pdf_number(inv.d) + " " + pdf_number(inv.e) +
                        " " + pdf_number(inv.f) + " cm\n" + ops_ + "Q\n";
  ops_.clear();
  const PageTreeUnchanged only_this_page(doc_);
  append_page_content(doc_, page_obj_, drawing);
}

}  // namespace pdf
