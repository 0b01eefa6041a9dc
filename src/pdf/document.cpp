#include "pdf/document.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "pdf/handles.h"

namespace pdf {

Document::Document(pdf_document* doc, std::shared_ptr<const Bytes> bytes)
    : doc_(doc), bytes_(std::move(bytes)) {}

Document::Document(Document&& o) noexcept : doc_(o.doc_), bytes_(std::move(o.bytes_)) {
  o.doc_ = nullptr;
}

Document& Document::operator=(Document&& o) noexcept {
  if (this != &o) {
    pdf_drop_document(ctx(), doc_);
    doc_ = o.doc_;
    bytes_ = std::move(o.bytes_);
    o.doc_ = nullptr;
  }
  return *this;
}

Document::~Document() {
  pdf_drop_document(ctx(), doc_);
}

Document Document::open_bytes(std::shared_ptr<const Bytes> bytes) {
  if (!bytes) throw Error("no data");
  fz_context* c = ctx();
  fz_buffer* buf = nullptr;
  fz_var(buf);
  fz_stream* stm = nullptr;
  fz_var(stm);
  pdf_document* doc = nullptr;
  fz_var(doc);
  int needs_password = 0, repaired = 0, pages = 0;
  std::string err;
  fz_try(c) {
    // The buffer borrows the caller's bytes: the Document keeps them alive.
    buf = fz_new_buffer_from_shared_data(c, bytes->data(), bytes->size());
    stm = fz_open_buffer(c, buf);
    doc = pdf_open_document_with_stream(c, stm);
    needs_password = pdf_needs_password(c, doc);
    if (!needs_password) {
      pages = pdf_count_pages(c, doc);
      repaired = pdf_was_repaired(c, doc);
    }
  }
  fz_always(c) {
    fz_drop_stream(c, stm);
    fz_drop_buffer(c, buf);
  }
  fz_catch(c) {
    err = caught_message();
  }
  if (!err.empty()) {
    pdf_drop_document(c, doc);
    throw Error(err);
  }
  if (needs_password) {
    pdf_drop_document(c, doc);
    throw Error("the document is protected by a password");
  }
  if (repaired && pages == 0) {
    pdf_drop_document(c, doc);
    throw Error("the file is damaged: no page could be recovered");
  }
  return Document(doc, std::move(bytes));
}

Document Document::open_file(const std::filesystem::path& path) {
  return open_bytes(std::make_shared<const Bytes>(read_file(path)));
}

int Document::page_count() const {
  fz_context* c = ctx();
  int n = 0;
  std::string err;
  fz_try(c) {
    n = pdf_count_pages(c, doc_);
  }
  fz_catch(c) {
    err = caught_message();
  }
  if (!err.empty()) throw Error(err);
  return n;
}

PageSize Document::page_size(int page) const {
  fz_context* c = ctx();
  fz_page* p = nullptr;
  fz_var(p);
  fz_rect r = fz_empty_rect;
  std::string err;
  fz_try(c) {
    p = fz_load_page(c, &doc_->super, page);
    r = fz_bound_page(c, p);
  }
  fz_always(c) {
    fz_drop_page(c, p);
  }
  fz_catch(c) {
    err = caught_message();
  }
  if (!err.empty()) throw Error(err);
  return {r.x1 - r.x0, r.y1 - r.y0};
}

Bytes Document::save_to_bytes(int garbage) const {
  fz_context* c = ctx();
  fz_buffer* buf = nullptr;
  fz_var(buf);
  fz_output* out = nullptr;
  fz_var(out);
  Bytes result;
  std::string err;
  pdf_write_options opts = pdf_default_write_options;
  opts.do_garbage = garbage;
  opts.do_compress = 1;
  fz_try(c) {
    buf = fz_new_buffer(c, 64 * 1024);
    out = fz_new_output_with_buffer(c, buf);
    pdf_write_document(c, doc_, out, &opts);
    fz_close_output(c, out);
  }
  fz_always(c) {
    fz_drop_output(c, out);
  }
  fz_catch(c) {
    err = caught_message();
  }
  if (err.empty()) {
    unsigned char* data = nullptr;
    size_t len = fz_buffer_storage(c, buf, &data);
    result.assign(data, data + len);
  }
  fz_drop_buffer(c, buf);
  if (!err.empty()) throw Error(err);
  return result;
}

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("cannot open " + path.string() + ": " + std::strerror(errno));
  Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Error("cannot read " + path.string());
  return data;
}

}  // namespace pdf
