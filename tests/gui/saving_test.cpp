// Saving from the editor: the destination rule, the file read back, repeated saves, the
// compression preference read at save time, pictures that are gone or unreadable, a file
// deleted behind the editor, failures that leave everything as it was (on a full or read-only
// disk too), and the close prompt's Yes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <optional>
#include <regex>

#include "harness.h"
#include "saved_pdf.h"
#include "support/bad_files.h"
#include "view_helpers.h"
#include "write_faults.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;

class SavingTest : public GuiTest {
 protected:
  // The editor with `path` open: one page with the line "Alpha Secret Omega".
  PDFEditorV10& start_with_document(const std::filesystem::path& path) {
    PDFEditorV10& a = start_app();
    testpdf::write_file(path, testpdf::build_pdf({testpdf::text_page({"Alpha Secret Omega"})}));
    dialogs.open_file_answers.push_back(path.string());
    a.open_pdf_edit();
    EXPECT_TRUE(document_of(a));
    dialogs.shown.clear();
    return a;
  }
  PDFEditorV10& start_with_document() { return start_with_document(doc_path()); }
  std::filesystem::path doc_path() const { return dir / "doc.pdf"; }

  // A censure box over `word` of page 0 of the open document.
  quorel::Annotation censure_over(const std::string& word) {
    for (const quorel::Word& w : quorel::get_page_words(*document_of(*app), 0)) {
      if (w.text != word) continue;
      return quorel::create_censure_annotation(0, w.x0 - 1, w.y0 - 1, [&](quorel::Annotation& r) {
        r.width = w.x1 - w.x0 + 2;
        r.height = w.y1 - w.y0 + 2;
      });
    }
    ADD_FAILURE() << "no word " << word;
    return {};
  }
  quorel::Annotation text_at(double x, double y, const std::string& text) {
    return quorel::create_text_annotation(0, x, y, [&](quorel::Annotation& r) { r.text = text; });
  }
  quorel::Annotation picture(const std::filesystem::path& path) {
    return quorel::create_image_annotation(0, 300, 300, path.string(), 80, 60);
  }
  // Puts the records in the list as an edit would (modified document).
  void edit(const quorel::AnnotationList& records) {
    editing_of(*app).set_annotations(records);
    mark_modified(*app, true);
    app->update_view();
  }
  bool loading_shown() const { return loading_panel_of(*app).manager() == "place"; }
  std::vector<std::string> dir_listing() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // A save that must fail and leave everything as it was.
  struct FailingSave {
    const char* name;
    std::function<void()> arrange;  // run once the document is open: makes the next save fail
    bool save_as;
    std::string destination;              // the save dialog's answer
    const char* reason;                   // part of the error dialog's message
    std::filesystem::path document = {};  // opened from there; doc_path() when empty
    // A folder that goes between the written temporary file and its rename.
    std::filesystem::path removed_before_rename = {};
  };
  void expect_failed_save(const FailingSave& c) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path document = c.document.empty() ? doc_path() : c.document;
    std::filesystem::create_directories(document.parent_path());
    start_with_document(document);
    c.arrange();
    Snapshot files = snapshot(dir.path());
    const std::string title = app->root.title();
    if (c.save_as) dialogs.save_file_answers.push_back(c.destination);
    std::optional<BeforeRename> hook;
    if (!c.removed_before_rename.empty()) {
      hook.emplace(c.save_as ? c.destination : document.string(),
                   [&] { std::filesystem::remove_all(c.removed_before_rename); });
      // The old file goes with its folder: what the save must leave is the rest.
      const std::string gone = std::filesystem::relative(c.removed_before_rename, dir.path());
      std::erase_if(files, [&](const auto& f) { return f.first.rfind(gone, 0) == 0; });
    }

    EXPECT_FALSE(app->save_pdf_edit(c.save_as));

    if (hook) {
      EXPECT_TRUE(hook->ran());
    }
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    auto errors = dialogs.of_kind(Kind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Erreur");
    EXPECT_EQ(errors[0].message.rfind("Échec de l'enregistrement.\n", 0), 0u) << errors[0].message;
    EXPECT_NE(errors[0].message.find(c.reason), std::string::npos) << errors[0].message;
    EXPECT_TRUE(dialogs.of_kind(Kind::info).empty());
    EXPECT_FALSE(loading_shown());
    // The old file byte for byte, and no temporary file left behind.
    EXPECT_EQ(differences(files, snapshot(dir.path())), "");
    EXPECT_EQ(file_path_of(*app), document.string());
    EXPECT_TRUE(is_modified(*app));
    EXPECT_EQ(app->root.title(), title);
    EXPECT_FALSE(last_saved_of(*app));
    app.reset();
  }

  testpdf::TempDir dir;
};

TEST_F(SavingTest, SaveWritesOverTheOpenedFileWithoutDialogAndTwiceGivesEveryObjectOnce) {
  PDFEditorV10& a = start_with_document();
  edit({text_at(72, 200, "Ajouté"), censure_over("Secret"),
        quorel::create_shape_annotation(0, "rectangle", 100, 300)});
  ASSERT_EQ(a.root.title(), "Quorel : Texte + Formes - doc.pdf *");

  click_button(sidebar_of(a).btn_save().path());

  EXPECT_TRUE(dialogs.of_kind(Kind::save_file).empty());
  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
  auto info = dialogs.of_kind(Kind::info);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].title, "Succès");
  EXPECT_EQ(info[0].message, "Fichier sauvegardé !");
  EXPECT_FALSE(loading_shown());
  EXPECT_FALSE(is_modified(a));
  EXPECT_EQ(a.root.title(), "Quorel : Texte + Formes - doc.pdf");
  EXPECT_EQ(file_path_of(a), doc_path().string());
  EXPECT_NE(read_prefs().value_or("").find(dir.path().string()), std::string::npos);
  // The objects stay editable overlays.
  EXPECT_EQ(a.annotations().size(), 3u);

  const std::string first = file_bytes(doc_path());
  ASSERT_TRUE(last_saved_of(a));
  EXPECT_EQ(std::string(last_saved_of(a)->begin(), last_saved_of(a)->end()), first);
  std::vector<std::string> words = words_of(doc_path());
  EXPECT_EQ(words, (std::vector<std::string>{"Alpha", "Omega", "Ajouté"}));
  if (auto text = pdftotext(doc_path())) {
    EXPECT_EQ(text->find("Secret"), std::string::npos) << *text;
    EXPECT_NE(text->find("Alpha"), std::string::npos) << *text;
    EXPECT_NE(text->find("Ajouté"), std::string::npos) << *text;
  }
  if (auto ok = qpdf_accepts(doc_path())) {
    EXPECT_TRUE(*ok);
  }

  // A second save starts again from the bytes first opened: the same objects, once each.
  EXPECT_TRUE(a.save_pdf_edit(false));
  EXPECT_EQ(words_of(doc_path()), words);
  EXPECT_EQ(file_bytes(doc_path()).size(), first.size());
  EXPECT_EQ(dialogs.of_kind(Kind::info).size(), 2u);
  EXPECT_EQ(dir_listing(), std::vector<std::string>{"doc.pdf"});
}

// A word censored on the page is also taken from the document's information and bookmarks, and
// the success message says so, in the user's language.
TEST_F(SavingTest, CensoredWordsGoFromTheDocumentLevelTooAndTheMessageSaysWhere) {
  const std::string page = "BT /F1 12 Tf 72 700 Td (Alpha Secret Omega) Tj ET";
  testpdf::write_file(
      doc_path(),
      badfile::from_objects(
          {"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>",
           "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources "
           "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
           "<< /Length " + std::to_string(page.size()) + " >>\nstream\n" + page + "\nendstream",
           "<< /Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>",
           "<< /Title (The Secret plan) /Parent 5 0 R /Dest [3 0 R /Fit] >>"}));
  PDFEditorV10& a = start_app();
  dialogs.open_file_answers.push_back(doc_path().string());
  a.open_pdf_edit();
  ASSERT_TRUE(document_of(a));
  dialogs.shown.clear();
  edit({censure_over("Secret")});
  // Before anything changes there, the save shows the bookmark as it is and as it would be.
  dialogs.question_answers.push_back(platform::Answer::yes);
  click_button(sidebar_of(a).btn_save().path());
  auto questions = dialogs.of_kind(Kind::question);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].title, "Copies hors des pages");
  EXPECT_NE(questions[0].message.find("signets (1)\n    « The Secret plan » → « The        plan »"),
            std::string::npos)
      << questions[0].message;
  auto info = dialogs.of_kind(Kind::info);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].message,
            "Fichier sauvegardé !\nLes mots censurés ont aussi été retirés de : signets (1)");
  const pdf::Bytes saved = pdf::read_file(doc_path());
  const std::string file(saved.begin(), saved.end());
  EXPECT_EQ(file.find("Secret"), std::string::npos);
  // The bookmark sits in a deflated object stream: read once unpacked.
  std::optional<std::string> objects = unpacked_objects(doc_path());
  ASSERT_TRUE(objects);
  EXPECT_EQ(objects->find("Secret"), std::string::npos);
  EXPECT_NE(objects->find("The        plan"), std::string::npos);
}

// No keeps the document-level copies as they were (the page's word still goes); Cancel writes
// nothing.
TEST_F(SavingTest, TheCopiesBeyondThePagesStayOrTheSaveStopsAsTheUserSays) {
  const std::string page = "BT /F1 12 Tf 72 700 Td (Alpha Secret Omega) Tj ET";
  testpdf::write_file(
      doc_path(),
      badfile::from_objects(
          {"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>",
           "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources "
           "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
           "<< /Length " + std::to_string(page.size()) + " >>\nstream\n" + page + "\nendstream",
           "<< /Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>",
           "<< /Title (The Secret plan) /Parent 5 0 R /Dest [3 0 R /Fit] >>"}));
  const pdf::Bytes before = pdf::read_file(doc_path());
  PDFEditorV10& a = start_app();
  dialogs.open_file_answers.push_back(doc_path().string());
  a.open_pdf_edit();
  ASSERT_TRUE(document_of(a));
  edit({censure_over("Secret")});

  dialogs.question_answers.push_back(platform::Answer::cancel);
  EXPECT_FALSE(a.save_pdf_edit(false));
  EXPECT_EQ(pdf::read_file(doc_path()), before);
  EXPECT_TRUE(is_modified(a));

  dialogs.question_answers.push_back(platform::Answer::no);
  EXPECT_TRUE(a.save_pdf_edit(false));
  std::optional<std::string> objects = unpacked_objects(doc_path());
  ASSERT_TRUE(objects);
  EXPECT_NE(objects->find("The Secret plan"), std::string::npos);
  EXPECT_EQ(words_of(doc_path()), (std::vector<std::string>{"Alpha", "Omega"}));
}

TEST_F(SavingTest, DestinationRule) {
  PDFEditorV10& a = start_app();
  // No document: nothing asked, nothing written.
  EXPECT_FALSE(a.save_pdf_edit(false));
  EXPECT_FALSE(a.save_pdf_edit(true));
  EXPECT_TRUE(dialogs.shown.empty());

  app.reset();
  start_with_document();
  const std::string before = file_bytes(doc_path());
  // Save as, cancelled: only the dialog, which opens in the last folder with the PDF filter.
  EXPECT_FALSE(app->save_pdf_edit(true));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  const platform::FileDialogOptions& opts = dialogs.shown[0].file_options;
  EXPECT_EQ(dialogs.shown[0].kind, Kind::save_file);
  EXPECT_EQ(opts.default_extension, ".pdf");
  ASSERT_EQ(opts.filetypes.size(), 1u);
  EXPECT_EQ(opts.filetypes[0].label, "PDF");
  EXPECT_EQ(opts.filetypes[0].patterns, "*.pdf");
  EXPECT_EQ(opts.initial_dir, dir.path().string());
  EXPECT_EQ(opts.initial_file, "doc.pdf") << "the document's own name is proposed";
  EXPECT_FALSE(loading_shown());
  EXPECT_EQ(file_bytes(doc_path()), before);
  EXPECT_EQ(file_path_of(*app), doc_path().string());

  // Save as a new file: written there, which becomes the document's file.
  std::filesystem::path other = dir / "sub" / "copie.pdf";
  std::filesystem::create_directories(other.parent_path());
  dialogs.save_file_answers.push_back(other.string());
  EXPECT_TRUE(app->save_pdf_edit(true));
  EXPECT_EQ(words_of(other), (std::vector<std::string>{"Alpha", "Secret", "Omega"}));
  EXPECT_EQ(file_path_of(*app), other.string());
  EXPECT_EQ(app->root.title(), "Quorel : Texte + Formes - copie.pdf");
  EXPECT_EQ(quorel::load_preferences().values["last_directory"], other.parent_path().string());
  EXPECT_EQ(file_bytes(doc_path()), before);

  // A document without a path asks like Save as.
  file_path_of(*app).reset();
  dialogs.shown.clear();
  EXPECT_FALSE(app->save_pdf_edit(false));
  EXPECT_EQ(dialogs.of_kind(Kind::save_file).size(), 1u);
  EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(SavingTest, CompressionPreferenceIsReadAtEverySave) {
  PDFEditorV10& a = start_with_document();
  write_picture(*interp, dir / "pic.png", 40, 30, "#00FF00");
  edit({picture(dir / "pic.png")});
  const std::regex dict(R"(<<((?:(?!>>\s*stream)[\s\S])*)>>\s*stream)");
  for (bool compress : {true, false, true}) {
    SCOPED_TRACE(compress);
    // Changed behind the running editor, as the settings dialog does.
    write_prefs(std::string(R"({"compress_on_save": )") + (compress ? "true" : "false") + "}");
    ASSERT_TRUE(a.save_pdf_edit(false));
    const std::string file = file_bytes(doc_path());
    int images = 0;
    for (std::sregex_iterator it(file.begin(), file.end(), dict), end; it != end; ++it) {
      const std::string d = (*it)[1];
      const bool deflated = d.find("/FlateDecode") != std::string::npos;
      if (d.find("/Subtype/Image") != std::string::npos) {
        ++images;
        EXPECT_EQ(deflated, compress) << d;
      } else {
        EXPECT_TRUE(deflated) << d;
      }
    }
    EXPECT_EQ(images, 1);
  }
}

TEST_F(SavingTest, MissingPictureIsSkippedAndTheSaveSucceeds) {
  PDFEditorV10& a = start_with_document();
  write_picture(*interp, dir / "gone.png", 20, 20, "#FF0000");
  quorel::Annotation pic = picture(dir / "gone.png");
  pic.color.clear();  // pictures need no colour
  edit({pic, text_at(72, 300, "Reste")});
  std::filesystem::remove(dir / "gone.png");
  EXPECT_TRUE(a.save_pdf_edit(false));
  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
  EXPECT_EQ(dialogs.of_kind(Kind::info).size(), 1u);
  EXPECT_EQ(count_of(words_of(doc_path()), "Reste"), 1);
}

TEST_F(SavingTest, FailedSaveLeavesTheFileThePathTheFlagAndTheTitle) {
  const std::filesystem::path elsewhere = dir / "gone" / "doc.pdf";
  std::vector<FailingSave> cases = {
      {"picture that cannot be read",
       [this] {
         testpdf::write_file(dir / "bad.png", pdf::Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'});
         edit({text_at(72, 300, "Jamais"), picture(dir / "bad.png")});
       },
       false, "", "bad.png"},
      {"folder that does not exist", [this] { edit({text_at(72, 300, "Jamais")}); }, true,
       (dir / "absent" / "x.pdf").string(), "absent"},
      {"destination under a file", [this] { edit({text_at(72, 300, "Jamais")}); }, true,
       (dir / "doc.pdf" / "x.pdf").string(), "Not a directory"},
      {"destination that is a folder",
       [this] {
         std::filesystem::create_directory(dir / "folder.pdf");
         edit({text_at(72, 300, "Jamais")});
       },
       true, (dir / "folder.pdf").string(), "Is a directory"},
      {"read-only file (Save as still can)",
       [this] {
         edit({text_at(72, 300, "Jamais")});
         std::filesystem::permissions(doc_path(), std::filesystem::perms::owner_read);
       },
       false, "", "the file is read-only"},
      {"document's folder deleted before the save",
       [&] {
         edit({text_at(72, 300, "Jamais")});
         std::filesystem::remove_all(elsewhere.parent_path());
       },
       false, "", "No such file or directory", elsewhere},
      {"document's folder deleted once the temporary file is written",
       [this] { edit({text_at(72, 300, "Jamais")}); }, false, "", "No such file or directory",
       elsewhere, elsewhere.parent_path()},
  };
  if (geteuid() != 0) {  // root writes into read-only folders: see the read-only disk
    cases.push_back({"read-only folder",
                     [this] {
                       edit({text_at(72, 300, "Jamais")});
                       std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                                    std::filesystem::perm_options::remove);
                     },
                     false, "", "Permission denied"});
  }
  for (const FailingSave& c : cases) {
    expect_failed_save(c);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(entry.path());
  }
}

// The failures that root's permissions cannot give, on a small disk of its own.
TEST_F(SavingTest, FailedSaveOnAFullOrReadOnlyDiskLeavesEverything) {
  const std::filesystem::path disk_dir = dir / "disk";
  std::optional<SmallDisk> disk;
  // A picture stored raw: some 120 KB to write where 8 KiB are left.
  write_prefs(R"({"compress_on_save": false})");
  write_picture(*interp, dir / "big.png", 200, 200, "#3366FF");
  const std::vector<FailingSave> cases = {
      {"full disk",
       [&] {
         edit({text_at(72, 300, "Jamais"), picture(dir / "big.png")});
         disk->fill("filler", 8192);
       },
       false, "", "No space left on device", disk_dir / "doc.pdf"},
      {"read-only disk",
       [&] {
         edit({text_at(72, 300, "Jamais")});
         ASSERT_TRUE(disk->make_read_only());
       },
       false, "", "Read-only file system", disk_dir / "doc.pdf"},
  };
  for (const FailingSave& c : cases) {
    disk.reset();
    disk.emplace(disk_dir, 64 * 1024);
    if (!disk->mounted()) GTEST_SKIP() << disk->why_not();
    expect_failed_save(c);
  }
}

TEST_F(SavingTest, CtrlSWritesTheOpenedFileAnewWhenItWasDeletedMeanwhile) {
  PDFEditorV10& a = start_with_document();
  edit({text_at(72, 300, "Retour")});
  std::filesystem::remove(doc_path());

  key(canvas_of(a).path(), "s", tk::kControl);

  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
  EXPECT_EQ(dialogs.of_kind(Kind::info).size(), 1u);
  EXPECT_EQ(words_of(doc_path()), (std::vector<std::string>{"Alpha", "Secret", "Omega", "Retour"}));
  EXPECT_EQ(file_path_of(a), doc_path().string());
  EXPECT_FALSE(is_modified(a));
  EXPECT_EQ(a.root.title(), "Quorel : Texte + Formes - doc.pdf");
  EXPECT_EQ(dir_listing(), std::vector<std::string>{"doc.pdf"});
}

// Another program changed the file since the editor read it: Ctrl+S asks first. Cancel writes
// nothing, No saves under another name, Yes writes over; after a save the next one asks nothing.
TEST_F(SavingTest, CtrlSAsksBeforeWritingOverAnotherProgramsChange) {
  using platform::Answer;
  struct Case {
    const char* name;
    std::function<void()> change;
    Answer answer;
  };
  const std::vector<Case> cases = {
      {"rewritten by another program",
       [this] {
         testpdf::write_file(doc_path(), testpdf::build_pdf({testpdf::text_page({"Theirs"})}));
       },
       Answer::cancel},
      {"touched: a new modification time only",
       [this] {
         const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 5, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, doc_path().c_str(), times, 0), 0);
       },
       Answer::no},
      {"the same bytes in a new file put in its place",
       [this] {
         std::filesystem::copy_file(doc_path(), dir / "copy.tmp");
         std::filesystem::rename(dir / "copy.tmp", doc_path());
       },
       Answer::yes},
  };
  const std::filesystem::path elsewhere = dir / "mine.pdf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PDFEditorV10& a = start_with_document();
    edit({text_at(72, 300, "Mine")});
    c.change();
    const std::string theirs = file_bytes(doc_path());
    dialogs.question_answers.push_back(c.answer);
    if (c.answer == Answer::no) dialogs.save_file_answers.push_back(elsewhere.string());

    key(canvas_of(a).path(), "s", tk::kControl);

    const auto questions = dialogs.of_kind(Kind::question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "Fichier modifié");
    EXPECT_NE(questions[0].message.find("modifié par un autre programme"), std::string::npos);
    EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
    if (c.answer == Answer::yes) {
      EXPECT_EQ(count_of(words_of(doc_path()), "Mine"), 1);
    } else {
      EXPECT_EQ(file_bytes(doc_path()), theirs);
    }
    if (c.answer == Answer::cancel) {
      EXPECT_TRUE(dialogs.of_kind(Kind::info).empty());
      EXPECT_TRUE(is_modified(a));
    } else {
      const std::filesystem::path saved = c.answer == Answer::no ? elsewhere : doc_path();
      EXPECT_EQ(file_path_of(a), saved.string());
      EXPECT_EQ(count_of(words_of(saved), "Mine"), 1);
      // The editor's own write is no change by another program.
      dialogs.shown.clear();
      edit({text_at(72, 300, "Mine"), text_at(72, 400, "Again")});
      key(canvas_of(a).path(), "s", tk::kControl);
      EXPECT_TRUE(dialogs.of_kind(Kind::question).empty());
      EXPECT_EQ(count_of(words_of(saved), "Again"), 1);
    }
    app.reset();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(entry.path());
  }
}

TEST_F(SavingTest, CloseYesClosesOnlyAfterASuccessfulSave) {
  PDFEditorV10& a = start_with_document();
  testpdf::write_file(dir / "bad.png", pdf::Bytes{'x'});
  edit({text_at(72, 300, "Fin"), picture(dir / "bad.png")});

  // The save fails: its error is shown and the window stays open with its changes.
  dialogs.question_answers.push_back(platform::Answer::yes);
  request_close(a);
  EXPECT_FALSE(a.closed());
  EXPECT_EQ(dialogs.of_kind(Kind::error).size(), 1u);
  EXPECT_TRUE(is_modified(a));

  // Without a path, a cancelled save dialog keeps it open too.
  file_path_of(a).reset();
  dialogs.question_answers.push_back(platform::Answer::yes);
  request_close(a);
  EXPECT_FALSE(a.closed());
  EXPECT_EQ(dialogs.of_kind(Kind::save_file).size(), 1u);

  // A save that succeeds closes the window.
  quorel::AnnotationList records = a.annotations();
  records.pop_back();
  editing_of(a).set_annotations(records);
  dialogs.question_answers.push_back(platform::Answer::yes);
  dialogs.save_file_answers.push_back(doc_path().string());
  request_close(a);
  EXPECT_TRUE(a.closed());
  EXPECT_EQ(count_of(words_of(doc_path()), "Fin"), 1);
}

}  // namespace
}  // namespace gui_test
