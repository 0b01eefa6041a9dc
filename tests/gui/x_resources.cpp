/*
 * Sets the root window's resource property for the life of an object: the constructor keeps the
 * old text and writes the new one, and the destructor writes the old text back, or deletes the
 * property if none was kept.
 */
#include "x_resources.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdexcept>

namespace gui_test {

namespace {

Display* display_of(void* d) {
  return static_cast<Display*>(d);
}

void put(Display* d, const std::string& text) {
  XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  // Waits until the server has handled the change, so that a client opened next reads the new
  // text.
  XSync(d, False);
}

}  // namespace

// The connection stays open meanwhile: an X server that loses its last client resets, and its
// properties with it.
XResources::XResources(const std::string& resources) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) throw std::runtime_error("cannot open the display");
  display_ = d;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  // The length is counted in 32-bit units, so up to 4 MiB is read.
  if (XGetWindowProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING,
                         &type, &format, &count, &after, &value) == Success &&
      value) {
    if (type == XA_STRING && format == 8)
      before_.emplace(reinterpret_cast<const char*>(value), count);
    XFree(value);
  }
  put(d, resources);
}

XResources::~XResources() {
  Display* d = display_of(display_);
  if (before_) {
    put(d, *before_);
  } else {
    XDeleteProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER);
    XSync(d, False);
  }
  XCloseDisplay(d);
}

}  // namespace gui_test
