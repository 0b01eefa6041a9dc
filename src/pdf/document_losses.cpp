// What a repair could not recover: the pages whose contents, fonts or pictures lead to objects
// the file no longer holds.

#include <cstdio>
#include <cstring>

#include "pdf/document.h"
#include "pdf/handles.h"

namespace pdf {

namespace {

// The missing parts of one page, as "contents", "font F1", "picture Im2"; at most a few. C calls
// only.
struct Losses {
  char text[512] = {};
  int count = 0;
  void add(const char* what, const char* name) {
    ++count;
    if (count > 4) return;
    const size_t used = std::strlen(text);
    std::snprintf(text + used, sizeof text - used, "%s%s%s%s", used ? ", " : "", what,
                  name ? " " : "", name ? name : "");
  }
};

// Whether `key` of `dict` is there but leads to nothing of the `stream` kind asked (a reference
// to an object the repair did not find resolves to null).
bool lost(fz_context* c, pdf_obj* dict, pdf_obj* key, bool stream) {
  pdf_obj* v = pdf_dict_get(c, dict, key);
  if (!v) return false;
  return stream ? !pdf_is_stream(c, v) : pdf_is_null(c, v);
}

void check_font(fz_context* c, pdf_obj* font, const char* name, Losses& out) {
  if (!pdf_is_dict(c, font)) return out.add("font", name);
  pdf_obj* descendants = pdf_dict_get(c, font, PDF_NAME(DescendantFonts));
  pdf_obj* described = descendants ? pdf_array_get(c, descendants, 0) : font;
  if (descendants && !pdf_is_dict(c, described)) return out.add("font", name);
  pdf_obj* descriptor = pdf_dict_get(c, described, PDF_NAME(FontDescriptor));
  if (descriptor && !pdf_is_dict(c, descriptor)) return out.add("font", name);
  if (lost(c, descriptor, PDF_NAME(FontFile), true) ||
      lost(c, descriptor, PDF_NAME(FontFile2), true) ||
      lost(c, descriptor, PDF_NAME(FontFile3), true) || lost(c, font, PDF_NAME(ToUnicode), true) ||
      lost(c, described, PDF_NAME(Widths), false))
    out.add("font", name);
}

void check_resources(fz_context* c, pdf_obj* resources, int depth, Losses& out) {
  if (!resources || depth > 3) return;
  pdf_obj* fonts = pdf_dict_get(c, resources, PDF_NAME(Font));
  for (int i = 0, n = pdf_dict_len(c, fonts); i < n; ++i)
    check_font(c, pdf_dict_get_val(c, fonts, i), pdf_to_name(c, pdf_dict_get_key(c, fonts, i)),
               out);
  pdf_obj* xobjects = pdf_dict_get(c, resources, PDF_NAME(XObject));
  for (int i = 0, n = pdf_dict_len(c, xobjects); i < n; ++i) {
    pdf_obj* x = pdf_dict_get_val(c, xobjects, i);
    const char* name = pdf_to_name(c, pdf_dict_get_key(c, xobjects, i));
    if (!pdf_is_stream(c, x)) {
      out.add("picture", name);
    } else if (pdf_name_eq(c, pdf_dict_get(c, x, PDF_NAME(Subtype)), PDF_NAME(Form))) {
      if (lost(c, x, PDF_NAME(Resources), false)) out.add("resources of form", name);
      check_resources(c, pdf_dict_get(c, x, PDF_NAME(Resources)), depth + 1, out);
    }
  }
}

void check_page(fz_context* c, pdf_obj* page, Losses& out) {
  pdf_obj* contents = pdf_dict_get(c, page, PDF_NAME(Contents));
  if (contents && !pdf_is_stream(c, contents)) {
    bool whole = pdf_is_array(c, contents);
    for (int i = 0, n = whole ? pdf_array_len(c, contents) : 0; i < n; ++i)
      whole = whole && pdf_is_stream(c, pdf_array_get(c, contents, i));
    if (!whole) out.add("contents", nullptr);
  }
  pdf_obj* resources = pdf_dict_get_inheritable(c, page, PDF_NAME(Resources));
  if (pdf_is_indirect(c, resources) && pdf_is_null(c, resources)) out.add("resources", nullptr);
  check_resources(c, resources, 0, out);
}

}  // namespace

std::vector<Document::LostPage> Document::lost_parts() const {
  std::vector<LostPage> pages;
  if (!repaired_) return pages;
  const int n = page_count();
  for (int i = 0; i < n; ++i) {
    const Losses l = call([&](fz_context* c) {
      Losses out;
      check_page(c, pdf_lookup_page_obj(c, doc_, i), out);
      return out;
    });
    if (l.count == 0) continue;
    std::string parts = l.text;
    if (l.count > 4) parts += " and " + std::to_string(l.count - 4) + " more";
    pages.push_back({i, std::move(parts)});
  }
  return pages;
}

}  // namespace pdf
