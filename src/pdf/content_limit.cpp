/*
 * Reads a page's content streams and the Form XObjects of its resources through MuPDF's decoders,
 * discarding the output, and throws once too much has come out. One running total spans all of
 * them, so many moderate streams fail just as a single huge one does.
 */
#include "pdf/content_limit.h"

namespace pdf {

namespace {

// Adds the inflated size of stream `ref` to `*total`; throws past the bound.
void measure(fz_context* c, pdf_obj* ref, std::int64_t* total) {
  if (!pdf_is_stream(c, ref)) return;
  fz_stream* stm = pdf_open_stream(c, ref);
  // Skipping asks for one byte more than the budget left: from a total of 0, at most 268435457
  // bytes. Content of exactly 256 MiB thus passes, one byte more trips the check below, and the
  // rest is never inflated.
  fz_try(c) {
    *total += static_cast<std::int64_t>(
        fz_skip(c, stm, static_cast<size_t>(kMaxContentBytes - *total + 1)));
  }
  fz_always(c) {
    fz_drop_stream(c, stm);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
  if (*total > kMaxContentBytes)
    fz_throw(c, FZ_ERROR_LIMIT, "the page's content inflates to more than %d MiB",
             static_cast<int>(kMaxContentBytes >> 20));
}

}  // namespace

void check_content_size(fz_context* c, pdf_obj* page_obj) {
  std::int64_t total = 0;
  pdf_obj* contents = pdf_dict_get(c, page_obj, PDF_NAME(Contents));
  if (pdf_is_array(c, contents)) {
    for (int i = 0, n = pdf_array_len(c, contents); i < n; ++i)
      measure(c, pdf_array_get(c, contents, i), &total);
  } else {
    measure(c, contents, &total);
  }
  // Without resources or XObjects this is null, which has length 0.
  pdf_obj* forms = pdf_dict_get(c, pdf_dict_get_inheritable(c, page_obj, PDF_NAME(Resources)),
                                PDF_NAME(XObject));
  for (int i = 0, n = pdf_dict_len(c, forms); i < n; ++i) {
    pdf_obj* x = pdf_dict_get_val(c, forms, i);
    if (pdf_name_eq(c, pdf_dict_get(c, x, PDF_NAME(Subtype)), PDF_NAME(Form)))
      measure(c, x, &total);
  }
}

}  // namespace pdf
