#include "pdf/document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <optional>

#include "pdf/ops/page_words.h"
#include "support/pdf_builder.h"

namespace {

using testing::HasSubstr;

std::shared_ptr<const pdf::Bytes> share(pdf::Bytes bytes) {
  return std::make_shared<const pdf::Bytes>(std::move(bytes));
}

// An empty result means the document opened, so callers treat it as the failure. Only pdf::Error
// is caught; another exception type would escape and fail the test.
std::string open_error(pdf::Bytes bytes) {
  try {
    pdf::Document::open_bytes(share(std::move(bytes)));
  } catch (const pdf::Error& e) {
    return e.what();
  }
  return "";
}

// The second half of a file cut away, as in a broken download. MuPDF rebuilds what is left
// from its objects; as in files whose catalog is written last, none survives here.
pdf::Bytes cut_without_catalog(int pages) {
  std::vector<testpdf::Page> specs;
  for (int i = 0; i < pages; ++i)
    specs.push_back(testpdf::text_page({"Page " + std::to_string(i + 1)}));
  pdf::Bytes bytes = testpdf::build_pdf(specs);
  std::string text(bytes.begin(), bytes.end());
  // Cuts just after the last endobj that starts in the first half. The 7 covers its six letters
  // and the character after them, so the remaining objects are whole.
  text.resize(text.rfind("endobj", text.size() / 2) + 7);
  // The replacement is also 8 characters long, so no byte offset moves. It no longer matches the
  // search, which lets the loop move on and end.
  for (size_t at = text.find("/Catalog"); at != std::string::npos; at = text.find("/Catalog", at))
    text.replace(at, 8, "/Catalxg");
  return pdf::Bytes(text.begin(), text.end());
}

TEST(Document, PageCountAndSizesAsDisplayed) {
  testpdf::Page rotated;
  rotated.rotate = 90;
  testpdf::Page small;
  small.width = 200;
  small.height = 300;
  testpdf::Page upside_down;
  upside_down.rotate = 180;
  testpdf::Page cropped_turned;
  cropped_turned.rotate = 270;
  cropped_turned.crop[0] = 100, cropped_turned.crop[1] = 50;
  cropped_turned.crop[2] = 400, cropped_turned.crop[3] = 750;
  auto doc = pdf::Document::open_bytes(
      share(testpdf::build_pdf({{}, rotated, small, upside_down, cropped_turned})));
  ASSERT_EQ(doc.page_count(), 5);
  struct Case {
    double w, h;
  } expected[] = {{612, 792}, {792, 612}, {200, 300}, {612, 792}, {700, 300}};
  std::vector<pdf::PageSize> sizes = doc.page_sizes();
  ASSERT_EQ(sizes.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(doc.page_size(i).width, expected[i].w) << "page " << i;
    EXPECT_DOUBLE_EQ(doc.page_size(i).height, expected[i].h) << "page " << i;
    EXPECT_DOUBLE_EQ(sizes[i].width, expected[i].w);
    EXPECT_DOUBLE_EQ(sizes[i].height, expected[i].h);
  }
  EXPECT_THROW(doc.page_size(5), pdf::Error);
  EXPECT_THROW(doc.page_size(-1), pdf::Error);
  // A part of the document reads the same sizes, whether pages are looked up through MuPDF's
  // page map or by walking the tree; a range outside it is refused.
  for (bool walking : {true, false}) {
    SCOPED_TRACE(walking ? "walking the tree" : "through the page map");
    doc.look_up_pages_by_walking(walking);
    std::vector<pdf::PageSize> part = doc.page_sizes(2, 3);
    ASSERT_EQ(part.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(part[i].width, expected[i + 2].w);
      EXPECT_DOUBLE_EQ(part[i].height, expected[i + 2].h);
      EXPECT_DOUBLE_EQ(doc.page_size(i + 2).width, expected[i + 2].w);
    }
  }
  EXPECT_TRUE(doc.page_sizes(5, 0).empty());
  EXPECT_THROW(doc.page_sizes(3, 3), pdf::Error);
  EXPECT_THROW(doc.page_sizes(-1, 2), pdf::Error);
}

TEST(Document, RefusesDamagedAndProtectedFilesWithTheReason) {
  pdf::Bytes small = testpdf::build_pdf({testpdf::text_page({"Hello"})});
  pdf::Bytes small_cut(small.begin(), small.begin() + 40);
  const std::string junk = "this is not a PDF file at all, just some words";
  struct Case {
    const char* name;
    pdf::Bytes bytes;
    const char* message;  // part of the expected description
  } cases[] = {
      {"empty", {}, "the file is empty"},
      {"random bytes", pdf::Bytes(junk.begin(), junk.end()), "no objects found"},
      {"small truncated", small_cut, ""},
      {"cut in half", cut_without_catalog(60), "damaged"},
      {"password", testpdf::encrypt(small, "user", "owner"), "password"},
  };
  // The small truncated row expects an empty text, which every message contains, so it checks only
  // that the file is refused and that a reason is given.
  for (const Case& c : cases) {
    std::string message = open_error(c.bytes);
    EXPECT_FALSE(message.empty()) << c.name << " was opened";
    EXPECT_THAT(message, HasSubstr(c.message)) << c.name;
  }
}

TEST(Document, OpensSoundFilesThatAreUnusual) {
  // No page at all: a valid document the editor shows empty.
  auto empty = pdf::Document::open_bytes(share(testpdf::build_pdf({})));
  EXPECT_EQ(empty.page_count(), 0);
  EXPECT_TRUE(empty.page_sizes().empty());

  // Only an owner password: readers open it without asking, and so do we; its copy in
  // memory is written decrypted and reads back the same.
  pdf::Bytes plain = testpdf::build_pdf({testpdf::text_page({"Owner only"})});
  auto doc = pdf::Document::open_bytes(share(testpdf::encrypt(plain, "", "owner")));
  ASSERT_EQ(doc.page_count(), 1);
  pdf::Bytes saved = doc.save_to_bytes();
  // An encrypted PDF refers to its /Encrypt dictionary from the trailer, so a search of the raw
  // bytes is enough to tell that the copy is plain.
  EXPECT_EQ(std::string(saved.begin(), saved.end()).find("/Encrypt"), std::string::npos);
  auto copy = pdf::Document::open_bytes(share(saved));
  auto words = quorel::get_page_words(copy, 0);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].text, "Owner");
  EXPECT_EQ(words[1].text, "only");
}

TEST(Document, SaveToBytesKeepsPagesAndTheOriginalBytes) {
  auto bytes =
      share(testpdf::build_pdf({testpdf::text_page({"First"}), testpdf::text_page({"Second"})}));
  auto doc = pdf::Document::open_bytes(bytes);
  // This compares the shared pointers, so the document must hold the very buffer it was given, not
  // an equal copy.
  EXPECT_EQ(doc.bytes(), bytes);
  auto copy = pdf::Document::open_bytes(share(doc.save_to_bytes()));
  ASSERT_EQ(copy.page_count(), 2);
  EXPECT_EQ(quorel::get_page_words(copy, 1).at(0).text, "Second");
}

// The reasons are the POSIX ones (Windows: windows_files_test.cpp).
#ifndef _WIN32
TEST(Document, OpenFileReadsOnceAndReportsTheSystemReason) {
  testpdf::TempDir dir;
  pdf::Bytes bytes = testpdf::build_pdf({testpdf::text_page({"On disk"})});
  testpdf::write_file(dir / "a.pdf", bytes);
  auto doc = pdf::Document::open_file(dir / "a.pdf");
  std::filesystem::remove(dir / "a.pdf");  // the document lives on from memory
  EXPECT_EQ(*doc.bytes(), bytes);
  EXPECT_EQ(quorel::get_page_words(doc, 0).at(0).text, "On");

  struct Case {
    std::filesystem::path path;
    const char* reason;
  } cases[] = {{dir / "missing.pdf", "No such file or directory"},
               {dir.path(), "Is a directory"},
               {"/dev/zero", "not a regular file"},
               {dir / "pipe.pdf", "not a regular file"}};  // would block a plain open
  // The table above holds only the path; the pipe has to exist before the loop. It has no writer,
  // so a blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
  for (const Case& c : cases) {
    try {
      pdf::Document::open_file(c.path);
      // Reached only when open_file did not throw. The failure is recorded without leaving the
      // loop, so the remaining paths are still tried.
      ADD_FAILURE() << c.path << " was opened";
    } catch (const pdf::Error& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
    }
  }
}
#endif

}  // namespace

namespace {

// Every way opening fails has its kind, for a message in the user's language: the file itself,
// what it holds, a password, a limit of the engine, memory.
TEST(OpenFailures, EachFailureHasItsKind) {
  testpdf::TempDir dir;
  const pdf::Bytes good = testpdf::build_pdf({testpdf::text_page({"Hello"})});
  std::string cut(good.begin(), good.end());
  cut.resize(cut.size() / 2);
  struct Row {
    std::string name;
    std::optional<pdf::Bytes> bytes;  // none: the row opens `dir` itself (a folder)
    pdf::OpenFailure kind;
  };
  const std::vector<Row> rows = {
      {"empty", pdf::Bytes{}, pdf::OpenFailure::not_pdf},
      {"text", pdf::Bytes{'h', 'e', 'l', 'l', 'o'}, pdf::OpenFailure::not_pdf},
      {"cut in half", pdf::Bytes(cut.begin(), cut.end()), pdf::OpenFailure::damaged},
      {"password", testpdf::encrypt(good, "user", "owner"), pdf::OpenFailure::protected_pdf},
      {"a folder", std::nullopt, pdf::OpenFailure::unreadable},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    try {
      if (r.bytes) {
        testpdf::write_file(dir.path() / "f.pdf", *r.bytes);
        pdf::Document::open_file(dir.path() / "f.pdf");
      } else {
        pdf::Document::open_file(dir.path());
      }
      ADD_FAILURE() << "opened";
    } catch (const std::exception& e) {
      EXPECT_EQ(pdf::open_failure(e), r.kind) << e.what();
      EXPECT_NE(std::string(e.what()), "");
    }
  }
  // Memory running out while MuPDF opens the file.
  const auto bytes = share(good);
  bool failed = false;
  for (long n = 0; n < 400 && !failed; n += 7) {
    pdf::fail_allocations_after(n);
    try {
      pdf::Document::open_bytes(bytes);
    } catch (const std::exception& e) {
      failed = true;
      EXPECT_EQ(pdf::open_failure(e), pdf::OpenFailure::out_of_memory) << e.what();
    }
    pdf::fail_allocations_after(-1);
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(pdf::open_failure(std::bad_alloc()), pdf::OpenFailure::out_of_memory);
}

}  // namespace
