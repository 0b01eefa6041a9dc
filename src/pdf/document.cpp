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
#include "pdf/write.h"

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
  // The buffer borrows the caller's bytes: the Document keeps them alive.
  BufferRef buf = BufferRef::adopt(call([&](fz_context* c) {
    return fz_new_buffer_from_shared_data(c, bytes->data(), bytes->size());
  }));
  StreamRef stm =
      StreamRef::adopt(call([&](fz_context* c) { return fz_open_buffer(c, buf.get()); }));
  DocRef doc = DocRef::adopt(
      call([&](fz_context* c) { return pdf_open_document_with_stream(c, stm.get()); }));
  bool authenticated = false;
  if (call([&](fz_context* c) { return pdf_needs_password(c, doc.get()); })) {
    // 0: refused; otherwise the user (2) or the owner (4) password.
    if (password.empty() || !call([&](fz_context* c) {
          return pdf_authenticate_password(c, doc.get(), password.c_str());
        })) {
      if (!password.empty()) throw PasswordError("the password is wrong", true);
      throw PasswordError("the document is protected by a password", false);
    }
    authenticated = true;
  }
  const int pages = call([&](fz_context* c) { return pdf_count_pages(c, doc.get()); });
  const bool repaired = call([&](fz_context* c) { return pdf_was_repaired(c, doc.get()); });
  if (repaired) {
    // A repaired file keeps the page count of its page tree even when page objects were lost
    // with the file's tail: such a file is as damaged as one with no page at all.
    const int lost = call([&](fz_context* c) {
      int n = 0;
      for (int i = 0; i < pages; ++i)
        n += pdf_is_dict(c, pdf_lookup_page_obj(c, doc.get(), i)) ? 0 : 1;
      return n;
    });
    if (pages == 0) throw Error("the file is damaged: no page could be recovered");
    if (lost > 0)
      throw Error("the file is damaged: " + std::to_string(lost) + " of its " +
                  std::to_string(pages) + " pages could not be recovered");
  }
  Document opened(doc.release(), std::move(bytes), authenticated ? password : std::string());
  opened.repaired_ = repaired;
  return opened;
}

Document Document::open_file(const std::filesystem::path& path, const std::string& password) {
  return open_bytes(std::make_shared<const Bytes>(read_file(path)), password);
}

bool Document::encrypted() const {
  return doc_ && doc_->crypt;
}

int Document::page_count() const {
  return call([&](fz_context* c) { return pdf_count_pages(c, doc_); });
}

PageSize Document::page_size(int page) const {
  PageRef p =
      PageRef::adopt(call([&](fz_context* c) { return fz_load_page(c, &doc_->super, page); }));
  const fz_rect r = call([&](fz_context* c) { return fz_bound_page(c, p.get()); });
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
  call([&](fz_context* c) {
    // MuPDF caches the page tree at the first lookup.
    for (int i = 0; i < n; ++i) pages[i] = pdf_lookup_page_obj(c, doc_, i);
    for (int i = 0; i < n; ++i) {
      fz_rect box;
      fz_matrix ctm;
      pdf_page_obj_transform(c, pages[i], &box, &ctm);
      fz_rect r = fz_transform_rect(box, ctm);
      out[i].width = r.x1 - r.x0;
      out[i].height = r.y1 - r.y0;
    }
  });
  return sizes;
}

std::vector<PageSize> Document::page_sizes(int first, int count) const {
  if (first < 0 || count < 0 || first > page_count() - count) throw Error("invalid page range");
  std::vector<PageSize> sizes(static_cast<size_t>(count));
  PageSize* out = sizes.data();
  call([&](fz_context* c) {
    for (int i = 0; i < count; ++i) {
      fz_rect box;
      fz_matrix ctm;
      pdf_page_obj_transform(c, pdf_lookup_page_obj(c, doc_, first + i), &box, &ctm);
      fz_rect r = fz_transform_rect(box, ctm);
      out[i].width = r.x1 - r.x0;
      out[i].height = r.y1 - r.y0;
    }
  });
  return sizes;
}

void Document::look_up_pages_by_walking(bool on) const {
  call([&](fz_context* c) { pdf_set_page_tree_cache(c, doc_, on ? 0 : 1); });
}

Bytes Document::save_to_bytes() const {
  return write_document(doc_).bytes;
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
