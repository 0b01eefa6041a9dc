// Merging the kept pages of the Modify tab's sources into a new file, checked by reading the
// written file back, and merges that fail without touching the destination's old file.

#include <gtest/gtest.h>
#include <mupdf/pdf.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "modify_fixture.h"
#include "pdf/context.h"
#include "pdf/ops/page_words.h"
#include "write_faults.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;
using Strings = std::vector<std::string>;

// The words of each page of a PDF file, one text per page.
Strings page_texts(const std::filesystem::path& path) {
  pdf::Document doc = pdf::Document::open_file(path);
  Strings out;
  for (int i = 0; i < doc.page_count(); ++i) {
    std::string text;
    for (const quorel::Word& w : quorel::get_page_words(doc, i))
      text += (text.empty() ? "" : " ") + w.text;
    out.push_back(text);
  }
  return out;
}

class MergeTest : public ModifyTest {
 protected:
  // Runs the merge with the save dialog answering `destination`.
  void merge_to(const std::optional<std::string>& destination) {
    dialogs.save_file_answers.push_back(destination);
    click_button(tab().btn_merge.path());
    finish_merge();
  }

  // A merge of a.pdf (its second page struck) and b.pdf that must fail and leave everything as
  // it was; `merged.pdf` holds an older merge.
  struct FailingMerge {
    const char* name;
    std::function<void()> arrange;      // makes the merge fail
    std::filesystem::path destination;  // the save dialog's answer
    const char* reason;                 // part of the error dialog's message
    // A folder that goes between the written temporary file and its rename.
    std::filesystem::path removed_before_rename = {};
  };
  void expect_failed_merge(const FailingMerge& c) {
    SCOPED_TRACE(c.name);
    testpdf::write_file(dir / "merged.pdf", named_pages("OLD", 1));
    tab()._clear();
    add({pdf_file("a.pdf", "A", 3), pdf_file("b.pdf", "B", 2)});
    tab()._remove_page(0, 1);
    c.arrange();
    Snapshot files = snapshot(dir.path());
    std::vector<std::pair<std::optional<std::string>, std::set<int>>> sources;
    for (const ModifyTab::Source& s : tab().sources) sources.push_back({s.path, s.pages_to_keep});
    std::optional<BeforeRename> hook;
    if (!c.removed_before_rename.empty()) {
      hook.emplace(c.destination, [&] { std::filesystem::remove_all(c.removed_before_rename); });
      const std::string gone = std::filesystem::relative(c.removed_before_rename, dir.path());
      std::erase_if(files, [&](const auto& f) { return f.first.rfind(gone, 0) == 0; });
    }
    dialogs.shown.clear();

    merge_to(c.destination.string());

    if (hook) {
      EXPECT_TRUE(hook->ran());
    }
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    const auto errors = dialogs.of_kind(Kind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Erreur");
    EXPECT_EQ(errors[0].message.rfind("Échec de la fusion.\n", 0), 0u) << errors[0].message;
    EXPECT_NE(errors[0].message.find(c.reason), std::string::npos) << errors[0].message;
    EXPECT_TRUE(dialogs.of_kind(Kind::info).empty());
    // The old file byte for byte, and no temporary file left behind.
    EXPECT_EQ(differences(files, snapshot(dir.path())), "");
    ASSERT_EQ(tab().sources.size(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
      EXPECT_EQ(tab().sources[i].path, sources[i].first);
      EXPECT_EQ(tab().sources[i].pages_to_keep, sources[i].second);
    }
  }
};

TEST_F(MergeTest, KeptPagesSourceAfterSourceInAscendingOrder) {
  struct Strike {
    int source;
    int page;
  };
  struct Case {
    const char* name;
    std::vector<Strike> strikes;  // in this order
    bool editor_source;           // a fourth source from the editor, read from its bytes
    Strings pages;
  } cases[] = {
      {"A1 A3 B1 B2", {{0, 1}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}, false, {"A1", "A3", "B1", "B2"}},
      {"struck in any order",
       {{0, 2}, {0, 0}, {2, 3}, {2, 0}},
       false,
       {"A2", "B1", "B2", "C2", "C3"}},
      {"an empty source between two",
       {{1, 1}, {1, 0}},
       false,
       {"A1", "A2", "A3", "C1", "C2", "C3", "C4"}},
      {"a page struck and brought back",
       {{0, 1}, {2, 0}, {0, 1}, {1, 1}},
       false,
       {"A1", "A2", "A3", "B1", "C2", "C3", "C4"}},
      {"a source from the editor",
       {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 1}, {3, 0}},
       true,
       {"C1", "C3", "C4", "E2", "E3"}},
  };
  const std::string a = pdf_file("a.pdf", "A", 3);
  const std::string b = pdf_file("b.pdf", "B", 2);
  const std::string c = pdf_file("c.pdf", "C", 4);
  const std::filesystem::path out_dir = dir / "merged";
  std::filesystem::create_directories(out_dir);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    tab()._clear();
    add({a, b, c});
    if (test.editor_source) {
      tab().sources.push_back(
          {std::nullopt, {0, 1, 2}, std::make_shared<const pdf::Bytes>(named_pages("E", 3)), true});
      tab().listbox.append("Document éditeur");
    }
    // Each strike is a press of the card's button: a second press brings the page back.
    for (const Strike& s : test.strikes) tab()._toggle_page(s.source, s.page);
    const auto before = tab().sources;
    const std::string out = (out_dir / (std::string(test.name) + ".pdf")).string();
    dialogs.shown.clear();
    merge_to(out);
    ASSERT_EQ(dialogs.of_kind(Kind::info).size(), 1u)
        << (dialogs.shown.empty() ? "" : dialogs.shown.back().message);
    EXPECT_EQ(dialogs.of_kind(Kind::info)[0].title, "Succès");
    EXPECT_EQ(dialogs.of_kind(Kind::info)[0].message, "Fusion réussie !");
    EXPECT_EQ(page_texts(out), test.pages);
    // The sources and the list stay as they were.
    ASSERT_EQ(tab().sources.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(tab().sources[i].pages_to_keep, before[i].pages_to_keep);
    EXPECT_EQ(quorel::load_preferences().last_directory(), out_dir.string());
  }
  // The save dialog asks for a PDF, in the last folder (that of the files added last).
  const auto saves = dialogs.of_kind(Kind::save_file);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].file_options.default_extension, ".pdf");
  EXPECT_EQ(saves[0].file_options.filetypes.at(0).label, "PDF");
  EXPECT_EQ(saves[0].file_options.filetypes.at(0).patterns, "*.pdf");
  EXPECT_EQ(saves[0].file_options.initial_dir, dir.path().string());
}

// The /Rotate of every page of a PDF, as another reader finds it.
std::vector<int> rotations(const pdf::Document& doc) {
  std::vector<int> out;
  fz_context* c = pdf::ctx();
  for (int i = 0; i < doc.page_count(); ++i)
    out.push_back(pdf_to_int(
        c, pdf_dict_get_inheritable(c, pdf_lookup_page_obj(c, doc.raw(), i), PDF_NAME(Rotate))));
  return out;
}

TEST_F(MergeTest, TurnedPagesShowTurnedAndAreMergedAndHandedOverTurned) {
  // b.pdf's first page is turned in the file already.
  testpdf::Page own = testpdf::text_page({"B1"});
  own.rotate = 90;
  testpdf::write_file(dir / "b.pdf", testpdf::build_pdf({own}));
  add({pdf_file("a.pdf", "A", 3), (dir / "b.pdf").string()});
  settle_grid();
  // Presses a turn button of the card of page `page` of source `source`.
  const auto turn = [&](int source, int page, bool clockwise) {
    for (const auto& card : cards())
      if (card.src_idx == source && card.page_idx == page) {
        EXPECT_EQ((clockwise ? card.turn_right : card.turn_left).text(), clockwise ? "↻" : "↺");
        click_button((clockwise ? card.turn_right : card.turn_left).path());
        settle_grid();
        return;
      }
    ADD_FAILURE() << "no card for page " << page;
  };
  // The size of the picture a card shows.
  const auto thumb = [&](int source, int page) {
    for (const auto& card : cards())
      if (card.src_idx == source && card.page_idx == page)
        return std::make_pair(std::stoi(interp->call({"image", "width", card.image_name})),
                              std::stoi(interp->call({"image", "height", card.image_name})));
    ADD_FAILURE() << "no card for page " << page;
    return std::make_pair(0, 0);
  };
  const auto upright = thumb(0, 0);
  ASSERT_LT(upright.first, upright.second);
  turn(0, 0, true);
  turn(0, 1, false);
  turn(0, 2, true);
  turn(0, 2, true);
  turn(1, 0, true);
  EXPECT_EQ(thumb(0, 0), std::make_pair(upright.second, upright.first));
  EXPECT_EQ(thumb(0, 1), std::make_pair(upright.second, upright.first));
  EXPECT_EQ(thumb(0, 2), upright);
  EXPECT_EQ(tab().sources[0].turns, (std::map<int, int>{{0, 90}, {1, 270}, {2, 180}}));

  // Striking and restoring keep the turn.
  tab()._toggle_page(0, 1);
  EXPECT_EQ(tab().sources[0].turns.at(1), 270);
  tab()._toggle_page(0, 1);
  settle_grid();
  EXPECT_EQ(thumb(0, 1), std::make_pair(upright.second, upright.first));

  merge_to((dir / "merged.pdf").string());
  ASSERT_EQ(dialogs.of_kind(Kind::info).size(), 1u);
  const pdf::Document merged = pdf::Document::open_file(dir / "merged.pdf");
  EXPECT_EQ(page_texts(dir / "merged.pdf"), (Strings{"A1", "A2", "A3", "B1"}));
  EXPECT_EQ(rotations(merged), (std::vector<int>{90, 270, 180, 180}));  // B1: its own 90 + 90
  EXPECT_TRUE(tab().unchanged_since_merge());
  turn(0, 0, false);  // back upright: the list no longer is what was merged
  EXPECT_FALSE(tab().unchanged_since_merge());
  EXPECT_EQ(thumb(0, 0), upright);
  turn(0, 0, true);

  // The editor gets the pages turned.
  to_editor();
  ASSERT_TRUE(document_of(*app));
  EXPECT_EQ(rotations(*document_of(*app)), (std::vector<int>{90, 270, 180, 180}));
  EXPECT_DOUBLE_EQ(document_of(*app)->page_size(0).width, 792);
  EXPECT_DOUBLE_EQ(document_of(*app)->page_size(2).width, 612);
}

// What the merge's panel showed, once drawn.
struct Seen {
  std::string text;
  bool mapped;
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.text << (s.mapped ? " (drawn)" : " (not drawn)");
}

// Holds the merge's thread at each new count of pages copied until the window has drawn it:
// what the window shows is then known at every step, while the merge is in the middle of its
// work. Shared with the thread, which may outlive a failed test's body.
struct StepGate {
  std::mutex m;
  std::condition_variable cv;
  int reported = -1;  // the count the thread waits at
  int shown = -1;     // the last count the window showed
  bool released = false;
  quorel::PageCopyJob::StepHook hook() {
    return [this](int done, int) {
      std::unique_lock<std::mutex> lock(m);
      if (done == shown || released) return;
      reported = done;
      cv.wait_for(lock, std::chrono::seconds(60), [&] { return shown == done || released; });
    };
  }
  void show(int done) {
    std::lock_guard<std::mutex> lock(m);
    shown = done;
    cv.notify_all();
  }
  void release() {
    std::lock_guard<std::mutex> lock(m);
    released = true;
    cv.notify_all();
  }
  int waiting_at() {
    std::lock_guard<std::mutex> lock(m);
    return reported != shown ? reported : -1;
  }
};

class MergeStepsTest : public MergeTest {
 protected:
  void TearDown() override {
    gate->release();
    MergeTest::TearDown();
  }
  // Starts a merge to `destination` with the gate on its steps, then runs the event loop until
  // it ends, recording each count the panel showed drawn; `at_step(done)` runs on the event
  // loop while the thread waits at `done`.
  std::vector<Seen> merge_in_steps(const std::filesystem::path& destination,
                                   const std::function<void(int)>& at_step = {}) {
    tab().merge_step_hook = gate->hook();
    const std::string panel = tab().progress_panel.geometry_path();
    std::vector<Seen> seen;
    dialogs.save_file_answers.push_back(destination.string());
    click_button(tab().btn_merge.path());
    EXPECT_TRUE(run_until(
        *interp,
        [&] {
          if (!tab().merging()) return true;
          const bool mapped = tk::to_int(interp->call({"winfo", "ismapped", panel})) != 0;
          const std::string text = tab().progress_label.text();
          if (mapped && (seen.empty() || seen.back().text != text)) seen.push_back({text, true});
          const int at = gate->waiting_at();
          if (at >= 0 && mapped && text.find(" " + std::to_string(at) + "/") != std::string::npos) {
            if (at_step) at_step(at);
            gate->show(at);
          }
          return false;
        },
        60000));
    return seen;
  }
  std::shared_ptr<StepGate> gate = std::make_shared<StepGate>();
};

// The merge runs on its own thread while the window goes on: the panel shows each count of
// pages copied, drawn while the copy waits in the middle of its work, and goes however the merge
// ends (done, a source gone, a destination that cannot be written). Done in steps, the file
// holds the pages a merge has always written.
TEST_F(MergeStepsTest, AMergeShowsEachStepOfItsProgressAndNeverLeavesThePanelUp) {
  ModifyTab& t = tab();
  const std::string panel = t.progress_panel.geometry_path();
  std::vector<std::string> paths;
  for (const char* n : {"a", "b", "c"}) paths.push_back(pdf_file(std::string(n) + ".pdf", n, 100));
  paths.push_back(pdf_file("d.pdf", "d", 30));
  add(paths);
  t._remove_page(3, 0);
  t._remove_page(1, 99);
  Strings expected_pages;
  for (const char* n : {"a", "b", "c", "d"})
    for (int i = 1; i <= (*n == 'd' ? 30 : 100); ++i)
      if (!(*n == 'd' && i == 1) && !(*n == 'b' && i == 100))
        expected_pages.push_back(n + std::to_string(i));
  const auto counts = [](std::vector<int> done, int total) {
    std::vector<Seen> out;
    for (int d : done)
      out.push_back({"Fusion... " + std::to_string(d) + "/" + std::to_string(total), true});
    return out;
  };
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::filesystem::path destination;
    Kind outcome;
    std::vector<Seen> expected;
  } cases[] = {
      // Steps of 64 pages within each source.
      {"done", [] {}, dir / "merged.pdf", Kind::info,
       counts({0, 64, 100, 164, 199, 263, 299, 328}, 328)},
      {"a source gone", [&] { std::filesystem::remove(paths[1]); }, dir / "merged2.pdf",
       Kind::error, counts({0}, 328)},
      {"no folder to write in",
       [&] {
         t.listbox.select(1);  // b.pdf, gone, leaves the list
         t._remove();
       },
       dir / "missing" / "merged.pdf", Kind::error, counts({0, 64, 100, 164, 200, 229}, 229)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    dialogs.shown.clear();
    EXPECT_EQ(merge_in_steps(c.destination), c.expected);
    EXPECT_EQ(dialogs.of_kind(c.outcome).size(), 1u);
    pump();
    EXPECT_EQ(tk::to_int(interp->call({"winfo", "ismapped", panel})), 0);
    EXPECT_EQ(interp->call({"winfo", "manager", panel}), "");
    if (c.outcome == Kind::info) {
      EXPECT_EQ(page_texts(c.destination), expected_pages);
      EXPECT_TRUE(t.unchanged_since_merge());
    }
  }
}

// Cancelled in the middle of its work, a merge writes nothing: no file where there was none,
// the old file byte for byte where there was one, no temporary file left, no dialog; the list
// is still to be merged, and a merge after it is whole.
TEST_F(MergeStepsTest, ACancelledMergeLeavesNoFileAndTheOldOneUntouched) {
  std::vector<std::string> paths;
  for (const char* n : {"a", "b", "c"}) paths.push_back(pdf_file(std::string(n) + ".pdf", n, 100));
  add(paths);
  const std::filesystem::path out_dir = dir / "out";
  std::filesystem::create_directories(out_dir);
  struct Case {
    const char* name;
    bool old_file;
    int cancel_at;  // the count of pages copied when Cancel is pressed
  } cases[] = {{"over an old file", true, 164}, {"where there was none", false, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path destination = out_dir / (std::string(c.name) + ".pdf");
    if (c.old_file) testpdf::write_file(destination, named_pages("OLD", 2));
    const Snapshot before = snapshot(out_dir);
    dialogs.shown.clear();
    bool cancelled = false;
    merge_in_steps(destination, [&](int done) {
      if (done != c.cancel_at) return;
      EXPECT_TRUE(tab().merging());
      click_button(tab().btn_cancel_merge.path());
      cancelled = true;
    });
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(tab().merging());
    EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
    EXPECT_TRUE(dialogs.of_kind(Kind::info).empty());
    EXPECT_EQ(differences(before, snapshot(out_dir)), "");
    EXPECT_EQ(std::filesystem::exists(destination), c.old_file);
    if (c.old_file) {
      EXPECT_EQ(page_texts(destination), (Strings{"OLD1", "OLD2"}));
    }
    EXPECT_FALSE(tab().unchanged_since_merge());
    pump();
    EXPECT_EQ(interp->call({"winfo", "manager", tab().progress_panel.geometry_path()}), "");
  }
  // Merged to the end this time.
  gate->release();
  merge_to((out_dir / "whole.pdf").string());
  EXPECT_EQ(dialogs.of_kind(Kind::info).size(), 1u);
  EXPECT_EQ(page_texts(out_dir / "whole.pdf").size(), 300u);
  EXPECT_TRUE(tab().unchanged_since_merge());
}

// The copy handed to the editor keeps the event loop while it runs: for a long list the editor's
// loading panel shows its count, drawn at each step, and goes once the document is in place.
TEST_F(MergeTest, TheHandOverOfALongListShowsItsProgress) {
  std::vector<std::string> paths;
  for (const char* n : {"a", "b", "c"}) paths.push_back(pdf_file(std::string(n) + ".pdf", n, 100));
  add(paths);
  tab()._remove_page(1, 0);
  const std::string panel = loading_panel_of(*app).geometry_path();
  std::vector<std::string> seen;
  // Every drawing step ("update idletasks") while the panel is placed is recorded.
  tk::Command probe = interp->create_command([&](const std::vector<std::string>&) {
    const std::string text = loading_label_of(*app).text();
    if (interp->call({"winfo", "manager", panel}) == "place" &&
        text.find('/') != std::string::npos && (seen.empty() || seen.back() != text))
      seen.push_back(text);
    return std::string();
  });
  interp->call({"trace", "add", "execution", "update", "leave", probe.name()});
  to_editor();
  interp->call({"trace", "remove", "execution", "update", "leave", probe.name()});
  ASSERT_TRUE(document_of(*app));
  EXPECT_EQ(document_of(*app)->page_count(), 299);
  EXPECT_EQ(seen, (Strings{"Chargement... 0/299", "Chargement... 64/299", "Chargement... 100/299",
                           "Chargement... 164/299", "Chargement... 199/299",
                           "Chargement... 263/299", "Chargement... 299/299"}));
  settle(*interp, *app);
  EXPECT_EQ(interp->call({"winfo", "manager", panel}), "");
}

TEST_F(MergeTest, MergingOverOneOfTheSourcesReadsItFirst) {
  const std::string a = pdf_file("a.pdf", "A", 3);
  add({a, pdf_file("b.pdf", "B", 1)});
  tab()._remove_page(0, 0);
  merge_to(a);
  EXPECT_EQ(dialogs.of_kind(Kind::info).size(), 1u);
  EXPECT_EQ(page_texts(a), (Strings{"A2", "A3", "B1"}));
  // The grid shows the file as it is now.
  tab()._refresh_display();
  EXPECT_EQ(headers(), (Strings{"a.pdf (2/3)", "b.pdf (1/1)"}));
}

TEST_F(MergeTest, AnUnreadableSourceFailsAfterTheFolderIsStoredAndWritesNothing) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> spoil;
    const char* reason;
  } cases[] = {
      {"deleted", [](const std::string& p) { std::filesystem::remove(p); },
       "No such file or directory"},
      {"damaged", [](const std::string& p) { testpdf::write_file(p, pdf::Bytes(64, 'x')); },
       "b.pdf"},
  };
  const std::string a = pdf_file("a.pdf", "A", 2);
  const std::filesystem::path out_dir = dir / "out";
  std::filesystem::create_directories(out_dir);
  const std::filesystem::path out = out_dir / "merged.pdf";
  testpdf::write_file(out, named_pages("OLD", 1));  // an older file at the destination
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string b = pdf_file("b.pdf", "B", 2);
    tab()._clear();
    add({a, b});
    test.spoil(b);
    quorel::save_preferences({{"last_directory", "/elsewhere"}});
    dialogs.shown.clear();
    merge_to(out.string());
    const auto errors = dialogs.of_kind(Kind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Erreur");
    EXPECT_EQ(errors[0].message.rfind("Échec de la fusion.\n", 0), 0u) << errors[0].message;
    EXPECT_NE(errors[0].message.find(test.reason), std::string::npos) << errors[0].message;
    EXPECT_TRUE(dialogs.of_kind(Kind::info).empty());
    EXPECT_EQ(page_texts(out), Strings{"OLD1"});
    EXPECT_EQ(quorel::load_preferences().last_directory(), out_dir.string());
    EXPECT_EQ(tab().sources.size(), 2u);
    // Nothing else was left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out_dir), {}), 1);
  }
}

TEST_F(MergeTest, AnUnwritableDestinationFailsAndLeavesTheOldFile) {
  std::vector<FailingMerge> cases = {
      {"destination that is a folder",
       [this] { std::filesystem::create_directory(dir / "folder.pdf"); }, dir / "folder.pdf",
       "Is a directory"},
      {"folder that does not exist", [] {}, dir / "absent" / "merged.pdf",
       "No such file or directory"},
      {"destination under a file", [] {}, dir / "a.pdf" / "merged.pdf", "Not a directory"},
      {"folder deleted once the temporary file is written",
       [this] { testpdf::write_file(dir / "out" / "merged.pdf", named_pages("OLD", 1)); },
       dir / "out" / "merged.pdf", "No such file or directory", dir / "out"},
  };
  if (geteuid() != 0) {  // root writes into read-only folders: see the read-only disk
    cases.push_back({"read-only folder",
                     [this] {
                       std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                                    std::filesystem::perm_options::remove);
                     },
                     dir / "merged.pdf", "Permission denied"});
  }
  for (const FailingMerge& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(entry.path());
    std::filesystem::create_directory(dir / "out");
    expect_failed_merge(c);
  }
}

// The failures that root's permissions cannot give, on a small disk of its own.
TEST_F(MergeTest, AFullOrReadOnlyDiskFailsAndLeavesTheOldFile) {
  const std::filesystem::path disk_dir = dir / "disk";
  std::optional<SmallDisk> disk;
  const pdf::Bytes old = named_pages("OLD", 1);
  const std::vector<FailingMerge> cases = {
      {"full disk",
       [&] {
         testpdf::write_file(disk_dir / "merged.pdf", old);
         // A hundred pages to write where 8 KiB are left.
         add({pdf_file("big.pdf", "Page", 100)});
         disk->fill("filler", 8192);
       },
       disk_dir / "merged.pdf", "No space left on device"},
      {"read-only disk",
       [&] {
         testpdf::write_file(disk_dir / "merged.pdf", old);
         ASSERT_TRUE(disk->make_read_only());
       },
       disk_dir / "merged.pdf", "Read-only file system"},
  };
  for (const FailingMerge& c : cases) {
    disk.reset();
    disk.emplace(disk_dir, 64 * 1024);
    if (!disk->mounted()) GTEST_SKIP() << disk->why_not();
    expect_failed_merge(c);
  }
}

TEST_F(MergeTest, NothingToMergeOrACancelledDialogChangesNothing) {
  // No source at all: no dialog.
  click_button(tab().btn_merge.path());
  EXPECT_TRUE(dialogs.of_kind(Kind::save_file).empty());
  EXPECT_TRUE(dialogs.shown.empty());

  // Every page struck: the warning, and no save dialog.
  tab().sources.push_back({(dir / "gone.pdf").string(), {}, nullptr, false});
  tab().listbox.append("gone.pdf");
  click_button(tab().btn_merge.path());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, Kind::warning);
  EXPECT_EQ(dialogs.shown[0].title, "Erreur");
  EXPECT_EQ(dialogs.shown[0].message, "Aucune page à fusionner.");

  // A cancelled save dialog: nothing written, not even the preferences.
  tab().sources.push_back({pdf_file("a.pdf", "A", 2), {0, 1}, nullptr, false});
  tab().listbox.append("a.pdf");
  const auto prefs = read_prefs();
  dialogs.shown.clear();
  merge_to(std::nullopt);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, Kind::save_file);
  EXPECT_EQ(dialogs.shown[0].file_options.initial_dir, home.string());
  EXPECT_EQ(read_prefs(), prefs);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace gui_test
