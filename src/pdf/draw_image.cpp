// Pictures of PageDrawing.
#include <filesystem>

#include "pdf/handles.h"
#include "pdf/page_drawing.h"

namespace pdf {

// Operators are appended only once the image is in the document, so every other outcome leaves the
// page's content as it was. `why` may be null and is written only when no picture is drawn.
PageDrawing::Picture PageDrawing::image(const std::string& path, const Rect& box,
                                        std::string* why) {
  Rect b = box.normalized();
  auto fail = [&](Picture kind, const std::string& reason) {
    if (why) *why = reason;
    return kind;
  };
  if (b.empty()) return fail(Picture::empty_box, "the picture's box is empty");
  // With an error code, a failed lookup counts as missing instead of throwing.
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec))
    return fail(Picture::missing, "no picture file at " + path);
  const char* p = path.c_str();
  ObjRef ref;
  try {
    ImageRef img =
        ImageRef::adopt(call([&](fz_context* c) { return fz_new_image_from_file(c, p); }));
    ref = ObjRef::adopt(call([&](fz_context* c) { return pdf_add_image(c, doc_, img.get()); }));
  } catch (const Error& e) {
    // Lack of memory says nothing about the picture, so the caller gets the exception.
    if (e.transient()) throw;
    return fail(Picture::unreadable, "cannot read the picture " + path + ": " + e.what());
  }
  // A box from (10, 20) to (110, 70) gives the matrix 100 0 0 -50 10 70: the image's top, y = 1,
  // lands on 20.
  const std::string name = add_resource("XObject", "QIm", ref.get());
  // The image's unit square, top row first, stretched onto the box (y runs downwards).
  ops_ += "q\n" + pdf_number(b.x1 - b.x0) + " 0 0 " + pdf_number(-(b.y1 - b.y0)) + " " +
          pdf_number(b.x0) + " " + pdf_number(b.y1) + " cm\n/" + name + " Do\nQ\n";
  return Picture::drawn;
}

}  // namespace pdf
