#pragma once
// Page thumbnails of the Modify tab, kept from one rebuild of its grid to the next.
//
// The grid is rebuilt whole after every change; rendering every kept page again each time
// would make striking one page of a long document cost as much as showing it the first time.
// So each thumbnail is kept under the identity of its source's content and its page index:
//  - a file: its path, with the size, modification and change times, device and inode read
//    afresh at every rebuild, so a file deleted or replaced since the last rebuild is seen as
//    such (gone: the lookup fails; replaced: a new identity, rendered anew);
//  - bytes held in memory: the identity of that buffer (the cache holds a reference to it, so
//    its address cannot be reused by other bytes while an entry names it).
//
// A rebuild is one pass: `begin_pass()`, a `Source` per shown source, then `end_pass()`, which
// drops everything the pass did not ask for (struck pages, removed sources, old versions of
// changed files). Memory therefore holds the thumbnails on screen and nothing more.
//
// Ownership: the cache owns its photos; callers share them (shared_ptr) while they show them.
// The Interp must outlive the cache. Lookups throw `pdf::Error` (a file gone or unreadable, a
// damaged or protected document, a page that cannot be rendered) and `tk::Error` (a photo Tk
// cannot create); a failed lookup leaves nothing behind.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "pdf/document.h"
#include "tk/photo.h"

namespace tk {
class Interp;
}

class ThumbnailCache {
 public:
  ThumbnailCache(tk::Interp& interp, double scale);

  // One source during a pass. Its document is opened only when something it is asked for is
  // not in the cache, and at most once.
  class Source {
   public:
    Source(Source&&) noexcept = default;
    int page_count();
    // The thumbnail of page `page` (from 0): an RGB photo of the page at the cache's scale.
    std::shared_ptr<tk::Photo> thumbnail(int page);

   private:
    friend class ThumbnailCache;
    struct Key;
    Source(ThumbnailCache& cache, std::shared_ptr<const Key> key);
    const pdf::Document& document();
    ThumbnailCache* cache_;
    std::shared_ptr<const Key> key_;
    std::optional<pdf::Document> doc_;
  };

  // Starts a rebuild; forgets what an unfinished earlier pass had collected.
  void begin_pass();
  // Ends it: keeps exactly what this pass asked for.
  void end_pass();

  // The file at `path`, identified as it is now on the disk. Throws pdf::Error (with the
  // system's reason) when it cannot be examined.
  // `password` opens a protected file (empty for none).
  Source file(const std::filesystem::path& path, const std::string& password = {});
  // Bytes held in memory (a document handed over from the editor).
  Source bytes(std::shared_ptr<const pdf::Bytes> data);

  // Photos held now, and pages rendered since construction (for tests and benchmarks).
  std::size_t size() const;
  long renders() const { return renders_; }

 private:
  using Key = Source::Key;
  struct KeyLess {
    bool operator()(const std::shared_ptr<const Key>& a, const std::shared_ptr<const Key>& b) const;
  };
  struct Entry {
    std::optional<int> page_count;
    std::map<int, std::shared_ptr<tk::Photo>> photos;
  };
  using Entries = std::map<std::shared_ptr<const Key>, Entry, KeyLess>;

  // The entry of `key` for this pass, seeded from the previous passes' entry.
  Entry& current(const std::shared_ptr<const Key>& key);
  const Entry* previous(const std::shared_ptr<const Key>& key) const;

  tk::Interp* interp_;
  double scale_;
  Entries kept_;  // what the last finished pass used
  Entries next_;  // what the running pass has used so far
  long renders_ = 0;
};
