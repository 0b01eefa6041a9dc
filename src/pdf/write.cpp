#include "pdf/write.h"

#include "pdf/handles.h"

namespace pdf {

namespace {

// Deflates every stream stored without a filter, except images. MuPDF's do_compress deflates
// images too, whatever do_compress_images says. C calls only.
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
        packed = fz_new_buffer_from_data(c, data, len);  // frees `data` when it throws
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

int garbage_level_for(int object_count) {
  return object_count <= kGarbageFullMaxObjects ? 4 : 2;
}

int object_count(const Document& doc) {
  return call([&](fz_context* c) { return pdf_xref_len(c, doc.raw()); });
}

Written write_document(pdf_document* doc, const WriteOptions& options) {
  Written written;
  written.garbage_level =
      garbage_level_for(call([&](fz_context* c) { return pdf_xref_len(c, doc); }));
  pdf_write_options opts = pdf_default_write_options;
  opts.do_incremental = 0;
  opts.do_garbage = written.garbage_level;
  opts.do_compress = options.compress_images ? 1 : 0;
  opts.do_compress_images = options.compress_images ? 1 : 0;
  opts.do_compress_fonts = 1;
  // MuPDF deflates object streams only with do_compress, which deflates images too: a file whose
  // images stay as they are is written without object streams.
  opts.do_use_objstms = options.compress_images ? 1 : 0;
  // An encrypted file keeps its own encryption dictionary and keys (its passwords and
  // permissions) unless the caller removes the protection.
  if (doc->crypt) opts.do_encrypt = options.keep_encryption ? PDF_ENCRYPT_KEEP : PDF_ENCRYPT_NONE;
  const bool deflate_myself = !options.compress_images;
  BufferRef buf =
      BufferRef::adopt(call([&](fz_context* c) { return fz_new_buffer(c, 64 * 1024); }));
  call("cannot write the document", [&](fz_context* c) {
    if (deflate_myself) deflate_plain_streams(c, doc);
    fz_output* out = fz_new_output_with_buffer(c, buf.get());
    fz_try(c) {
      pdf_write_document(c, doc, out, &opts);
      fz_close_output(c, out);
    }
    fz_always(c) {
      fz_drop_output(c, out);
    }
    fz_catch(c) {
      fz_rethrow(c);
    }
  });
  unsigned char* data = nullptr;
  const size_t len = fz_buffer_storage(ctx(), buf.get(), &data);
  written.bytes.assign(data, data + len);
  return written;
}

Written write_document(Document& doc, const WriteOptions& options) {
  return write_document(doc.raw(), options);
}

}  // namespace pdf
