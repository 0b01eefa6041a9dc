#pragma once
// Tk photo images filled straight from packed RGB or RGBA pixels (no encoding to PNG and back).
// Opaque RGBA rows without padding are Tk's own layout, which it takes with one copy.
//
// Ownership: a `Photo` owns its Tk image and deletes it on destruction (never throws); widgets
// and canvas items that show it only refer to it by name. Movable, not copyable; share it
// through a shared_ptr (e.g. a page cache). The Interp must outlive it.

#include <string>

namespace tk {

class Interp;

class Photo {
 public:
  Photo() = default;
  // An empty photo. Throws Error when Tk cannot create it.
  explicit Photo(Interp& interp);
  // A photo holding `width`×`height` pixels of `pixel_size` bytes (3: R, G, B; 4: R, G, B,
  // alpha), rows `stride` bytes apart.
  Photo(Interp& interp, const unsigned char* pixels, int width, int height, int stride,
        int pixel_size = 3);
  Photo(Photo&& o) noexcept;
  Photo& operator=(Photo&& o) noexcept;
  Photo(const Photo&) = delete;
  Photo& operator=(const Photo&) = delete;
  ~Photo();

  // Replaces the content. Throws Error for sizes that are not positive, a stride shorter than
  // a row, a pixel size other than 3 or 4, or when Tk cannot allocate the image.
  void put_rgb(const unsigned char* rgb, int width, int height, int stride) {
    put_pixels(rgb, width, height, stride, 3);
  }
  void put_pixels(const unsigned char* pixels, int width, int height, int stride, int pixel_size);

  // Keeps Tk's display form of the image alive while no canvas item shows it (a hidden
  // label uses it), so that deleting and re-creating the items of a view does not rebuild the
  // X pixmap when the event loop runs in between.
  void keep_displayable();

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  explicit operator bool() const { return interp_ != nullptr; }

 private:
  void release() noexcept;
  Interp* interp_ = nullptr;
  std::string name_;
  std::string keeper_;  // the hidden label, when any
  int width_ = 0;
  int height_ = 0;
};

}  // namespace tk
