#pragma once
// Helpers shared by the page view, drawing and edit tab tests: documents, pictures, waiting
// for the batch renderer, reading the page items back.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "support/pdf_builder.h"

namespace gui_test {

// A PDF of `count` plain pages of `width` × `height` points, each showing its number.
inline std::filesystem::path write_pages(const std::filesystem::path& path, int count,
                                         double width = 612, double height = 792) {
  std::vector<testpdf::Page> pages;
  for (int i = 0; i < count; ++i)
    pages.push_back(testpdf::text_page({"Page " + std::to_string(i + 1)}, width, height));
  testpdf::write_file(path, testpdf::build_pdf(pages));
  return path;
}

// A PDF written object by object (objects numbered from 1, the first is the catalog), with a
// correct cross-reference table: for files the builder cannot make, such as a page tree that
// promises more pages than it holds.
inline std::filesystem::path write_raw_pdf(const std::filesystem::path& path,
                                           const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    std::string n = std::to_string(o);
    out += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  testpdf::write_file(path, pdf::Bytes(out.begin(), out.end()));
  return path;
}

// A picture file of one colour written by Tk ("png" or "gif").
inline void write_picture(tk::Interp& interp, const std::filesystem::path& path, int width,
                          int height, const std::string& color, const std::string& format = "png") {
  std::string img = interp.call({"image", "create", "photo", "-width", width, "-height", height});
  interp.call({img, "put", color, "-to", 0, 0, width, height});
  interp.call({img, "write", tk::Arg::path(path.string()), "-format", format});
  interp.call({"image", "delete", img});
}

// The colour of pixel (x, y) of a photo, as "r g b".
inline std::string pixel(tk::Interp& interp, const std::string& photo, int x, int y) {
  return interp.call({photo, "get", x, y});
}

// The page items among `all` (page images, or grey stand-ins), in stacking order: labels and
// objects drawn over the pages left out.
inline std::vector<CanvasItem> page_items_of(const std::vector<CanvasItem>& all) {
  std::vector<CanvasItem> out;
  for (const CanvasItem& i : all) {
    for (const std::string& t : i.tags) {
      if (t.rfind("page_", 0) == 0 && t.find("_annot") == std::string::npos &&
          t.rfind("page_label_", 0) != 0) {
        out.push_back(i);
        break;
      }
    }
  }
  return out;
}

// Runs the event loop until `done` holds or `ms` milliseconds pass; false on the timeout.
inline bool run_until(tk::Interp& interp, const std::function<bool()>& done, int ms = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!interp.do_one_event(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Lets every pending timer and idle job of the page view run (for a view drawn in batches).
inline void settle(tk::Interp& interp, PDFEditorV10& app) {
  run_until(interp, [&] { return !page_view_of(app).rendering(); });
  interp.update();
}

}  // namespace gui_test
