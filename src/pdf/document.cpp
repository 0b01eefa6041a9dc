#include "pdf/document.h"

#ifdef _WIN32
#include <stdexcept>

#include "platform/read_file.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "pdf/handles.h"
#include "pdf/page_tree.h"

namespace pdf {

Document::Document(pdf_document* doc, std::shared_ptr<const Bytes> bytes, std::string password)
    : doc_(doc), bytes_(std::move(bytes)), password_(std::move(password)) {}

Document::Document(Document&& o) noexcept
    : doc_(o.doc_),
      bytes_(std::move(o.bytes_)),
      password_(std::move(o.password_)),
      repaired_(o.repaired_) {
  o.doc_ = nullptr;
}

Document& Document::operator=(Document&& o) noexcept {
  if (this != &o) {
    pdf_drop_document(ctx(), doc_);
    doc_ = o.doc_;
    bytes_ = std::move(o.bytes_);
    password_ = std::move(o.password_);
    repaired_ = o.repaired_;
    o.doc_ = nullptr;
  }
  return *this;
}

Document::~Document() {
  pdf_drop_document(ctx(), doc_);
}

Document Document::open_bytes(std::shared_ptr<const Bytes> bytes, const std::string& password) {
  if (!bytes) throw Error("no data");
  // MuPDF's own word for this ("no objects found") does not tell the user what is wrong.
  if (bytes->empty()) throw Error("the file is empty");
  fz_context* c = ctx();
  fz_buffer* buf = nullptr;
  fz_var(buf);
  fz_stream* stm = nullptr;
  fz_var(stm);
  pdf_document* doc = nullptr;
  fz_var(doc);
  int needs_password = 0, authenticated = 0, repaired = 0, pages = 0, lost = 0;
  fz_var(needs_password);
  fz_var(authenticated);
  std::vector<pdf_obj*> objects;
  std::string err;
  const char* pw = password.c_str();
  fz_try(c) {
    // The buffer borrows the caller's bytes: the Document keeps them alive.
    buf = fz_new_buffer_from_shared_data(c, bytes->data(), bytes->size());
    stm = fz_open_buffer(c, buf);
    doc = pdf_open_document_with_stream(c, stm);
    needs_password = pdf_needs_password(c, doc);
    // 0: refused; otherwise the user (2) or the owner (4) password.
    if (needs_password && pw[0] && pdf_authenticate_password(c, doc, pw)) {
      needs_password = 0;
      authenticated = 1;
    }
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
  // A repaired file keeps the page count of its page tree even when page objects were lost
  // with the file's tail: such a file is as damaged as one with no page at all.
  if (err.empty() && repaired && pages > 0) {
    objects.resize(static_cast<size_t>(pages));
    pdf_obj** found = objects.data();
    fz_var(found);
    fz_try(c) {
      lookup_all_pages(c, doc, found, pages);
      for (int i = 0; i < pages; ++i) lost += pdf_is_dict(c, found[i]) ? 0 : 1;
    }
    fz_catch(c) {
      err = caught_message();
    }
  }
  if (!err.empty()) {
    pdf_drop_document(c, doc);
    throw Error(err);
  }
  if (needs_password) {
    pdf_drop_document(c, doc);
    if (!password.empty()) throw PasswordError("the password is wrong", true);
    throw PasswordError("the document is protected by a password", false);
  }
  if (repaired && (pages == 0 || lost > 0)) {
    pdf_drop_document(c, doc);
    throw Error(pages == 0 ? "the file is damaged: no page could be recovered"
                           : "the file is damaged: " + std::to_string(lost) + " of its " +
                                 std::to_string(pages) + " pages could not be recovered");
  }
  Document opened(doc, std::move(bytes), authenticated ? password : std::string());
  opened.repaired_ = repaired != 0;
  return opened;
}

Document Document::open_file(const std::filesystem::path& path, const std::string& password) {
  return open_bytes(std::make_shared<const Bytes>(read_file(path)), password);
}

bool Document::encrypted() const {
  return doc_ && doc_->crypt;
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

std::vector<PageSize> Document::page_sizes() const {
  // From the page dictionaries: loading every page (fz_load_page reads its annotations and
  // links too) costs about 0.1 ms a page, a quarter of a second for 2000 pages. This is the
  // same box and rotation arithmetic as fz_bound_page.
  std::vector<PageSize> sizes(static_cast<size_t>(page_count()));
  std::vector<pdf_obj*> objects(sizes.size());
  PageSize* out = sizes.data();
  pdf_obj** pages = objects.data();
  const int n = static_cast<int>(sizes.size());
  fz_context* c = ctx();
  std::string err;
  fz_try(c) {
    lookup_all_pages(c, doc_, pages, n);
    for (int i = 0; i < n; ++i) {
      fz_rect box;
      fz_matrix ctm;
      pdf_page_obj_transform(c, pages[i], &box, &ctm);
      fz_rect r = fz_transform_rect(box, ctm);
      out[i].width = r.x1 - r.x0;
      out[i].height = r.y1 - r.y0;
    }
  }
  fz_catch(c) {
    err = caught_message();
  }
  if (!err.empty()) throw Error(err);
  return sizes;
}

std::vector<PageSize> Document::page_sizes(int first, int count) const {
  if (first < 0 || count < 0 || first > page_count() - count) throw Error("invalid page range");
  std::vector<PageSize> sizes(static_cast<size_t>(count));
  PageSize* out = sizes.data();
  fz_context* c = ctx();
  std::string err;
  fz_try(c) {
    for (int i = 0; i < count; ++i) {
      fz_rect box;
      fz_matrix ctm;
      pdf_page_obj_transform(c, pdf_lookup_page_obj(c, doc_, first + i), &box, &ctm);
      fz_rect r = fz_transform_rect(box, ctm);
      out[i].width = r.x1 - r.x0;
      out[i].height = r.y1 - r.y0;
    }
  }
  fz_catch(c) {
    err = caught_message();
  }
  if (!err.empty()) throw Error(err);
  return sizes;
}

Bytes Document::save_to_bytes(int garbage) const {
  return write_to_bytes(doc_, garbage);
}

Bytes write_to_bytes(pdf_document* doc, int garbage) {
  if (garbage < 0 || garbage > 4) throw Error("invalid garbage collection level");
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
  // Written decrypted: a document here opened without a password, and MuPDF 1.21 can write
  // broken files when it keeps the encryption.
  opts.do_encrypt = PDF_ENCRYPT_NONE;
  fz_try(c) {
    buf = fz_new_buffer(c, 64 * 1024);
    out = fz_new_output_with_buffer(c, buf);
    pdf_write_document(c, doc, out, &opts);
    fz_close_output(c, out);
  }
  fz_always(c) {
    fz_drop_output(c, out);
  }
  fz_catch(c) {
    err = caught_message();
  }
  BufferPtr owner(buf);
  if (!err.empty()) throw Error(err);
  unsigned char* data = nullptr;
  size_t len = fz_buffer_storage(c, buf, &data);
  result.assign(data, data + len);
  return result;
}

Bytes read_file(const std::filesystem::path& path) {
#ifdef _WIN32
  try {
    return platform::read_file(path);
  } catch (const std::runtime_error& e) {
    throw Error(e.what());
  }
#else
  // POSIX calls so that every failure carries the system's reason (a folder, no permission…).
  auto fail = [&](const char* what, int error) {
    throw Error(std::string(what) + " " + path.string() + ": " + std::strerror(error));
  };
  // Non-blocking, so that a named pipe cannot hang the open; only regular files are read
  // (a device such as /dev/zero would never end).
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail("cannot open", errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail("cannot read", errno);
  if (S_ISDIR(st.st_mode)) fail("cannot read", EISDIR);
  if (!S_ISREG(st.st_mode)) throw Error("cannot read " + path.string() + ": not a regular file");
  Bytes data(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("cannot read", errno);
    if (n == 0) break;  // the file shrank meanwhile
    done += static_cast<size_t>(n);
  }
  data.resize(done);
  return data;
#endif
}

}  // namespace pdf
