#include "pdf/write.h"

#include "pdf/handles.h"

namespace pdf {

namespace {

// Deflates every stream stored without a filter, except images. C calls only.
void deflate_plain_streams(fz_context* c, pdf_document* doc) {
  int n = pdf_xref_len(c, doc);
  for (int num = 1; num < n; ++num) {
    pdf_obj* ref = pdf_new_indirect(c, doc, num, 0);
    fz_buffer* raw = nullptr;
    fz_buffer* packed = nullptr;
    fz_var(raw);
    fz_var(packed);
    fz_try(c) {
      if (pdf_is_stream(c, ref) && !pdf_dict_get(c, ref, PDF_NAME(Filter)) &&
          !pdf_name_eq(c, pdf_dict_get(c, ref, PDF_NAME(Subtype)), PDF_NAME(Image))) {
        raw = pdf_load_raw_stream_number(c, doc, num);
        size_t len = 0;
        unsigned char* data = fz_new_deflated_data_from_buffer(c, &len, raw, FZ_DEFLATE_DEFAULT);
        packed = fz_new_buffer_from_data(c, data, len);
        pdf_update_stream(c, doc, ref, packed, 1);
        pdf_dict_put(c, ref, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        pdf_dict_del(c, ref, PDF_NAME(DecodeParms));
      }
    }
    fz_always(c) {
      fz_drop_buffer(c, raw);
      fz_drop_buffer(c, packed);
      pdf_drop_obj(c, ref);
    }
    fz_catch(c) {
      fz_rethrow(c);
    }
  }
}

}  // namespace

int object_count(const Document& doc) {
  fz_context* c = ctx();
  int n = 0;
  std::string err;
  pdf_document* d = doc.raw();
  fz_try(c) {
    n = pdf_xref_len(c, d);
  }
  fz_catch(c) {
    err = caught_message();
  }
  if (!err.empty()) throw Error(err);
  return n;
}

Bytes write_document(Document& doc, const WriteOptions& options) {
  fz_context* c = ctx();
  fz_buffer* buf = nullptr;
  fz_var(buf);
  fz_output* out = nullptr;
  fz_var(out);
  std::string err;
  pdf_document* d = doc.raw();
  pdf_write_options opts = pdf_default_write_options;
  opts.do_incremental = 0;
  // Level 0 would keep unreferenced objects, such as an image that redaction replaced.
  opts.do_garbage = options.garbage < 1 ? 1 : options.garbage > 4 ? 4 : options.garbage;
  opts.do_compress = options.compress_images ? 1 : 0;
  opts.do_compress_images = options.compress_images ? 1 : 0;
  opts.do_compress_fonts = 1;
  // An encrypted file keeps its own encryption dictionary and keys (its passwords and
  // permissions) unless the caller removes the protection.
  const bool keep = d->crypt && options.keep_encryption;
  if (d->crypt) opts.do_encrypt = keep ? PDF_ENCRYPT_KEEP : PDF_ENCRYPT_NONE;
  bool deflate_myself = !options.compress_images;
  fz_try(c) {
    if (deflate_myself) deflate_plain_streams(c, d);
    buf = fz_new_buffer(c, 64 * 1024);
    out = fz_new_output_with_buffer(c, buf);
    pdf_write_document(c, d, out, &opts);
    fz_close_output(c, out);
  }
  fz_always(c) {
    fz_drop_output(c, out);
  }
  fz_catch(c) {
    err = caught_message();
  }
  if (!err.empty()) {
    fz_drop_buffer(c, buf);
    throw Error("cannot write the document: " + err);
  }
  BufferPtr owner(buf);
  unsigned char* data = nullptr;
  size_t len = fz_buffer_storage(c, buf, &data);
  return Bytes(data, data + len);
}

}  // namespace pdf
