/*
 * Owns one named Tk photo image and fills it with packed RGB pixels. Construction creates the
 * image, put_rgb copies pixels in through Tk's C API, and release deletes it, on destruction or
 * before a move assignment. A null interp_ marks a handle that owns nothing.
 */
#include "tk/photo.h"

#include <tcl.h>
#include <tk.h>

#include <climits>

#include "tk/interp.h"

namespace tk {

Photo::Photo(Interp& interp) : interp_(&interp) {
  name_ = interp.unique_name("qphoto");
  interp.call({"image", "create", "photo", name_});
}

// Delegating first means the destructor still runs if put_rgb throws, so the new image is deleted.
Photo::Photo(Interp& interp, const unsigned char* rgb, int width, int height, int stride)
    : Photo(interp) {
  put_rgb(rgb, width, height, stride);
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

void Photo::put_rgb(const unsigned char* rgb, int width, int height, int stride) {
  if (!interp_) throw Error("put_rgb on an empty photo");
  // Dividing the stride avoids overflow in width * 3: for width 100, stride 299 gives 99 and is
  // refused.
  if (!rgb || width <= 0 || height <= 0 || stride < 0 || stride / 3 < width) {
    throw Error("invalid pixel block for a photo image");
  }
  // Keeps width * height * 4 within int; at height 1000 the widest accepted is 536870.
  if (width > INT_MAX / 4 / height) throw Error("image too large for a photo image");
  Tcl_Interp* raw = interp_->raw();
  Tk_PhotoHandle handle = Tk_FindPhoto(raw, name_.c_str());
  if (!handle) throw Error("photo image " + name_ + " does not exist");
  Tk_PhotoImageBlock block;
  block.pixelPtr = const_cast<unsigned char*>(rgb);
  block.width = width;
  block.height = height;
  block.pitch = stride;
  block.pixelSize = 3;
  block.offset[0] = 0;
  block.offset[1] = 1;
  block.offset[2] = 2;
  block.offset[3] = -1;  // no alpha: every pixel opaque
  // The size is set first because putting a block can enlarge a photo but never shrinks it.
  if (Tk_PhotoSetSize(raw, handle, width, height) != TCL_OK ||
      Tk_PhotoPutBlock(raw, handle, &block, 0, 0, width, height, TK_PHOTO_COMPOSITE_SET) !=
          TCL_OK) {
    throw Error(Tcl_GetStringResult(raw));
  }
  width_ = width;
  height_ = height;
}

void Photo::keep_displayable() {
  // The label uses the image but is not given to a geometry manager here, so it stays unseen;
  // later calls do nothing.
  if (!interp_ || !keeper_.empty()) return;
  std::string label = "." + interp_->unique_name("qkeep");
  interp_->call({"label", label, "-image", name_});
  keeper_ = label;
}

}  // namespace tk
