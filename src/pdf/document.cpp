#include "pdf/document.h"

#ifdef _WIN32
#include <stdexcept>

#include "platform/read_file.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "pdf/handles.h"
#include "pdf/write.h"

namespace pdf {

namespace {

// Whether `at` in `bytes` starts the header "num gen obj" (after white space).
bool object_header_at(const Bytes& bytes, int64_t at, int num) {
  if (at < 0 || static_cast<uint64_t>(at) >= bytes.size()) return false;
  const unsigned char* p = bytes.data() + at;
  const unsigned char* end = bytes.data() + bytes.size();
  auto space = [&] {
    const unsigned char* from = p;
    while (p < end &&
           (*p == ' ' || *p == '\r' || *p == '\n' || *p == '\t' || *p == '\f' || *p == 0))
      ++p;
    return p > from;
  };
  auto number = [&](int64_t& v) {
    const unsigned char* from = p;
    v = 0;
    while (p < end && *p >= '0' && *p <= '9' && p - from < 12) v = v * 10 + (*p++ - '0');
    return p > from;
  };
  int64_t n = 0, gen = 0;
  space();
  if (!number(n) || n != num || !space() || !number(gen)) return false;
  space();
  return end - p >= 3 && p[0] == 'o' && p[1] == 'b' && p[2] == 'j';
}

// Whether an entry of the cross-reference table leads to anything but its own object's header:
// MuPDF would repair the file when it first needs that object, dropping every change made
// before. A look at the bytes, without parsing (an object stream's entries are checked when it
// is read; a repair then restarts a burn, see pdf/ops/burn.h).
// `unplaced` tells whether some entry gives no offset at all (a table written with zeros): the
// objects may still all be in the file.
bool needs_repair(pdf_document* doc, const Bytes& bytes, bool& unplaced) {
  int none = 0;
  const bool broken = call([&](fz_context* c) {
                        const int64_t bias = doc->bias;
                        for (int num = 1, n = pdf_xref_len(c, doc); num < n; ++num) {
                          pdf_xref_entry* x = pdf_get_xref_entry_no_change(c, doc, num);
                          if (!x || x->type != 'n') continue;
                          if (x->ofs <= 0)
                            none = 1;
                          else if (!object_header_at(bytes, bias + x->ofs, num))
                            return 1;
                        }
                        return 0;
                      }) != 0;
  unplaced = none != 0;
  return broken;
}

void count_leaves(fz_context* c, pdf_obj* node, int depth, long& leaves, long& budget);

void count_kids(fz_context* c, pdf_obj* kids, int depth, long& leaves, long& budget) {
  for (int i = 0, n = pdf_array_len(c, kids); i < n && budget > 0; ++i) {
    pdf_obj* kid = pdf_array_get(c, kids, i);
    if (pdf_is_dict(c, kid)) count_leaves(c, kid, depth + 1, leaves, budget);
  }
}

// Counts the page dictionaries under `node` (dictionaries without kids), visiting at most
// `budget` nodes, along paths without cycles. Reads the tree without MuPDF's page lookup,
// whose failures change the count it gives. C calls only.
void count_leaves(fz_context* c, pdf_obj* node, int depth, long& leaves, long& budget) {
  if (--budget < 0 || depth > 64) return;
  pdf_obj* kids = pdf_dict_get(c, node, PDF_NAME(Kids));
  if (!pdf_is_array(c, kids)) {
    ++leaves;
    return;
  }
  if (pdf_mark_obj(c, node)) return;
  fz_try(c) {
    count_kids(c, kids, depth, leaves, budget);
  }
  fz_always(c) {
    pdf_unmark_obj(c, node);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

// How many of the `pages` leaves the page tree claims are not page dictionaries.
int lost_pages(pdf_document* doc, int pages) {
  return call([&](fz_context* c) {
    long leaves = 0;
    long budget = 4L * pages + 10000;
    pdf_obj* root = pdf_dict_getp(c, pdf_trailer(c, doc), "Root/Pages");
    if (pdf_is_dict(c, root)) count_leaves(c, root, 0, leaves, budget);
    return leaves >= pages || budget < 0 ? 0 : static_cast<int>(pages - leaves);
  });
}

// Whether the catalog leads to a page tree (a sound empty document has one, without kids).
bool has_page_tree(pdf_document* doc) {
  return call([&](fz_context* c) {
    return pdf_is_dict(c, pdf_dict_getp(c, pdf_trailer(c, doc), "Root/Pages"));
  });
}

// Whether the bytes hold at least one "N G obj" header for a repair to find.
bool has_objects(const Bytes& bytes) {
  static constexpr char kObj[] = " obj";
  return std::search(bytes.begin(), bytes.end(), kObj, kObj + 4) != bytes.end();
}

}  // namespace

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

namespace {

// Whether the bytes begin, within their first kilobyte as readers allow, with a PDF header.
bool has_pdf_header(const Bytes& bytes) {
  static constexpr char kHeader[] = "%PDF-";
  const auto end =
      bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(bytes.size(), 1024));
  return std::search(bytes.begin(), end, kHeader, kHeader + 5) != end;
}

// The kind of a failure the engine gave while opening.
OpenFailure kind_of(const Error& e, const Bytes& bytes) {
  if (e.transient()) return OpenFailure::out_of_memory;
  if (!has_pdf_header(bytes)) return OpenFailure::not_pdf;
  const std::string what = e.what();
  for (const char* limit : {"too large", "too many", "too deep", "limit"})
    if (what.find(limit) != std::string::npos) return OpenFailure::too_large;
  return OpenFailure::damaged;
}

}  // namespace

OpenFailure open_failure(const std::exception& e) noexcept {
  if (const auto* open = dynamic_cast<const OpenError*>(&e)) return open->kind();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return OpenFailure::out_of_memory;
  if (const auto* error = dynamic_cast<const Error*>(&e); error && error->transient())
    return OpenFailure::out_of_memory;
  return OpenFailure::damaged;
}

Document Document::open_bytes(std::shared_ptr<const Bytes> bytes, const std::string& password) {
  if (!bytes) throw Error("no data");
  try {
    return open_bytes_unchecked(bytes, password);
  } catch (const OpenError&) {
    throw;
  } catch (const Error& e) {
    throw OpenError(kind_of(e, *bytes), e.what(), e.transient());
  }
}

Document Document::open_bytes_unchecked(std::shared_ptr<const Bytes> bytes,
                                        const std::string& password) {
  // MuPDF's own word for this ("no objects found") does not tell the user what is wrong.
  if (bytes->empty()) throw Error("the file is empty");
  // The buffer borrows the caller's bytes: the Document keeps them alive.
  BufferRef buf = BufferRef::adopt(call([&](fz_context* c) {
    return fz_new_buffer_from_shared_data(c, bytes->data(), bytes->size());
  }));
  bool authenticated = false;
  auto open = [&] {
    StreamRef stm =
        StreamRef::adopt(call([&](fz_context* c) { return fz_open_buffer(c, buf.get()); }));
    DocRef doc = DocRef::adopt(
        call([&](fz_context* c) { return pdf_open_document_with_stream(c, stm.get()); }));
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
    return doc;
  };
  DocRef doc = open();
  // MuPDF repairs a damaged file when it first meets a broken object, and a repair rebuilds
  // the document from the file, dropping every change made before it: met in the middle of a
  // burn, it silently undoes the redactions already applied. A file that will need it is
  // repaired now, before any change.
  bool repaired = call([&](fz_context* c) { return pdf_was_repaired(c, doc.get()); });
  bool unplaced = false;
  if (!repaired && needs_repair(doc.get(), *bytes, unplaced)) {
    call([&](fz_context* c) { pdf_repair_xref(c, doc.get()); });
    repaired = true;
  }
  int pages = call([&](fz_context* c) { return pdf_count_pages(c, doc.get()); });
  // A table whose entries lead nowhere (all its offsets 0, say) opens without complaint but
  // shows no page, or fewer than the page tree claims: the objects may all be in the file. The
  // document rebuilt from them replaces it when it holds more pages. Counting the tree's pages
  // reads every page dictionary (a third of a long manual's first screen): it is done only
  // when the table left objects unplaced or leads to no tree; a table whose every entry was
  // found at its object's header leads to every page the file holds.
  const bool tree = has_page_tree(doc.get());
  if (!repaired && (unplaced || !tree) && has_objects(*bytes)) {
    const int lost = tree ? lost_pages(doc.get(), pages) : 0;
    if (!tree || lost > 0) {
      DocRef rebuilt = open();
      call([&](fz_context* c) { pdf_repair_xref(c, rebuilt.get()); });
      const int found = call([&](fz_context* c) { return pdf_count_pages(c, rebuilt.get()); });
      if (!tree || found - lost_pages(rebuilt.get(), found) > pages - lost) {
        doc = std::move(rebuilt);
        pages = found;
        repaired = true;
      }
    }
  }
  if (repaired) {
    // A repaired file keeps the page count of its page tree even when page objects were lost
    // with the file's tail: such a file is as damaged as one with no page at all.
    const int lost = lost_pages(doc.get(), pages);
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

bool Document::repaired_since_open() const {
  return !repaired_ && call([&](fz_context* c) { return pdf_was_repaired(c, doc_); });
}

void Document::repair() {
  if (repaired_ || call([&](fz_context* c) { return pdf_was_repaired(c, doc_); })) return;
  call([&](fz_context* c) { pdf_repair_xref(c, doc_); });
  repaired_ = true;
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

std::vector<std::optional<PageSize>> Document::readable_page_sizes(int first, int count) const {
  std::vector<std::optional<PageSize>> out(static_cast<size_t>(std::max(0, count)));
  try {
    const std::vector<PageSize> part = page_sizes(first, count);
    std::copy(part.begin(), part.end(), out.begin());
    return out;
  } catch (const std::exception&) {
    // Read again page by page below.
  }
  for (int i = 0; i < count; ++i) {
    try {
      out[static_cast<size_t>(i)] = page_size(first + i);
    } catch (const std::exception&) {
      out[static_cast<size_t>(i)].reset();
    }
  }
  return out;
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
    throw OpenError(OpenFailure::unreadable, e.what());
  }
#else
  // POSIX calls so that every failure carries the system's reason (a folder, no permission…).
  auto fail = [&](const char* what, int error) {
    throw OpenError(OpenFailure::unreadable,
                    std::string(what) + " " + path.string() + ": " + std::strerror(error));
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
  if (!S_ISREG(st.st_mode))
    throw OpenError(OpenFailure::unreadable,
                    "cannot read " + path.string() + ": not a regular file");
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
