#pragma once
// Page thumbnails of the Modify tab and the documents they come from, kept from one rebuild of
// its grid to the next within a budget of pixels.
//
// Each thumbnail is kept under the identity of its source's content and its page index:
//  - a file: its path, with the size, modification and change times, device and inode read
//    afresh at every rebuild, so a file deleted or replaced since the last rebuild is seen as
//    such (gone: `file` throws; replaced: a new identity, rendered anew);
//  - bytes held in memory: the identity of that buffer (the cache holds a reference to it, so
//    its address cannot be reused by other bytes while an entry names it).
// `retain` drops what the grid no longer shows (struck pages, removed sources, old versions of
// changed files) with their open documents; `trim` drops the least recently shown thumbnails
// beyond the budget, sparing those the grid shows now.
//
// Ownership: the cache owns its photos; callers share them (shared_ptr) while they show them.
// The Interp must outlive the cache. `file`, `open` and `render` throw `pdf::Error` (a file
// gone or unreadable, a damaged or protected document, a page that cannot be rendered) and
// `render` also `tk::Error` (a photo Tk cannot create); a failed call leaves nothing behind.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gui/tk/photo.h"
#include "model/page_layout.h"
#include "pdf/document.h"

namespace tk {
class Interp;
}

class ThumbnailCache {
 public:
  // The budget: about 900 thumbnails of A4 pages.
  static constexpr std::int64_t kDefaultBudgetPixels = 25'000'000;

  struct Key;
  using KeyPtr = std::shared_ptr<const Key>;
  struct KeyLess {
    bool operator()(const KeyPtr& a, const KeyPtr& b) const;
  };
  // A source's document, opened once while it is shown, with its page sizes (none for a page
  // whose size cannot be read). A long document has only its first pages' sizes read when it
  // opens (reading them all is most of the time of its first thumbnails); the others count as
  // the size most of those have until `read_sizes` has read them.
  struct Opened {
    pdf::Document doc;
    std::vector<std::optional<quorel::PageSize>> sizes;
    int known = 0;  // the first pages, whose sizes are read
    quorel::PageSize assumed{612, 792};
    bool complete() const { return known == static_cast<int>(sizes.size()); }
    // The size the page is laid out at now.
    std::optional<quorel::PageSize> size(int page) const {
      if (page < 0 || page >= static_cast<int>(sizes.size())) return std::nullopt;
      return page < known ? sizes[static_cast<size_t>(page)] : assumed;
    }
  };
  // Documents longer than this open with the sizes of their first kFirstSizes pages only.
  static constexpr int kEagerSizes = 500;
  static constexpr int kFirstSizes = 40;
  // Reads the sizes of the next `count` pages whose size is not read yet; true when one of
  // them differs from the size it was laid out at.
  static bool read_sizes(Opened& opened, int count);

  ThumbnailCache(tk::Interp& interp, double scale);

  // The file at `path`, identified as it is now on the disk; `password` opens a protected
  // file (empty for none).
  KeyPtr file(const std::filesystem::path& path, const std::string& password = {});
  // Bytes held in memory (a document handed over from the editor).
  KeyPtr bytes(std::shared_ptr<const pdf::Bytes> data);
  Opened& open(const KeyPtr& key);

  // The thumbnail held for the page turned `turn` degrees clockwise (0, 90, 180 or 270; null
  // when none); marks it shown. One thumbnail per page is kept, at the turn last rendered.
  std::shared_ptr<tk::Photo> find(const KeyPtr& key, int page, int turn = 0);
  // Renders the page at the cache's scale, turned, and keeps it.
  std::shared_ptr<tk::Photo> render(const KeyPtr& key, int page, int turn = 0);

  // Keeps only the documents of the sources in `shown` and the thumbnails of their pages in
  // the set each one maps to.
  void retain(const std::map<KeyPtr, std::set<int>, KeyLess>& shown);
  // Drops the least recently shown thumbnails that `keep` does not spare until the pixels
  // held fit the budget.
  void trim(const std::function<bool(const KeyPtr&, int)>& keep);

  // Photos held now, their pixels, and pages rendered since construction.
  std::size_t size() const { return photos_.size(); }
  std::int64_t pixels() const { return pixels_; }
  std::int64_t budget() const { return budget_; }
  void set_budget(std::int64_t pixels) { budget_ = pixels; }
  long renders() const { return renders_; }

 private:
  struct Entry {
    std::shared_ptr<tk::Photo> photo;
    std::int64_t pixels = 0;
    std::uint64_t last_shown = 0;
    int turn = 0;
  };
  struct PageLess {
    bool operator()(const std::pair<KeyPtr, int>& a, const std::pair<KeyPtr, int>& b) const;
  };
  tk::Interp* interp_;
  double scale_;
  std::map<KeyPtr, Opened, KeyLess> docs_;
  std::map<std::pair<KeyPtr, int>, Entry, PageLess> photos_;
  std::int64_t budget_ = kDefaultBudgetPixels;
  std::int64_t pixels_ = 0;
  std::uint64_t clock_ = 0;
  long renders_ = 0;
};
