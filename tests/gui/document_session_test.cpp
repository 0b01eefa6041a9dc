// The document session without a window: a save writes the records into the file and makes it
// the session's file, saved as it stands; a save that cannot be written leaves the session as
// it was; a file changed by another program since is told apart from one that is gone.

#include "gui/app/document_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "model/annotations.h"
#include "pdf/ops/page_words.h"
#include "platform/utf8_path.h"
#include "support/pdf_builder.h"

namespace {

bool has_word(const pdf::Document& doc, int page, const std::string& text) {
  const std::vector<quorel::Word> words = quorel::get_page_words(doc, page);
  return std::any_of(words.begin(), words.end(),
                     [&](const quorel::Word& w) { return w.text == text; });
}

class DocumentSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.set_document(pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(
        testpdf::build_pdf({testpdf::text_page({"P1"}), testpdf::text_page({"P2"})}))));
    session.editing.edit([](quorel::AnnotationStore& records, auto&) {
      records.push_back(quorel::create_text_annotation(
          1, 100, 200, [](quorel::Annotation& a) { a.text = "Stamped"; }));
    });
  }
  testpdf::TempDir dir;
  app::DocumentSession session;
};

TEST_F(DocumentSessionTest, SaveWritesTheRecordsAndTakesTheFile) {
  ASSERT_EQ(session.total_pages, 2);
  ASSERT_TRUE(session.editing.modified());
  const std::filesystem::path file = dir / "out.pdf";
  const std::string path = platform::utf8_of(file);
  session.write(path, session.burn(true, false, nullptr));

  EXPECT_EQ(session.current_file_path, path);
  EXPECT_FALSE(session.editing.modified());
  ASSERT_TRUE(session.last_saved_bytes);
  const pdf::Document saved = pdf::Document::open_file(file);
  ASSERT_EQ(saved.page_count(), 2);
  EXPECT_TRUE(has_word(saved, 1, "Stamped")) << "the record is in the file, on its page";
  EXPECT_FALSE(has_word(saved, 0, "Stamped"));
  EXPECT_EQ(*session.last_saved_bytes, *saved.bytes()) << "the bytes kept are the file's";

  // The file as written is the session's: unchanged, then changed by another program.
  EXPECT_FALSE(session.changed_on_disk(path));
  {
    std::ofstream other(file, std::ios::binary | std::ios::app);
    other << "\n% another program's change, a little longer\n";
  }
  std::filesystem::last_write_time(
      file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
  EXPECT_TRUE(session.changed_on_disk(path));
  std::filesystem::remove(file);
  EXPECT_FALSE(session.changed_on_disk(path)) << "a file that is gone loses nothing";
}

TEST_F(DocumentSessionTest, SaveThatCannotWriteChangesNothing) {
  const std::filesystem::path file = dir / "no such folder" / "out.pdf";
  const std::string path = platform::utf8_of(file);
  EXPECT_ANY_THROW(session.write(path, session.burn(true, false, nullptr)));
  EXPECT_FALSE(session.current_file_path);
  EXPECT_FALSE(session.last_saved_bytes);
  EXPECT_FALSE(session.file_stamp);
  EXPECT_TRUE(session.editing.modified());
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
