#pragma once
// The X resources of the test display (its root window's RESOURCE_MANAGER property), set for the
// lifetime of the object and put back as they were afterwards. Xlib stays inside the .cpp file:
// its macros clash with GoogleTest.

#include <optional>
#include <string>

namespace gui_test {

class XResources {
 public:
  // Throws std::runtime_error when the display cannot be opened.
  explicit XResources(const std::string& resources);
  ~XResources();
  XResources(const XResources&) = delete;
  XResources& operator=(const XResources&) = delete;

 private:
  void* display_ = nullptr;
  std::optional<std::string> before_;
};

}  // namespace gui_test
