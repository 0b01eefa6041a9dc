/*
 * Keeps rendered page thumbnails from one display pass to the next, so that only new or changed
 * pages are rendered. A caller brackets its requests with `begin_pass` and `end_pass` and asks
 * through a `Source`, made from a file or a memory buffer. Requests fill `next_`, taking photos
 * over from `kept_` where the key matches; `end_pass` then makes `next_` the kept set, which drops
 * whatever was not asked for.
 */
#include "app/thumbnail_cache.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "pdf/render.h"
#include "platform/utf8_path.h"

struct ThumbnailCache::Source::Key {
  // A file: its path and what stat says of it now.
  std::string path;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t mtime_ns = 0, ctime_ns = 0;
  // Bytes in memory: the buffer itself (held, so its address stays its own).
  std::shared_ptr<const pdf::Bytes> data;

  // `data` is left out because `KeyLess` compares it first.
  auto tied() const { return std::tie(path, device, inode, size, mtime_ns, ctime_ns); }
};

#ifndef _WIN32
namespace {

// Widened before multiplying, so a narrow `tv_sec` cannot overflow: 2 s and 5 ns give 2000000005.
std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace
#endif

bool ThumbnailCache::KeyLess::operator()(const std::shared_ptr<const Key>& a,
                                         const std::shared_ptr<const Key>& b) const {
  // File keys all have null data and go on to the stat fields. Buffers compare by address, so
  // equal contents in two buffers are two keys.
  if (a->data.get() != b->data.get()) return a->data.get() < b->data.get();
  return a->tied() < b->tied();
}

ThumbnailCache::ThumbnailCache(tk::Interp& interp, double scale)
    : interp_(&interp), scale_(scale) {}

void ThumbnailCache::begin_pass() {
  // Discards what an interrupted pass left; `kept_` still holds the last completed one.
  next_.clear();
}

void ThumbnailCache::end_pass() {
  kept_ = std::move(next_);
  next_.clear();
}

// The file is examined at each call, so a rewritten file gets a different key and its old photos
// no longer match.
ThumbnailCache::Source ThumbnailCache::file(const std::filesystem::path& path) {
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
  return Source(*this, std::move(key));
}

ThumbnailCache::Source ThumbnailCache::bytes(std::shared_ptr<const pdf::Bytes> data) {
  if (!data) throw pdf::Error("no document data");
  auto key = std::make_shared<Key>();
  key->data = std::move(data);
  return Source(*this, std::move(key));
}

// During a pass, a photo carried over counts twice, once in each map.
std::size_t ThumbnailCache::size() const {
  std::size_t n = 0;
  for (const auto& [key, entry] : kept_) n += entry.photos.size();
  for (const auto& [key, entry] : next_) n += entry.photos.size();
  return n;
}

ThumbnailCache::Entry& ThumbnailCache::current(const std::shared_ptr<const Key>& key) {
  auto it = next_.find(key);
  if (it != next_.end()) return it->second;
  Entry entry;
  // The page count carries over at once, but photos move one by one as requested, so unrequested
  // pages expire.
  if (const Entry* old = previous(key)) entry.page_count = old->page_count;
  return next_.emplace(key, std::move(entry)).first->second;
}

const ThumbnailCache::Entry* ThumbnailCache::previous(const std::shared_ptr<const Key>& key) const {
  auto it = kept_.find(key);
  return it == kept_.end() ? nullptr : &it->second;
}

ThumbnailCache::Source::Source(ThumbnailCache& cache, std::shared_ptr<const Key> key)
    : cache_(&cache), key_(std::move(key)) {}

const pdf::Document& ThumbnailCache::Source::document() {
  // Opened on first need: when the count and photos come from the cache, the document is not
  // opened at all.
  if (!doc_) {
    doc_ = key_->data ? pdf::Document::open_bytes(key_->data)
                      : pdf::Document::open_file(platform::path_from_utf8(key_->path));
  }
  return *doc_;
}

int ThumbnailCache::Source::page_count() {
  Entry& entry = cache_->current(key_);
  if (!entry.page_count) entry.page_count = document().page_count();
  return *entry.page_count;
}

std::shared_ptr<tk::Photo> ThumbnailCache::Source::thumbnail(int page) {
  Entry& entry = cache_->current(key_);
  auto it = entry.photos.find(page);
  if (it != entry.photos.end()) return it->second;
  std::shared_ptr<tk::Photo> photo;
  if (const Entry* old = cache_->previous(key_)) {
    auto found = old->photos.find(page);
    if (found != old->photos.end()) photo = found->second;
  }
  // If opening or rendering throws, no photo is stored and a later request tries again.
  if (!photo) {
    pdf::Pixmap pix = pdf::render_page(document(), page, cache_->scale_);
    photo = std::make_shared<tk::Photo>(*cache_->interp_, pix.samples(), pix.width(), pix.height(),
                                        pix.stride());
    ++cache_->renders_;
  }
  // `entry` is still valid: rendering does not touch the cache's maps.
  entry.photos.emplace(page, photo);
  return photo;
}
