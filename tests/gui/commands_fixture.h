#pragma once
// The fixture of the object command, undo and selection tests: the editor on its own tab with
// a document of three 612 × 792 pages open at zoom 1 (page 0 at canvas (20, 20)).

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "view_helpers.h"

namespace gui_test {

class EditorTest : public GuiTest {
 protected:
  // `prefs_extra`: more JSON members for the preferences, e.g. R"("max_undo": 3)".
  PDFEditorV10& start(const std::string& prefs_extra = "") {
    write_prefs(R"({"default_tab": "edit")" +
                (prefs_extra.empty() ? std::string() : ", " + prefs_extra) + "}");
    PDFEditorV10& a = start_app();
    dialogs.open_file_answers.push_back(write_pages(dir / "doc.pdf", 3).string());
    a.open_pdf_edit();
    pump();
    return a;
  }
  // Puts `records` in the list, selects `selected` and rebuilds, as a finished gesture would.
  void show(const quorel::AnnotationList& records, const std::vector<std::string>& selected = {}) {
    editing_of(*app).set_annotations(records);
    editing_of(*app).select(selected);
    app->update_view();
    pump();
  }
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (const auto& a : app->annotations()) out.push_back(a.id);
    return out;
  }
  const quorel::Annotation& record(const std::string& id) const {
    return *std::find_if(app->annotations().begin(), app->annotations().end(),
                         [&](const auto& a) { return a.id == id; });
  }
  // The object ids in canvas stacking order, lowest first, each once.
  std::vector<std::string> canvas_order() const {
    std::vector<std::string> out;
    for (const CanvasItem& i : items(canvas_of(*app).ops(), "movable")) {
      for (const std::string& t : i.tags) {
        if (t.rfind("annot_", 0) == 0 &&
            std::find(out.begin(), out.end(), t.substr(6)) == out.end())
          out.push_back(t.substr(6));
      }
    }
    return out;
  }
  bool title_marked() const {
    const std::string t = app->root.title();
    return t.size() >= 2 && t.compare(t.size() - 2, 2, " *") == 0;
  }

  testpdf::TempDir dir;
};

}  // namespace gui_test
