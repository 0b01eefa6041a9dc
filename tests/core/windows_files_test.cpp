// Windows only: files with non-Latin names, the save's replacement of an open file, the
// system's random identifiers and the fonts of texts in other alphabets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <set>
#include <system_error>

#include "model/annotations.h"
#include "model/atomic_write.h"
#include "pdf/document.h"
#include "pdf/ops/burn.h"
#include "pdf/ops/copy_pages.h"
#include "pdf/ops/page_words.h"
#include "platform/open_url.h"
#include "platform/random_uuid.h"
#include "platform/utf8_path.h"
#include "support/pdf_builder.h"

namespace {

namespace fs = std::filesystem;
using platform::path_from_utf8;
using testing::HasSubstr;

std::vector<std::string> words_of(const pdf::Bytes& bytes, int page = 0) {
  std::vector<std::string> out;
  for (const auto& w : quorel::get_page_words(
           pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(bytes)), page))
    out.push_back(w.text);
  return out;
}

pdf::Bytes bytes_of(const std::string& s) {
  return {s.begin(), s.end()};
}

// Another program holding the file open, sharing it as `share` says.
struct Holder {
  HANDLE handle;
  Holder(const fs::path& path, DWORD share)
      : handle(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {
  }
  ~Holder() { CloseHandle(handle); }
};

TEST(WindowsFiles, NonLatinNamesOpenSaveAndMerge) {
  testpdf::TempDir dir;
  const std::string names[] = {"été à Noël.pdf", "Жук и ёж.pdf", "文件 ☃.pdf"};
  int n = 0;
  for (const std::string& name : names) {
    quorel::atomic_write(dir.path() / path_from_utf8(name),
                         testpdf::build_pdf({testpdf::text_page({"Page" + std::to_string(++n)})}));
  }
  // The system sees the very names (UTF-16), not their bytes read as another code page.
  std::set<std::wstring> listed;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    listed.insert(entry.path().filename().wstring());
  EXPECT_EQ(listed, (std::set<std::wstring>{L"été à Noël.pdf", L"Жук и ёж.pdf", L"文件 ☃.pdf"}));

  std::vector<quorel::PageSource> sources;
  for (const std::string& name : names) {
    const fs::path path = dir.path() / path_from_utf8(name);
    EXPECT_EQ(pdf::Document::open_file(path).page_count(), 1) << name;
    sources.push_back({path, nullptr, {0}});
  }
  const fs::path merged = dir.path() / path_from_utf8("fusionné Жук.pdf");
  quorel::atomic_write(merged, quorel::copy_pages_to_new_document(sources, 0));
  const pdf::Bytes back = pdf::read_file(merged);
  EXPECT_EQ(pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(back)).page_count(), 3);
  EXPECT_EQ(words_of(back, 2), std::vector<std::string>{"Page3"});
  EXPECT_EQ(platform::utf8_of(merged.filename()), "fusionné Жук.pdf");
}

// The save over `file` fails with the clear error of a file open in another program.
void expect_refused_as_open(const fs::path& file, const pdf::Bytes& bytes) {
  try {
    quorel::atomic_write(file, bytes);
    ADD_FAILURE() << "saved over a file held open";
  } catch (const std::system_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot write " + platform::utf8_of(file)));
    EXPECT_THAT(e.what(), HasSubstr("open in another program"));
  }
}

TEST(WindowsFiles, SaveOverAFileHeldOpenIsAClearErrorAndKeepsIt) {
  testpdf::TempDir dir;
  const fs::path file = dir.path() / path_from_utf8("dossier élève.pdf");
  quorel::atomic_write(file, bytes_of("old"));
  // The editor itself holds no file open: it reads the whole file at once.
  (void)pdf::read_file(file);
  quorel::atomic_write(file, bytes_of("new"));
  EXPECT_EQ(pdf::read_file(file), bytes_of("new"));

  {
    // One that shares for reading only: a clear error, the old file stays, no temporary left.
    Holder locker(file, FILE_SHARE_READ);
    ASSERT_NE(locker.handle, INVALID_HANDLE_VALUE);
    expect_refused_as_open(file, bytes_of("lost"));
  }
  EXPECT_EQ(pdf::read_file(file), bytes_of("new"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

bool under_wine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// A reader that shares the file's deletion (as viewers do) lets Windows replace the file with
// the POSIX rename: the reader goes on with the old contents, the name has the new ones. Wine
// has no such rename and refuses to move anything over an open file: there the save is the
// clear error, and the file stays as it was.
TEST(WindowsFiles, SaveOverAFileOpenInAReaderSharingItsDeletion) {
  testpdf::TempDir dir;
  const fs::path file = dir.path() / path_from_utf8("lu ailleurs é.pdf");
  quorel::atomic_write(file, bytes_of("old"));
  {
    Holder reader(file, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_NE(reader.handle, INVALID_HANDLE_VALUE);
    if (under_wine()) {
      expect_refused_as_open(file, bytes_of("new"));
      EXPECT_EQ(pdf::read_file(file), bytes_of("old"));
    } else {
      quorel::atomic_write(file, bytes_of("new"));
      EXPECT_EQ(pdf::read_file(file), bytes_of("new"));
      char was[4] = {};
      DWORD read = 0;
      ASSERT_TRUE(ReadFile(reader.handle, was, 3, &read, nullptr));
      EXPECT_STREQ(was, "old");
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WindowsFiles, FailuresNameTheFileAndLeaveNothingBehind) {
  testpdf::TempDir dir;
  fs::create_directory(dir.path() / "dossier.pdf");
  struct Case {
    fs::path path;
    const char* reason;
  } cases[] = {{dir.path() / "dossier.pdf", "folder"},
               {dir.path() / path_from_utf8("absent é") / "x.pdf", "cannot write"}};
  for (const Case& c : cases) {
    try {
      quorel::atomic_write(c.path, bytes_of("x"));
      ADD_FAILURE() << platform::utf8_of(c.path) << " was written";
    } catch (const std::system_error& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
      EXPECT_THAT(e.what(), HasSubstr(platform::utf8_of(c.path)));
    }
  }
  EXPECT_THROW(pdf::read_file(dir.path() / "dossier.pdf"), pdf::Error);
  try {
    pdf::read_file(dir.path() / path_from_utf8("manquant ü.pdf"));
    ADD_FAILURE() << "a missing file was read";
  } catch (const pdf::Error& e) {
    EXPECT_THAT(e.what(),
                HasSubstr("cannot open " + platform::utf8_of(dir.path()) + "\\manquant ü.pdf"));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Greek, Cyrillic and CJK need the shipped fallback fonts (Wine has none of Windows's faces);
// the saved text must read back as typed.
TEST(WindowsFiles, TextsInOtherAlphabetsReadBackAsTyped) {
  const pdf::Bytes plain = testpdf::build_pdf({testpdf::text_page({})});
  quorel::AnnotationList records;
  records.push_back(quorel::create_text_annotation(
      0, 50, 50, [](quorel::Annotation& a) { a.text = "Привет Κόσμε 世界 café"; }));
  const pdf::Bytes saved = quorel::burn_document(plain, records);
  // The word layer takes a script written without spaces character by character.
  EXPECT_EQ(words_of(saved), (std::vector<std::string>{"Привет", "Κόσμε", "世", "界", "café"}));
}

TEST(WindowsSystem, UuidsAndWebAddresses) {
  const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string id = platform::random_uuid();
    EXPECT_TRUE(std::regex_match(id, v4)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
  // Only web addresses reach the shell: never a program, a file or a command.
  for (const char* url : {"file:///C:/Windows/System32/calc.exe", "calc.exe", "javascript:alert(1)",
                          "https://a b", "https://x\n& calc"})
    EXPECT_FALSE(platform::open_url(url)) << url;
}

}  // namespace
