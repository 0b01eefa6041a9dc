// Pictures of PageDrawing.
#include <filesystem>

#include "pdf/handles.h"
#include "pdf/page_drawing.h"
#include "platform/utf8_path.h"

namespace pdf {

bool PageDrawing::image(const std::string& path, const Rect& box, std::string* why) {
  Rect b = box.normalized();
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  if (b.empty()) return fail("the picture's box is empty");
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(platform::path_from_utf8(path), ec))
    return fail("no picture file at " + path);
  fz_context* c = ctx();
  fz_image* img = nullptr;
  fz_var(img);
  pdf_obj* ref = nullptr;
  fz_var(ref);
  std::string err;
  pdf_document* d = doc_;
  const char* p = path.c_str();
  fz_try(c) {
    img = fz_new_image_from_file(c, p);
    ref = pdf_add_image(c, d, img);
  }
  fz_always(c) {
    fz_drop_image(c, img);
  }
  fz_catch(c) {
    err = caught_message();
  }
  if (!err.empty()) return fail("cannot read the picture " + path + ": " + err);
  std::string name;
  try {
    name = add_resource("XObject", "QIm", ref);
  } catch (...) {
    pdf_drop_obj(c, ref);
    throw;
  }
  pdf_drop_obj(c, ref);
  // The image's unit square, top row first, stretched onto the box (y runs downwards).
  ops_ += "q\n" + pdf_number(b.x1 - b.x0) + " 0 0 " + pdf_number(-(b.y1 - b.y0)) + " " +
          pdf_number(b.x0) + " " + pdf_number(b.y1) + " cm\n/" + name + " Do\nQ\n";
  return true;
}

}  // namespace pdf
