#include "gui/app/thumbnail_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <vector>

#include "pdf/render.h"
#include "platform/utf8_path.h"

struct ThumbnailCache::Key {
  // A file: its path and what stat says of it now.
  std::string path;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t mtime_ns = 0, ctime_ns = 0;
  // Bytes in memory: the buffer itself (held, so its address stays its own).
  std::shared_ptr<const pdf::Bytes> data;
  // What opens a protected file; not part of its identity.
  std::string password;

  auto tied() const { return std::tie(path, device, inode, size, mtime_ns, ctime_ns); }
};

#ifndef _WIN32
namespace {

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace
#endif

bool ThumbnailCache::KeyLess::operator()(const KeyPtr& a, const KeyPtr& b) const {
  if (a->data.get() != b->data.get()) return a->data.get() < b->data.get();
  return a->tied() < b->tied();
}

bool ThumbnailCache::PageLess::operator()(const std::pair<KeyPtr, int>& a,
                                          const std::pair<KeyPtr, int>& b) const {
  const KeyLess less;
  if (less(a.first, b.first)) return true;
  if (less(b.first, a.first)) return false;
  return a.second < b.second;
}

ThumbnailCache::ThumbnailCache(tk::Interp& interp, double scale)
    : interp_(&interp), scale_(scale) {}

ThumbnailCache::KeyPtr ThumbnailCache::file(const std::filesystem::path& path,
                                            const std::string& password) {
  auto key = std::make_shared<Key>();
  key->path = platform::utf8_of(path);
#ifdef _WIN32
  // Windows has no inode and whole seconds only: the size and the time stand for a change.
  struct _stat64 st {};
  if (::_wstat64(path.c_str(), &st) != 0) {
    throw pdf::Error("cannot open " + key->path + ": " + std::strerror(errno));
  }
  key->mtime_ns = static_cast<std::int64_t>(st.st_mtime) * 1'000'000'000;
  key->ctime_ns = static_cast<std::int64_t>(st.st_ctime) * 1'000'000'000;
#else
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    throw pdf::Error("cannot open " + key->path + ": " + std::strerror(errno));
  }
  key->inode = static_cast<std::uint64_t>(st.st_ino);
  key->mtime_ns = nanoseconds(st.st_mtim);
  key->ctime_ns = nanoseconds(st.st_ctim);
#endif
  key->device = static_cast<std::uint64_t>(st.st_dev);
  key->size = static_cast<std::uint64_t>(st.st_size);
  key->password = password;
  return key;
}

ThumbnailCache::KeyPtr ThumbnailCache::bytes(std::shared_ptr<const pdf::Bytes> data) {
  if (!data) throw pdf::Error("no document data");
  auto key = std::make_shared<Key>();
  key->data = std::move(data);
  return key;
}

ThumbnailCache::Opened& ThumbnailCache::open(const KeyPtr& key) {
  auto it = docs_.find(key);
  if (it != docs_.end()) return it->second;
  pdf::Document doc =
      key->data ? pdf::Document::open_bytes(key->data)
                : pdf::Document::open_file(platform::path_from_utf8(key->path), key->password);
  const int count = doc.page_count();
  Opened opened{std::move(doc),
                std::vector<std::optional<quorel::PageSize>>(static_cast<size_t>(count))};
  if (count > kEagerSizes) {
    // Pages are looked up by walking the tree until all are read: MuPDF's map of the pages
    // parses every page dictionary first.
    opened.doc.look_up_pages_by_walking(true);
    read_sizes(opened, kFirstSizes);
    opened.assumed = quorel::usual_size(opened.sizes, quorel::PageSize{612, 792});
  } else {
    read_sizes(opened, count);
  }
  return docs_.emplace(key, std::move(opened)).first->second;
}

bool ThumbnailCache::read_sizes(Opened& opened, int count) {
  const int first = opened.known;
  const int end = std::min(static_cast<int>(opened.sizes.size()), first + std::max(0, count));
  const std::vector<std::optional<quorel::PageSize>> part =
      opened.doc.readable_page_sizes(first, end - first);
  std::copy(part.begin(), part.end(), opened.sizes.begin() + first);
  opened.known = end;
  // Every page read once: rendering and merging get MuPDF's page map again.
  if (opened.complete() && first < end && opened.sizes.size() > kEagerSizes)
    opened.doc.look_up_pages_by_walking(false);
  return std::any_of(part.begin(), part.end(), [&](const auto& s) { return s != opened.assumed; });
}

namespace {

struct Turned {
  std::vector<unsigned char> rgb;
  int width = 0, height = 0;
};

// RGB samples turned `turn` degrees clockwise (0, 90, 180 or 270), rows packed.
Turned turned_samples(const unsigned char* src, int w, int h, int stride, int turn) {
  const bool swap = turn == 90 || turn == 270;
  Turned out{std::vector<unsigned char>(static_cast<size_t>(w) * static_cast<size_t>(h) * 3),
             swap ? h : w, swap ? w : h};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int tx = x, ty = y;
      if (turn == 90) {
        tx = h - 1 - y;
        ty = x;
      } else if (turn == 180) {
        tx = w - 1 - x;
        ty = h - 1 - y;
      } else if (turn == 270) {
        tx = y;
        ty = w - 1 - x;
      }
      const unsigned char* from =
          src + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 3;
      unsigned char* to = out.rgb.data() + (static_cast<size_t>(ty) * out.width + tx) * 3;
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  return out;
}

}  // namespace

std::shared_ptr<tk::Photo> ThumbnailCache::find(const KeyPtr& key, int page, int turn) {
  auto it = photos_.find({key, page});
  if (it == photos_.end() || it->second.turn != turn) return nullptr;
  it->second.last_shown = ++clock_;
  return it->second.photo;
}

std::shared_ptr<tk::Photo> ThumbnailCache::render(const KeyPtr& key, int page, int turn) {
  if (auto photo = find(key, page, turn)) return photo;
  const Opened& opened = open(key);
  pdf::Pixmap pix = pdf::render_page(opened.doc, page, scale_, pdf::kInteractiveRenderBound);
  Entry entry;
  const Turned turned =
      turned_samples(pix.samples(), pix.width(), pix.height(), pix.stride(), turn);
  entry.photo = std::make_shared<tk::Photo>(*interp_, turned.rgb.data(), turned.width,
                                            turned.height, turned.width * 3);
  entry.turn = turn;
  entry.pixels = std::int64_t{pix.width()} * pix.height();
  // The page at another turn gives way.
  if (auto old = photos_.find({key, page}); old != photos_.end()) {
    pixels_ -= old->second.pixels;
    photos_.erase(old);
  }
  entry.last_shown = ++clock_;
  ++renders_;
  pixels_ += entry.pixels;
  std::shared_ptr<tk::Photo> photo = entry.photo;
  photos_.emplace(std::make_pair(key, page), std::move(entry));
  return photo;
}

void ThumbnailCache::retain(const std::map<KeyPtr, std::set<int>, KeyLess>& shown) {
  for (auto it = docs_.begin(); it != docs_.end();)
    it = shown.count(it->first) ? std::next(it) : docs_.erase(it);
  for (auto it = photos_.begin(); it != photos_.end();) {
    auto s = shown.find(it->first.first);
    if (s != shown.end() && s->second.count(it->first.second)) {
      ++it;
      continue;
    }
    pixels_ -= it->second.pixels;
    it = photos_.erase(it);
  }
}

void ThumbnailCache::trim(const std::function<bool(const KeyPtr&, int)>& keep) {
  if (pixels_ <= budget_) return;
  std::vector<std::pair<std::uint64_t, std::pair<KeyPtr, int>>> order;
  for (const auto& [id, e] : photos_)
    if (!keep(id.first, id.second)) order.emplace_back(e.last_shown, id);
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [when, id] : order) {
    if (pixels_ <= budget_) break;
    auto it = photos_.find(id);
    pixels_ -= it->second.pixels;
    photos_.erase(it);
  }
}
