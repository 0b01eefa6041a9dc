// Bad files at every entry point of the window: opening in the editor, adding to the Modify
// tab, merging a source that went bad, the hand-over both ways and adding a picture. Each
// table runs the same damaged inputs and checks the dialog shown (kind, title, first line,
// the library's reason) and that what the user had is still there; the files that should
// work (repaired ones, a huge page, a path full of shell and Tcl characters) must work.

#include <gtest/gtest.h>

#include <filesystem>

#include "model/constants.h"
#include "modify_fixture.h"
#include "pdf/ops/page_words.h"
#include "pdf/render.h"
#include "platform/utf8_path.h"
#include "support/bad_files.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;
using Shown = platform::ScriptedDialogs::Shown;
using Strings = std::vector<std::string>;
using badfile::Outcome;
using badfile::PdfCase;

std::string first_line(const std::string& message) {
  return message.substr(0, message.find('\n'));
}
std::string details(const std::string& message) {
  const size_t nl = message.find('\n');
  return nl == std::string::npos ? std::string() : message.substr(nl + 1);
}

// The sentence an error dialog starts with for each row the table refuses, by the kind of its
// failure (a cancelled password prompt shows nothing).
std::string refusal(const PdfCase& c) {
  if (c.name == "empty file" || c.name == "random bytes") return "This file is not a PDF.";
  if (c.name == "deleted") return "This file cannot be read.";
  return "This PDF file is damaged beyond repair.";
}

const char* const kRepaired =
    "This file was damaged: it was repaired when opened. Check it before saving it.";

// What the library says of a file it refuses.
std::string library_text(const std::filesystem::path& path) {
  try {
    pdf::Document::open_file(path);
  } catch (const pdf::Error& e) {
    return e.what();
  }
  return "";
}

class BadInputTest : public ModifyTest {
 protected:
  PDFEditorV10& start(const std::string& tab) {
    write_prefs(R"({"default_tab": ")" + tab + R"(", "language": "en"})");
    return start_app();
  }
  void open_in_editor(const testpdf::FileName& file) {
    dialogs.open_file_answers.push_back(platform::utf8_of(file.path));
    click_button(sidebar_of(*app).btn_open().path());
    pump();
  }
  void merge_to(const testpdf::FileName& destination) {
    dialogs.save_file_answers.push_back(platform::utf8_of(destination.path));
    click_button(tab().btn_merge.path());
    finish_merge();
  }
  // An unsaved object on page 1, with its undo step.
  void add_unsaved_object() {
    editing_of(*app).edit([&](quorel::AnnotationStore& records, auto&) {
      records.push_back(quorel::create_text_annotation(0, 300, 400));
    });
    mark_modified(*app, true);
    app->update_view();
  }

  // The message boxes and questions since the last `dialogs.shown.clear()`. The password
  // dialog is counted apart: a protected file asks for its password (here cancelled) before
  // its error.
  std::vector<Shown> messages() const {
    std::vector<Shown> out;
    for (const Shown& s : dialogs.shown)
      if (s.kind != Kind::open_file && s.kind != Kind::open_files && s.kind != Kind::save_file &&
          s.kind != Kind::password)
        out.push_back(s);
    return out;
  }
  void expect_password_asked(const PdfCase& c) const {
    EXPECT_EQ(dialogs.of_kind(Kind::password).size(), c.reason == "password" ? 1u : 0u);
  }
  // Checks that exactly one message was shown, an error with `title` and `first`, and gives
  // the lines after the first (empty when it was something else).
  std::string one_error(const std::string& first, const std::string& title = "Error") const {
    const std::vector<Shown> shown = messages();
    EXPECT_EQ(shown.size(), 1u);
    if (shown.size() != 1u) return "";
    EXPECT_EQ(shown[0].kind, Kind::error);
    EXPECT_EQ(shown[0].title, title);
    EXPECT_EQ(first_line(shown[0].message), first) << shown[0].message;
    return details(shown[0].message);
  }

  // The page items of the view (page images, or grey stand-ins), in page order.
  std::vector<CanvasItem> page_items() const { return page_items_of(items(canvas_of(*app).ops())); }

  // What the editor holds, to compare before and after.
  struct Snapshot {
    const pdf::Bytes* bytes = nullptr;
    quorel::AnnotationList annotations;
    size_t undo = 0;
    std::optional<std::string> path;
    std::string title;
    bool modified = false;
    size_t page_items = 0;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() const {
    const std::optional<pdf::Document>& doc = document_of(*app);
    return {doc ? doc->bytes().get() : nullptr,
            app->annotations(),
            app->undo_stack().size(),
            file_path_of(*app),
            app->root.title(),
            is_modified(*app),
            page_items().size()};
  }

  // The damaged rows, made from a sound two-page file whose pages hold "B1" and "B2".
  std::vector<PdfCase> damaged_rows() { return badfile::damaged_pdfs(named_pages("B", 2), 2, "b"); }
  // Those, then the files that must open: a huge page and a path with shell and Tcl characters.
  std::vector<PdfCase> every_row() {
    std::vector<PdfCase> rows = damaged_rows();
    rows.push_back({"huge page", "huge.pdf", badfile::huge_page(), Outcome::opens, 1, ""});
    rows.push_back({"odd path", badfile::odd_path(), named_pages("B", 2), Outcome::opens, 2, ""});
    return rows;
  }
};

// The editor's Open: a file refused shows "Unable to open PDF." with the library's reason and
// leaves the document, its objects, history, title and view as they were; a repaired file
// shows its pages; a sound file without pages opens as an empty document.
TEST_F(BadInputTest, OpeningInTheEditor) {
  PDFEditorV10& a = start("edit");
  const std::string keep = pdf_file("keep.pdf", "K", 3);
  for (const PdfCase& c : every_row()) {
    SCOPED_TRACE(c.name);
    if (file_path_of(a) != keep) {
      open_in_editor(keep);
      add_unsaved_object();
    }
    const Snapshot before = snapshot();
    ASSERT_EQ(before.page_items, 3u);
    const std::filesystem::path path = badfile::place(dir.path(), c);
    dialogs.shown.clear();
    // The unsaved object is asked about first, and given up.
    dialogs.question_answers.push_back(platform::Answer::no);
    open_in_editor(path);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.front().kind, Kind::question);
    dialogs.shown.erase(dialogs.shown.begin());
    switch (c.outcome) {
      case Outcome::refused: {
        expect_password_asked(c);
        if (c.reason == "password") {
          // Cancelling the prompt is the user's choice: nothing opens, nothing is said.
          EXPECT_TRUE(messages().empty());
          EXPECT_EQ(snapshot(), before);
          break;
        }
        const std::string reason = one_error(refusal(c));
        EXPECT_EQ(reason, library_text(path));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(items(canvas_of(a).ops(), "annot_" + a.annotations().at(0).id).size(), 1u);
        break;
      }
      case Outcome::opens: {
        // A repaired file opens with one warning that says so.
        const std::vector<Shown> said = messages();
        ASSERT_EQ(said.size(), c.repaired ? 1u : 0u);
        if (c.repaired) {
          EXPECT_EQ(said[0].kind, Kind::warning);
          EXPECT_EQ(said[0].title, "Warning");
          EXPECT_EQ(said[0].message, kRepaired);
        }
        EXPECT_EQ(file_path_of(a), platform::utf8_of(path));
        EXPECT_EQ(page_count_of(a), c.pages);
        EXPECT_TRUE(a.annotations().empty());
        EXPECT_EQ(a.root.title(), "Quorel : Text + Shapes - " + platform::utf8_of(path.filename()));
        const std::vector<CanvasItem> shown = page_items();
        ASSERT_EQ(shown.size(), static_cast<size_t>(c.pages));
        for (const CanvasItem& page : shown) EXPECT_EQ(page.type, "image") << "drawn, not grey";
        if (c.pages == 2) {
          EXPECT_EQ(page_words(*document_of(a)), (Strings{"B1", "B2"}));
        }
        break;
      }
      case Outcome::empty:
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(file_path_of(a), platform::utf8_of(path));
        EXPECT_EQ(page_count_of(a), 0);
        EXPECT_TRUE(page_items().empty());
        EXPECT_TRUE(sidebar_of(a).page_combo().values().empty());
        break;
    }
  }
}

// A page of 20000 × 20000 points at zoom 4 would be 6.4 gigapixels: it is drawn reduced within
// the renderer's budget (or as the grey stand-in), laid out at its full size, and the window
// goes on handling events.
TEST_F(BadInputTest, AHugePageAtZoomFourIsDrawnWithinThePixelBudget) {
  PDFEditorV10& a = start("edit");
  zoom_of(a) = quorel::ZOOM_MAX;
  testpdf::write_file(dir / "huge.pdf", badfile::huge_page());
  dialogs.shown.clear();
  open_in_editor(dir / "huge.pdf");
  EXPECT_TRUE(messages().empty());
  ASSERT_EQ(page_count_of(a), 1);
  EXPECT_EQ(a.page_positions().at(0).width, 80000);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(zoom_of(a));
    const std::vector<CanvasItem> shown = page_items();
    ASSERT_EQ(shown.size(), 1u);
    if (shown[0].type == "image") {
      const tk::Photo& photo = *a.shown_page_image(0);
      EXPECT_LE(static_cast<std::int64_t>(photo.width()) * photo.height(), pdf::kMaxRenderPixels);
      EXPECT_GT(photo.width(), 1000) << "reduced, not blank";
    } else {
      EXPECT_EQ(shown[0].type, "rectangle");
      EXPECT_EQ(shown[0].fill, "#9E9E9E");
    }
    // Events still flow: a timer queued now fires, and the zoom buttons answer.
    bool fired = false;
    interp->after(0, [&] { fired = true; });
    EXPECT_TRUE(run_until(*interp, [&] { return fired; }));
    if (round == 0) click_button(sidebar_of(a).btn_zoom_out().path());
  }
  EXPECT_DOUBLE_EQ(zoom_of(a), 3.8);
  EXPECT_TRUE(background_errors.empty());
}

// Pages that would cost without end: forms that draw themselves, forms multiplying their work
// 10^10 times, a page that takes far more than the render bound. Each shows as the grey
// stand-in with one message naming the page and the reason, no later rebuild draws it again,
// and the window goes on answering: a timer fires, the zoom buttons work, a close request
// closes it.
TEST_F(BadInputTest, PagesThatCostWithoutEndShowAsFailedAndTheWindowAnswers) {
  PDFEditorV10& a = start("edit");
  const struct {
    const char* file;
    pdf::Bytes bytes;
    std::string reason;
  } rows[] = {
      {"self.pdf", badfile::form_ring(1), "1/1: the form 5 draws itself (5 -> 5)"},
      {"mutual.pdf", badfile::form_ring(2), "1/1: the form 5 draws itself (5 -> 6 -> 5)"},
      {"nested.pdf", badfile::nested_forms(),
       "1/1: the page draws more than 10000000 operations (each use of a form counted)"},
      {"slow.pdf", badfile::slow_page(), "1/1: the page takes longer than 2 s to draw"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    testpdf::write_file(dir / row.file, row.bytes);
    dialogs.shown.clear();
    open_in_editor(dir / row.file);
    ASSERT_TRUE(run_until(
        *interp, [&] { return !messages().empty(); }, 20000));
    settle(*interp, a);
    EXPECT_EQ(one_error("Unable to display a page."), row.reason);
    const std::vector<CanvasItem> shown = page_items();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, "rectangle");
    EXPECT_EQ(shown[0].fill, "#9E9E9E");
    // Remembered: a rebuild neither draws it again nor tells it again.
    dialogs.shown.clear();
    a.update_view();
    settle(*interp, a);
    EXPECT_TRUE(messages().empty());
    bool fired = false;
    interp->after(0, [&] { fired = true; });
    EXPECT_TRUE(run_until(*interp, [&] { return fired; }));
  }
  click_button(sidebar_of(a).btn_zoom_out().path());
  settle(*interp, a);
  EXPECT_EQ(page_items().size(), 1u);
  request_close(a);
  EXPECT_TRUE(a.closed());
}

// The same pages in the Modify tab: each card shows the darker stand-in, and the tab answers.
TEST_F(BadInputTest, ThumbnailsOfPagesThatCostWithoutEndShowAsFailed) {
  start("merge");
  std::vector<std::string> paths;
  const std::pair<const char*, pdf::Bytes> files[] = {{"self.pdf", badfile::form_ring(1)},
                                                      {"nested.pdf", badfile::nested_forms()},
                                                      {"slow.pdf", badfile::slow_page()}};
  for (const auto& [name, bytes] : files) {
    testpdf::write_file(dir / name, bytes);
    paths.push_back(platform::utf8_of(dir / name));
  }
  add(paths);
  ASSERT_TRUE(run_until(
      *interp, [&] { return !tab().grid->rendering(); }, 20000));
  interp->update();
  EXPECT_TRUE(messages().empty());
  ASSERT_EQ(cards().size(), 3u);
  for (const auto& card : cards()) {
    SCOPED_TRACE(card.src_idx);
    EXPECT_EQ(interp->call({card.image_name, "get", 0, 0}), "58 58 58") << "the failed stand-in";
  }
  bool fired = false;
  interp->after(0, [&] { fired = true; });
  EXPECT_TRUE(run_until(*interp, [&] { return fired; }));
}

// The Modify tab's Add: each file refused shows "Unable to open PDF." with the reason and the
// list stays as it was. A file without pages is refused too: it could add nothing to a merge,
// and an entry without thumbnails would look like a fault.
TEST_F(BadInputTest, AddingToTheModifyTab) {
  start("merge");
  const std::string a = pdf_file("a.pdf", "A", 2);
  add({a});
  for (const PdfCase& c : every_row()) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = badfile::place(dir.path(), c);
    const std::string name = platform::utf8_of(path.filename());
    dialogs.shown.clear();
    add({platform::utf8_of(path)});
    if (c.outcome == Outcome::opens) {
      EXPECT_TRUE(messages().empty());
      EXPECT_EQ(tab().listbox.items(), (Strings{"a.pdf", name}));
      EXPECT_EQ(headers(), (Strings{"a.pdf (2/2)", name + " (" + std::to_string(c.pages) + "/" +
                                                       std::to_string(c.pages) + ")"}));
      ASSERT_EQ(tab().sources.size(), 2u);
      EXPECT_EQ(tab().sources[1].path, platform::utf8_of(path));
      tab()._clear();
      add({a});
      continue;
    }
    expect_password_asked(c);
    if (c.reason == "password") {
      EXPECT_TRUE(messages().empty());  // cancelled: nothing added, nothing said
      EXPECT_EQ(tab().listbox.items(), Strings{"a.pdf"});
      continue;
    }
    const std::string reason =
        one_error(c.outcome == Outcome::refused ? refusal(c) : "Unable to open PDF.");
    if (c.outcome == Outcome::refused) {
      EXPECT_EQ(reason, library_text(path));
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    } else {
      EXPECT_NE(reason.find("no page"), std::string::npos) << reason;
    }
    EXPECT_EQ(tab().listbox.items(), Strings{"a.pdf"});
    ASSERT_EQ(tab().sources.size(), 1u);
    EXPECT_EQ(headers(), Strings{"a.pdf (2/2)"});
  }
}

// The merge reads every source again: one that went bad after being added fails the merge with
// "Merge failed.", its name and the reason, and the destination keeps its older content. A
// source repaired by the library still gives its pages. Paths full of shell and Tcl characters
// work as sources and as the destination.
TEST_F(BadInputTest, MergingASourceThatWentBad) {
  start("merge");
  const std::string a = pdf_file("a.pdf", "A", 2);
  const pdf::Bytes b_sound = named_pages("B", 2);
  const std::filesystem::path b = dir / "b.pdf";
  testpdf::write_file(b, b_sound);
  add({a, platform::utf8_of(b)});
  const std::filesystem::path out = dir / "out" / "merged.pdf";
  std::filesystem::create_directories(out.parent_path());
  const pdf::Bytes old = named_pages("OLD", 1);
  for (const PdfCase& c : damaged_rows()) {
    SCOPED_TRACE(c.name);
    testpdf::write_file(out, old);
    if (c.bytes) {
      testpdf::write_file(b, *c.bytes);
    } else {
      std::filesystem::remove(b);
    }
    dialogs.shown.clear();
    merge_to(out);
    if (c.outcome == Outcome::opens) {
      const std::vector<Shown> shown = messages();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].kind, Kind::info);
      EXPECT_EQ(shown[0].title, "Success");
      EXPECT_EQ(shown[0].message, "Merge successful!");
      EXPECT_EQ(page_words(pdf::Document::open_file(out)), (Strings{"A1", "A2", "B1", "B2"}));
    } else {
      const std::string reason = one_error("Merge failed.");
      EXPECT_NE(reason.find("b.pdf"), std::string::npos) << reason;
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
      EXPECT_TRUE(pdf::read_file(out) == old) << "the destination is untouched";
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.parent_path()), {}), 1);
    }
    ASSERT_EQ(tab().sources.size(), 2u);
    EXPECT_EQ(tab().sources[1].pages_to_keep, (std::set<int>{0, 1}));
    EXPECT_EQ(tab().listbox.items(), (Strings{"a.pdf", "b.pdf"}));
    testpdf::write_file(b, b_sound);
  }

  const std::filesystem::path odd = badfile::place(dir.path(), badfile::odd_path(), b_sound);
  const std::filesystem::path odd_out =
      dir.path() / platform::path_from_utf8(badfile::odd_path(" merged.pdf"));
  tab()._clear();
  add({platform::utf8_of(odd), a});
  dialogs.shown.clear();
  merge_to(odd_out);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].kind, Kind::info);
  EXPECT_EQ(page_words(pdf::Document::open_file(odd_out)), (Strings{"B1", "B2", "A1", "A2"}));
}

// Entering the editor builds the Modify tab's pages anew: when a source went bad, the editor
// keeps its document and its unsaved work without a question or a message (there is nothing
// the user could do about it there), and the Modify tab keeps its list. A source repaired by
// the library hands its pages over.
TEST_F(BadInputTest, HandingOverToTheEditorWhenASourceWentBad) {
  PDFEditorV10& app_ = start("merge");
  const std::string a = pdf_file("a.pdf", "A", 2);
  const pdf::Bytes b_sound = named_pages("B", 2);
  const std::filesystem::path b = dir / "b.pdf";
  const std::string e = pdf_file("e.pdf", "E", 3);
  for (const PdfCase& c : damaged_rows()) {
    SCOPED_TRACE(c.name);
    if (file_path_of(app_) != e) {
      to_editor();
      open_in_editor(e);
      add_unsaved_object();
    }
    const Snapshot before = snapshot();
    // The list left by the last round is given up for the editor's document.
    dialogs.question_answers.push_back(platform::Answer::yes);
    to_modify();
    dialogs.question_answers.clear();
    tab()._clear();
    testpdf::write_file(b, b_sound);
    add({a, platform::utf8_of(b)});
    if (c.bytes) {
      testpdf::write_file(b, *c.bytes);
    } else {
      std::filesystem::remove(b);
    }
    dialogs.shown.clear();
    dialogs.question_answers.push_back(platform::Answer::no);  // for a hand-over that asks
    to_editor();
    EXPECT_EQ(app_.tabview.get(), app_.tab_names.edit);
    if (c.outcome == Outcome::opens) {
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_EQ(messages()[0].kind, Kind::question) << "the unsaved work is asked about";
      ASSERT_TRUE(document_of(app_));
      EXPECT_EQ(page_words(*document_of(app_)), (Strings{"A1", "A2", "B1", "B2"}));
      EXPECT_FALSE(file_path_of(app_));
    } else {
      EXPECT_TRUE(messages().empty());
      EXPECT_EQ(snapshot(), before);
    }
    dialogs.question_answers.clear();
    EXPECT_EQ(tab().listbox.items(), (Strings{"a.pdf", "b.pdf"}));
    EXPECT_EQ(tab().sources.size(), 2u);
  }
}

// Entering the Modify tab hands it the editor's document: whatever the editor could open goes
// over with all its pages (a repaired file, a huge page, an odd path), and after a refused
// open the document the editor kept goes over. A document without pages is not handed over:
// it would replace the Modify tab's list by an entry with nothing in it.
TEST_F(BadInputTest, HandingOverToTheModifyTab) {
  PDFEditorV10& app_ = start("merge");
  const std::string a = pdf_file("a.pdf", "A", 2);
  for (const PdfCase& c : every_row()) {
    SCOPED_TRACE(c.name);
    to_modify();
    tab()._clear();
    add({a});
    to_editor();  // the editor now shows a.pdf's pages
    ASSERT_EQ(page_count_of(app_), 2);
    open_in_editor(badfile::place(dir.path(), c));
    dialogs.shown.clear();
    // The Modify tab's a.pdf is not what the editor shows after an open: asked about first.
    dialogs.question_answers.push_back(platform::Answer::yes);
    to_modify();
    const bool asked = c.outcome == Outcome::opens;
    if (asked) {
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_EQ(messages()[0].title, "Replace the file list?");
      dialogs.shown.clear();
    }
    dialogs.question_answers.clear();
    EXPECT_EQ(app_.tabview.get(), app_.tab_names.merge);
    // A document without pages is not handed over; a refused one left the editor with what
    // the list made, untouched, so the list stays too.
    if (c.outcome != Outcome::opens) {
      EXPECT_TRUE(messages().empty());
      EXPECT_EQ(tab().listbox.items(), Strings{"a.pdf"});
      EXPECT_EQ(headers(), Strings{"a.pdf (2/2)"});
      continue;
    }
    const int pages = c.pages;
    const std::string n = std::to_string(pages);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(tab().listbox.items(), Strings{"Document from editor"});
    EXPECT_EQ(headers(), Strings{"Document from editor (" + n + "/" + n + ")"});
    ASSERT_EQ(tab().sources.size(), 1u);
    EXPECT_EQ(tab().sources[0].pages_to_keep.size(), static_cast<size_t>(pages));
  }
}

// The editor's save on damaged files MuPDF repairs: the file says once that it was repaired,
// and a censure box over "B1" takes the word out of the saved file (before, a repair met in
// the middle of the burn dropped the redaction and the save said it had succeeded). A file
// whose pages cannot all be written is refused and left as it was.
TEST_F(BadInputTest, SavingARepairedFileCensorsItAndAShortSaveIsRefused) {
  PDFEditorV10& a = start("edit");
  const pdf::Bytes good = named_pages("B", 2);
  const std::vector<std::pair<std::string, pdf::Bytes>> variants = {
      {"entry into a stream", badfile::with_entry_into_stream(good)},
      {"every offset shifted", badfile::with_wrong_xref_offsets(good)},
      {"table removed", badfile::without_xref(good)},
      {"offsets all 0", badfile::with_zero_xref_offsets(good)}};
  for (const auto& [name, bytes] : variants) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = dir / "damaged.pdf";
    testpdf::write_file(path, bytes);
    dialogs.shown.clear();
    if (is_modified(a)) dialogs.question_answers.push_back(platform::Answer::no);
    open_in_editor(path);
    ASSERT_EQ(dialogs.of_kind(Kind::warning).size(), 1u);
    EXPECT_EQ(dialogs.of_kind(Kind::warning)[0].message, kRepaired);
    ASSERT_EQ(page_count_of(a), 2);
    // "B1": 12-point Helvetica from x 72 at baseline 72.
    editing_of(a).edit([&](quorel::AnnotationStore& records, auto&) {
      records.push_back(quorel::create_censure_annotation(0, 70, 60, [](quorel::Annotation& r) {
        r.width = 20;
        r.height = 16;
      }));
    });
    ASSERT_TRUE(a.save_pdf_edit(false));
    EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
    EXPECT_EQ(page_words(pdf::Document::open_file(path)), (Strings{"", "B2"}));
  }

  // The page tree claims three pages and holds two: the written file would have fewer.
  const std::filesystem::path short_file = dir / "short.pdf";
  testpdf::write_file(short_file, badfile::from_objects(
                                      {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}));
  const pdf::Bytes before = pdf::read_file(short_file);
  dialogs.question_answers.push_back(platform::Answer::no);
  open_in_editor(short_file);
  ASSERT_EQ(page_count_of(a), 3);
  editing_of(a).edit([&](quorel::AnnotationStore& records, auto&) {
    records.push_back(quorel::create_text_annotation(0, 20, 20));
  });
  dialogs.shown.clear();
  EXPECT_FALSE(a.save_pdf_edit(false));
  const std::string reason = one_error("Save failed.");
  EXPECT_NE(reason.find("pages"), std::string::npos) << reason;
  EXPECT_TRUE(pdf::read_file(short_file) == before) << "the file is untouched";
  EXPECT_TRUE(is_modified(a));

  // A sound document without a page opens empty, and is never written over its file.
  const std::filesystem::path none = dir / "none.pdf";
  testpdf::write_file(none, badfile::no_pages());
  const pdf::Bytes empty = pdf::read_file(none);
  dialogs.question_answers.push_back(platform::Answer::no);
  open_in_editor(none);
  ASSERT_EQ(page_count_of(a), 0);
  dialogs.shown.clear();
  EXPECT_FALSE(a.save_pdf_edit(false));
  EXPECT_NE(one_error("Save failed.").find("no page"), std::string::npos);
  EXPECT_TRUE(pdf::read_file(none) == empty);

  // A repair that lost a page's font says which page, once, as the file opens.
  std::string lossy(good.begin(), good.end());
  const size_t font = lossy.find("/BaseFont");
  const size_t start = lossy.rfind("\n", lossy.rfind(" 0 obj", font)) + 1;
  lossy.erase(start, lossy.find("endobj", font) + 6 - start);
  const std::filesystem::path lost = dir / "lost.pdf";
  testpdf::write_file(lost, badfile::without_xref(pdf::Bytes(lossy.begin(), lossy.end())));
  dialogs.shown.clear();
  open_in_editor(lost);
  ASSERT_EQ(dialogs.of_kind(Kind::warning).size(), 1u);
  EXPECT_EQ(dialogs.of_kind(Kind::warning)[0].message,
            std::string(kRepaired) +
                "\n\nThe repair could not recover all the content (text, fonts or pictures) of "
                "these pages: 1, 2");
}

// A picture that cannot be decoded shows "Unable to load image." with the reason and adds
// nothing; one whose header reads but whose pixels do not is refused too (it would only ever
// show as a grey box and fail the save). A picture the decoder can reduce (a JPEG announcing
// 20000 × 20000 pixels), a truncated JPEG (decoded as far as it goes) and a path full of
// shell and Tcl characters are added and drawn.
TEST_F(BadInputTest, AddingAPicture) {
  PDFEditorV10& a = start("edit");
  open_in_editor(pdf_file("keep.pdf", "K", 2));
  struct Row {
    const char* name;
    std::string file;
    std::optional<pdf::Bytes> bytes;
    bool added;
    std::string reason;
  };
  const Row rows[] = {
      {"empty file", "empty.png", pdf::Bytes{}, false, "unknown image file format"},
      {"random bytes", "random.png", badfile::random_bytes(4096), false, ""},
      {"huge PNG", "huge.png", badfile::png_header(20000, 20000), false, "too large"},
      {"huge JPEG", "huge.jpg", badfile::jpeg_announcing(20000, 20000), true, ""},
      {"damaged PNG", "damaged.png", badfile::damaged_png(), false, ""},
      {"truncated PNG", "cut.png", badfile::truncated(badfile::png(300, 300)), false,
       "premature end"},
      {"damaged JPEG", "damaged.jpg", badfile::damaged_jpeg(), false, "jpeg"},
      {"truncated JPEG", "cut.jpg", badfile::truncated(badfile::jpeg(300, 300)), true, ""},
      {"deleted", "gone.png", std::nullopt, false, "No such file or directory"},
      {"odd path", badfile::odd_path(".png"), badfile::png(40, 30), true, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::filesystem::path path = badfile::place(dir.path(), r.file, r.bytes);
    const Snapshot before = snapshot();
    dialogs.shown.clear();
    dialogs.open_file_answers.push_back(platform::utf8_of(path));
    a.add_image_object();
    pump();
    if (!r.added) {
      const std::string reason = one_error("Unable to load image.");
      EXPECT_FALSE(reason.empty());
      EXPECT_NE(reason.find(r.reason), std::string::npos) << reason;
      EXPECT_EQ(snapshot(), before);
      continue;
    }
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(a.annotations().size(), before.annotations.size() + 1);
    const quorel::Annotation& added = a.annotations().back();
    EXPECT_EQ(added.type, "image");
    EXPECT_EQ(added.image_path, platform::utf8_of(path));
    const std::vector<CanvasItem> drawn = items(canvas_of(a).ops(), "annot_" + added.id);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].type, "image") << "the picture, not the grey box";
    a.undo();
    pump();
  }
}

}  // namespace
}  // namespace gui_test
