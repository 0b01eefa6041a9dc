/*
 * Chains a sanitize filter to a processor that writes into a buffer, runs the stream's operators
 * through both, and hands over the buffer and resources only on success.
 */
#include "pdf/content_filter.h"

namespace pdf {

fz_buffer* filter_stream_content(fz_context* c, pdf_document* doc, pdf_obj* stream,
                                 pdf_filter_options* opts, pdf_sanitize_filter_options* sopts,
                                 pdf_obj** new_res) {
  fz_buffer* buf = nullptr;
  pdf_processor* out = nullptr;
  pdf_processor* top = nullptr;
  pdf_obj* res = nullptr;
  // fz_try rests on setjmp, so variables set inside it need fz_var to keep their values in the
  // cleanup blocks.
  fz_var(buf);
  fz_var(out);
  fz_var(top);
  fz_var(res);
  *new_res = nullptr;
  fz_try(c) {
    buf = fz_new_buffer(c, 1024);
    out = pdf_new_buffer_processor(c, buf, 0, 1);
    top = pdf_new_sanitize_filter(c, doc, out, -1, fz_identity, opts, sopts);
    pdf_process_contents(c, top, doc, pdf_dict_get(c, stream, PDF_NAME(Resources)), stream, nullptr,
                         &res);
    // Closing flushes what the filter still holds into the buffer, so it comes before the drops.
    pdf_close_processor(c, top);
  }
  fz_always(c) {
    pdf_drop_processor(c, top);
    pdf_drop_processor(c, out);
  }
  fz_catch(c) {
    pdf_drop_obj(c, res);
    fz_drop_buffer(c, buf);
    fz_rethrow(c);
  }
  *new_res = res;
  return buf;
}

}  // namespace pdf
