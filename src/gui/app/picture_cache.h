#pragma once
// Pictures of image objects, decoded and scaled with the Lanczos filter once per (file path,
// file size, modification time, target size) and kept as Tk photos ready for the canvas.
//
// The file is looked at (not read) at every lookup, so a picture whose file is changed on disk
// shows its new content at the next rebuild and one whose file is removed disappears: the key
// then differs, or the file is missing.
//
// Entries live as long as drawing passes use them: `begin_pass` releases the pictures that
// neither the previous pass nor the one before used, so resizing a picture (a new target size
// at every pointer motion) keeps at most two passes' worth of photos.
//
// Ownership: the cache shares its photos with the canvas's current drawing (`_annot_images`).
// The Interp must outlive the cache. Nothing here throws.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "gui/tk/photo.h"

namespace tk {
class Interp;
}

namespace app {

class PictureCache {
 public:
  enum class Status {
    missing,     // nothing exists at the path (or the path is empty): draw nothing
    unreadable,  // the file cannot be decoded or scaled to that size: draw the placeholder
    picture,     // `photo` holds the picture
  };
  struct Result {
    Status status = Status::missing;
    std::shared_ptr<tk::Photo> photo;
  };

  // The picture in the file at `path`, scaled to `width` × `height` pixels (the integer parts
  // of the object's size on the canvas).
  Result get(tk::Interp& interp, const std::string& path, double width, double height) noexcept;
  // Marks the start of a drawing pass (see above).
  void begin_pass() noexcept;
  void clear() noexcept { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  // How many pictures were decoded so far (for tests and benchmarks).
  std::uint64_t decodes() const { return decodes_; }

 private:
  using Key = std::tuple<std::string, std::uintmax_t, std::int64_t, int, int>;
  struct Entry {
    std::shared_ptr<tk::Photo> photo;  // null: unreadable
    std::uint64_t pass = 0;            // the last pass that used it
  };
  std::map<Key, Entry> entries_;
  std::uint64_t pass_ = 1;
  std::uint64_t decodes_ = 0;
};

}  // namespace app
