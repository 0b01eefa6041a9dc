// Merging the kept pages of the Modify tab's sources into a new file, checked by reading the
// written file back.

#include <gtest/gtest.h>

#include "core/words.h"
#include "modify_fixture.h"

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
    for (const Strike& s : test.strikes) tab()._remove_page(s.source, s.page);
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
