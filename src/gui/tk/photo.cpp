/*
 * Creates a named Tk image by script command and fills it through Tk's C photo interface, finding
 * it by name at each fill. The interpreter pointer also marks ownership: a move clears it in the
 * source, whose release then does nothing. A filled image can be given a hidden label, which is
 * destroyed along with it.
 */
#include "gui/tk/photo.h"

#include <tcl.h>
#include <tk.h>

#include <climits>

#include "gui/tk/interp.h"

namespace tk {

Photo::Photo(Interp& interp) : interp_(&interp) {
  name_ = interp.unique_name("qphoto");
  interp.call({"image", "create", "photo", name_});
}

Photo::Photo(Interp& interp, const unsigned char* pixels, int width, int height, int stride,
             int pixel_size)
    : Photo(interp) {
  // The delegated constructor has finished by now, so if this throws the destructor still deletes
  // the Tk image.
  put_pixels(pixels, width, height, stride, pixel_size);
}

Photo::Photo(Photo&& o) noexcept
    : interp_(o.interp_),
      name_(std::move(o.name_)),
      keeper_(std::move(o.keeper_)),
      width_(o.width_),
      height_(o.height_) {
  o.interp_ = nullptr;
}

Photo& Photo::operator=(Photo&& o) noexcept {
  if (this != &o) {
    release();
    interp_ = o.interp_;
    name_ = std::move(o.name_);
    keeper_ = std::move(o.keeper_);
    width_ = o.width_;
    height_ = o.height_;
    o.interp_ = nullptr;
  }
  return *this;
}

Photo::~Photo() {
  release();
}

void Photo::release() noexcept {
  if (!interp_) return;
  if (!keeper_.empty()) interp_->try_call({"destroy", keeper_});
  interp_->try_call({"image", "delete", name_});
  interp_ = nullptr;
  keeper_.clear();
}

void Photo::put_pixels(const unsigned char* pixels, int width, int height, int stride,
                       int pixel_size) {
  if (!interp_) throw Error("put_pixels on an empty photo");
  if (pixel_size != 3 && pixel_size != 4) throw Error("invalid pixel size for a photo image");
  // Dividing the stride avoids overflow in width * pixel_size: 299 bytes at 3 per pixel hold 99
  // pixels, too few for a width of 100.
  if (!pixels || width <= 0 || height <= 0 || stride < 0 || stride / pixel_size < width) {
    throw Error("invalid pixel block for a photo image");
  }
  // Keeps width * height * 4 within an int; at height 20000 the widest accepted is 26843.
  if (width > INT_MAX / 4 / height) throw Error("image too large for a photo image");
  Tcl_Interp* raw = interp_->raw();
  Tk_PhotoHandle handle = Tk_FindPhoto(raw, name_.c_str());
  if (!handle) throw Error("photo image " + name_ + " does not exist");
  Tk_PhotoImageBlock block;
  block.pixelPtr = const_cast<unsigned char*>(pixels);
  block.width = width;
  block.height = height;
  block.pitch = stride;
  block.pixelSize = pixel_size;
  block.offset[0] = 0;
  block.offset[1] = 1;
  block.offset[2] = 2;
  block.offset[3] = pixel_size == 4 ? 3 : -1;  // without alpha, every pixel opaque
  if (Tk_PhotoSetSize(raw, handle, width, height) != TCL_OK ||
      Tk_PhotoPutBlock(raw, handle, &block, 0, 0, width, height, TK_PHOTO_COMPOSITE_SET) !=
          TCL_OK) {
    throw Error(Tcl_GetStringResult(raw));
  }
  // Recorded only once Tk has accepted the pixels.
  width_ = width;
  height_ = height;
}

void Photo::keep_displayable() {
  if (!interp_ || !keeper_.empty()) return;
  std::string label = "." + interp_->unique_name("qkeep");
  // Never handed to a geometry manager, so it stays unseen.
  interp_->call({"label", label, "-image", name_});
  keeper_ = label;
}

}  // namespace tk
