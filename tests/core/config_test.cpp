/*
 * Exercises loading, reading and storing of the user preferences against real files in a throwaway
 * home folder. A test typically puts raw bytes in place of the preferences file, loads them,
 * stores a change, then looks at both the typed readings and the bytes on disk. Two views of a
 * value are kept apart: `values` holds what the file said, while the typed readers replace what
 * they cannot use by a default. The fixture redirects environment variables that belong to the
 * whole process, so its tests cannot run side by side in threads of one process.
 */
#include "model/config.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "model/recent_files.h"
#include "platform/utf8_path.h"
#include "posix_shim.h"
#include "support/default_preferences.h"

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;
using quorel::load_preferences;
using quorel::save_preferences;

namespace {

// Binary mode keeps line ends as they are on disk, so comparisons are exact to the byte. A missing
// file reads as an empty string, which then fails the caller's comparison instead of throwing.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces the previous content, which lets the table tests reuse one path for case after case.
void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the code
  // under test sees the complete file.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The variable that names the user's folder, and on Windows the one of the preferences' folder.
#ifdef _WIN32
constexpr const char* kHome = "USERPROFILE";
#else
constexpr const char* kHome = "HOME";
#endif

// Every test runs with the home folder (and Windows's LOCALAPPDATA) at a fresh temporary folder.
class Preferences : public ::testing::Test {
 protected:
  // The old values are taken before anything is overwritten, since TearDown puts them back.
  void SetUp() override {
    old_home_ = getenv_utf8(kHome);
    old_local_ = getenv_utf8("LOCALAPPDATA");
    std::string tmpl = platform::utf8_of(fs::temp_directory_path() / "quorel-prefs-XXXXXX");
    // mkdtemp writes the chosen name over the six X's, so it needs the string's own writable
    // buffer, and `tmpl` holds the real path only after this call. On failure ASSERT leaves SetUp
    // here, before the variables are changed.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    home_ = platform::path_from_utf8(tmpl);
    setenv(kHome, tmpl.c_str(), 1);
#ifdef _WIN32
    setenv("LOCALAPPDATA", tmpl.c_str(), 1);
#endif
  }
  void TearDown() override {
    // A variable that was not set has to be unset again: setting it to an empty text would be a
    // different state for whatever runs next.
    if (old_home_)
      setenv(kHome, old_home_->c_str(), 1);
    else
      unsetenv(kHome);
#ifdef _WIN32
    if (old_local_) setenv("LOCALAPPDATA", old_local_->c_str(), 1);
#endif
    // With an error code, a folder that cannot be removed does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
#ifdef _WIN32
  // Directly under the temporary folder, because SetUp points LOCALAPPDATA at it as well.
  fs::path dir() const {
    return home_ / "Quorel";
  }
#else
  fs::path dir() const {
    return home_ / ".config" / "quorel";
  }
#endif
  fs::path file() const {
    return dir() / "preferences.json";
  }

  // Root of everything a test writes; TearDown deletes it with all its content.
  fs::path home_;
  // Empty when the variable was not set before the test.
  std::optional<std::string> old_home_;
  std::optional<std::string> old_local_;
};

// The typed reading of a key, as JSON, so that one table can cover every reader.
ordered_json typed(const quorel::Preferences& p, const std::string& key) {
  if (key == "language") return p.language();
  if (key == "theme") return p.theme();
  if (key == "window_width") return p.window_width();
  if (key == "window_height") return p.window_height();
  if (key == "zoom_level") return p.zoom_level();
  if (key == "max_undo") return p.max_undo();
  if (key == "default_tab") return p.default_tab();
  if (key == "last_directory") {
    // An absent folder becomes JSON null, so a table row can expect it by writing nullptr.
    const auto d = p.last_directory();
    return d ? ordered_json(*d) : ordered_json(nullptr);
  }
  if (key == "compress_on_save") return p.compress_on_save();
  // The failure is recorded explicitly because the null returned below is also a legitimate
  // expected reading, that of `last_directory`.
  ADD_FAILURE() << "no reader for " << key;
  return nullptr;
}

}  // namespace

TEST_F(Preferences, MissingFileGivesDefaultsAndWritesNothing) {
  const auto p = load_preferences();
  EXPECT_EQ(p.values, quorel::DEFAULTS());
  EXPECT_EQ(p.language(), "fr");
  EXPECT_EQ(p.theme(), "dark");
  EXPECT_EQ(p.window_width(), 1300);
  EXPECT_EQ(p.window_height(), 850);
  EXPECT_EQ(p.zoom_level(), 1.0);
  EXPECT_EQ(p.max_undo(), 50);
  EXPECT_EQ(p.default_tab(), "edit");
  EXPECT_EQ(p.last_directory(), std::nullopt);
  EXPECT_TRUE(p.compress_on_save());
  EXPECT_EQ(quorel::config_file(), file());
  // Where the preferences live under .config, this shows that loading does not even create the
  // folder.
  EXPECT_FALSE(fs::exists(home_ / ".config"));
}

TEST_F(Preferences, FirstStoreWritesTheExactDefaultText) {
  // The unknown key is dropped, yet the store still takes place, so what lands in the file is the
  // complete set of defaults.
  save_preferences({{"not_a_preference", 1}});
  EXPECT_EQ(read_file(file()), testsupport::DEFAULT_PREFERENCES_FILE);
}

TEST_F(Preferences, FileWithOnlyWindowWidthIsCompletedAtTheNextStore) {
  write_file(file(), R"({"window_width": 1600})");
  const auto p = load_preferences();
  EXPECT_EQ(p.window_width(), 1600);
  EXPECT_EQ(p.window_height(), 850);
  EXPECT_EQ(p.language(), "fr");

  // The width of 1600 is not passed here: it must survive from the file, while the keys the file
  // lacked are filled in with defaults.
  save_preferences({{"language", "en"}, {"zoom_level", 1.5}});
  std::string expected = testsupport::DEFAULT_PREFERENCES_FILE;
  expected.replace(expected.find("\"fr\""), 4, "\"en\"");
  expected.replace(expected.find("1300"), 4, "1600");
  // The key is part of the searched text so that the match is this entry's number; the 17
  // characters are the quoted key (12), the colon, the space and "1.0".
  expected.replace(expected.find("\"zoom_level\": 1.0"), 17, "\"zoom_level\": 1.5");
  EXPECT_EQ(read_file(file()), expected);
}

TEST_F(Preferences, UnknownKeyIsIgnoredAndGoneAfterTheFirstStore) {
  write_file(file(), R"({"favourite_colour": "green", "theme": "light"})");
  const auto p = load_preferences();
  EXPECT_FALSE(p.values.contains("favourite_colour"));
  EXPECT_EQ(p.theme(), "light");
  // Storing no change at all still rewrites the file from what was loaded, which is how the
  // unknown key disappears while the light theme stays.
  save_preferences(json::object());
  const std::string text = read_file(file());
  EXPECT_EQ(text.find("favourite_colour"), std::string::npos);
  EXPECT_NE(text.find(R"("theme": "light")"), std::string::npos);
}

TEST_F(Preferences, UnusableFilesGiveDefaultsAndAreReplacedByTheNextStore) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Many of these cases contain "language": "en", so a reader that salvaged part of a bad file
  // would return "en" instead of "fr" and fail the comparison. The oversized case is well-formed
  // JSON: its filler alone is 1 MiB, and the text around it takes it over the limit.
  const std::vector<Case> cases = {
      {"a JSON list", R"(["language", "en"])"},
      {"an empty file", ""},
      {"text that is not JSON", "language = en"},
      {"truncated", R"({"language": "en", "zoom_m)"},
      {"JSON null", "null"},
      {"a JSON text", R"("en")"},
      {"trailing garbage", R"({"language": "en"} x)"},
      {"invalid UTF-8", "{\"language\": \"\xC3\x28\"}"},
      {"lone surrogate escape", R"({"language": "\ud800"})"},
      {"larger than 1 MiB", R"({"language": "en", "x": ")" + std::string(1024 * 1024, 'a') + "\"}"},
      // Deep nesting in a value that goes back to the file would overflow the stack on copy.
      {"nested too deep", R"({"language": "en", "zoom_min": )" + std::string(300000, '[') +
                              std::string(300000, ']') + "}"},
  };
  for (const Case& c : cases) {
    // Each round starts from its own bad bytes, because the store at the end of the previous round
    // left a good file.
    write_file(file(), c.bytes);
    EXPECT_EQ(load_preferences().values, quorel::DEFAULTS()) << c.name;
    save_preferences(json::object());
    EXPECT_EQ(read_file(file()), testsupport::DEFAULT_PREFERENCES_FILE) << c.name;
  }
}

TEST_F(Preferences, ValuesOfTheWrongKindOrOutOfRangeTakeTheirDefault) {
  struct Case {
    const char* key;
    ordered_json stored;
    ordered_json read;
  };
  // Limits are included: a zoom of 0.2 or 4.0 is kept, 0.1 or 4.5 gives 1.0. A float with a whole
  // value counts as an integer, so 1600.0 reads as 1600 but 1300.5 as the default 1300. Too large
  // a number is treated differently by key: 5000000000 as a width falls back to 1300, whereas 1e30
  // as `max_undo` is clamped to INT_MAX.
  const std::vector<Case> cases = {
      {"window_width", "wide", 1300},
      {"window_width", 1300.5, 1300},
      {"window_width", 0, 1300},
      {"window_width", -640, 1300},
      {"window_width", 5000000000LL, 1300},
      {"window_width", true, 1300},
      {"window_width", 1600.0, 1600},
      {"window_height", nullptr, 850},
      {"window_height", ordered_json::array({900}), 850},
      {"window_height", 900, 900},
      {"zoom_level", "1.5", 1.0},
      {"zoom_level", 0.1, 1.0},
      {"zoom_level", 4.5, 1.0},
      {"zoom_level", -1, 1.0},
      {"zoom_level", 2, 2.0},
      {"zoom_level", 0.2, 0.2},
      {"zoom_level", 4.0, 4.0},
      {"max_undo", 7.5, 50},
      {"max_undo", "10", 50},
      {"max_undo", 10.0, 10},
      {"max_undo", 0, 0},
      {"max_undo", -3, -3},
      {"max_undo", 1e30, INT_MAX},
      {"max_undo", 18446744073709551615ULL, INT_MAX},
      {"language", 5, "fr"},
      {"language", "de", "de"},
      {"theme", ordered_json::array(), "dark"},
      {"default_tab", ordered_json::object(), "edit"},
      {"default_tab", "merge", "merge"},
      {"last_directory", "", nullptr},
      {"last_directory", 3, nullptr},
      {"last_directory", "/data/scans", "/data/scans"},
      {"compress_on_save", false, false},
      {"compress_on_save", "no", true},
      {"compress_on_save", 0, true},
  };
  for (const Case& c : cases) {
    write_file(file(), ordered_json{{c.key, c.stored}}.dump());
    const auto p = load_preferences();
    EXPECT_EQ(p.values[c.key], c.stored) << c.key << " " << c.stored;  // kept as stored
    // JSON numbers compare by value across integer and floating types, so this checks the amount
    // read and not its type.
    EXPECT_EQ(typed(p, c.key), c.read) << c.key << " " << c.stored;
  }
}

// A store must start from the raw values and not from the typed readings: written back through the
// readers, `max_undo` would turn from 7.5 into 50 and `theme` from 7 into "dark".
TEST_F(Preferences, StoredValuesOfKeysNobodyWritesGoBackUnchanged) {
  write_file(
      file(),
      R"({"zoom_min": "tiny", "zoom_max": [4], "max_undo": 7.5, "theme": 7, "language": "de"})");
  save_preferences({{"window_width", 1400}});
  const ordered_json back = ordered_json::parse(read_file(file()));
  EXPECT_EQ(back["zoom_min"], "tiny");
  EXPECT_EQ(back["zoom_max"], ordered_json::array({4}));
  EXPECT_EQ(back["max_undo"], 7.5);
  EXPECT_EQ(back["theme"], 7);
  EXPECT_EQ(back["language"], "de");
  EXPECT_EQ(back["window_width"], 1400);
}

TEST_F(Preferences, TextIsWrittenUnescapedAndUndecodableTextIsDropped) {
  save_preferences({{"last_directory", "/home/zoé/Документы"}});
  EXPECT_NE(read_file(file()).find(R"("last_directory": "/home/zoé/Документы")"),
            std::string::npos);
  // A file name that is not UTF-8 cannot be written as JSON; the rest of the store still happens.
  save_preferences({{"last_directory", "/home/\xFF\xFE"}, {"language", "en"}});
  // The undecodable folder leaves the earlier one in place, and the language passed in the same
  // call is stored all the same.
  const auto p = load_preferences();
  EXPECT_EQ(p.language(), "en");
  EXPECT_EQ(p.last_directory(), "/home/zoé/Документы");
}

TEST_F(Preferences, StoreReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  save_preferences({{"language", "en"}});
  save_preferences({{"window_height", 700}});
  // Lists the whole folder, so a leftover under whatever name would show up as a second entry.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"preferences.json"});
  const auto p = load_preferences();
  EXPECT_EQ(p.language(), "en");
  EXPECT_EQ(p.window_height(), 700);
}

// Preferences kept elsewhere (a dotfiles folder) through a link: the link stays a link, and the
// file keeps its permission bits.
// Symbolic links and permission bits are POSIX's (on Windows links need privileges).
#ifndef _WIN32
TEST_F(Preferences, StoreThroughASymbolicLinkReplacesItsTarget) {
  const fs::path real = home_ / "dotfiles" / "quorel.json";
  write_file(real, R"({"language": "en"})");
  // Owner-only bits are set before the store, so a replacement file created with ordinary default
  // permissions would be noticed below.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(dir());
  fs::create_symlink(real, file());
  save_preferences({{"window_height", 700}});
  // symlink_status looks at the link itself; the plain status on the next line follows links and
  // therefore describes the target.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file())));
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  const auto p = load_preferences();
  EXPECT_EQ(p.language(), "en");
  EXPECT_EQ(p.window_height(), 700);
  // The one entry is the link: no temporary file stays beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
}
#endif

TEST_F(Preferences, FailingStoreReportsNothing) {
  // A file where the folder should be: creating the folder fails even for root.
  const fs::path top = home_ / *dir().lexically_relative(home_).begin();  // .config, or Quorel
  write_file(top, "not a folder");
  // An exception leaving this call would fail the test, so simply getting past it is part of the
  // check.
  save_preferences({{"language", "en"}});
  EXPECT_EQ(read_file(top), "not a folder");
  EXPECT_EQ(load_preferences().values, quorel::DEFAULTS());

  // A folder where the file should be: the write fails and nothing is left behind.
  fs::remove(top);
  // Creates a folder that bears the name of the preferences file.
  fs::create_directories(file());
  save_preferences({{"language", "en"}});
  EXPECT_TRUE(fs::is_directory(file()));
  // That folder itself is the one entry counted.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
  EXPECT_EQ(load_preferences().values, quorel::DEFAULTS());
}

TEST_F(Preferences, InitialDirIsTheStoredFolderElseHome) {
  EXPECT_EQ(quorel::get_initial_dir(), home_.string());
  save_preferences({{"last_directory", ""}});
  // An empty stored text counts as no folder.
  EXPECT_EQ(quorel::get_initial_dir(), home_.string());
  save_preferences({{"last_directory", "/no/such/folder"}});
  // The stored folder is returned without a check that it exists.
  EXPECT_EQ(quorel::get_initial_dir(), "/no/such/folder");

  // Without the variable, the home folder must still come out as an absolute path; TearDown sets
  // the variable again.
  unsetenv(kHome);
  EXPECT_TRUE(quorel::home_dir().is_absolute());
}

// The recent files: each opening puts its file first, once, whatever name it comes by; the
// list keeps ten, goes to the file after the eleven keys and comes back as stored.
TEST_F(Preferences, RecentFilesKeepTheLastTenMostRecentFirstOnceEach) {
  fs::create_directories(home_ / "docs");
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    const fs::path p = home_ / "docs" / ("d" + std::to_string(i) + ".pdf");
    // The files really exist, which the hard link made further down requires.
    write_file(p, "%PDF");
    names.push_back(platform::utf8_of(p));
    save_preferences({{"recent_files", quorel::recent_files_with(names.back())}});
  }
  // Read backwards from the newest: d11 down to d2, so d0 and d1 have dropped out.
  const std::vector<std::string> last_ten(names.rbegin(), names.rbegin() + 10);
  EXPECT_EQ(load_preferences().recent_files(), last_ten);

  // The same files again, by other names: the same text, a detour through "..", a hard link.
  const fs::path link = home_ / "link.pdf";
  fs::create_hard_link(platform::path_from_utf8(names[5]), link);
  for (const std::string& again :
       {names[3], platform::utf8_of(home_ / "docs" / ".." / "docs" / "d4.pdf"),
        platform::utf8_of(link)}) {
    // Each reopening moves an entry instead of adding one. After d3 the list is d3, d11 to d4, d2;
    // the detour brings d4 to the front under its plain name; the link then takes the place of d5
    // and leads under its own name. The length stays ten, so d2 is never pushed out.
    save_preferences({{"recent_files", quorel::recent_files_with(again)}});
  }
  const std::vector<std::string> got = load_preferences().recent_files();
  const std::vector<std::string> expected = {platform::utf8_of(link),
                                             names[4],
                                             names[3],
                                             names[11],
                                             names[10],
                                             names[9],
                                             names[8],
                                             names[7],
                                             names[6],
                                             names[2]};
  EXPECT_EQ(got, expected);

  // Written last, as a list of texts; the other keys as they were.
  const std::string text = read_file(file());
  EXPECT_GT(text.find("\"recent_files\": ["), text.find("\"compress_on_save\""));
  EXPECT_EQ(ordered_json::parse(text)["recent_files"], ordered_json(expected));
  quorel::forget_recent_file(names[4]);
  EXPECT_EQ(load_preferences().recent_files().size(), 9u);
  // The list began link, d4, d3; with d4 forgotten, d3 moves up to index 1.
  EXPECT_EQ(load_preferences().recent_files()[1], names[3]);
}

// The list is outside input: what is not a usable entry is read around, what is not a list
// gives none, and the next opening stores a clean list. Nobody else rewrites it.
TEST_F(Preferences, ADamagedRecentFilesValueCannotBreakTheList) {
  std::vector<std::string> many;
  for (int i = 0; i < 10000; ++i) many.push_back("/p/" + std::to_string(i) + ".pdf");
  struct Case {
    const char* name;
    ordered_json stored;
    std::vector<std::string> read;
  };
  // In the mixed list the number, null, nested list, empty text and boolean are skipped and the
  // repeated "/a.pdf" counts once, leaving two entries. The NUL case gives its length of 8
  // explicitly, since a plain literal would end at the NUL after "/a".
  const std::vector<Case> cases = {
      {"a text", "/a.pdf", {}},
      {"an object", {{"0", "/a.pdf"}}, {}},
      {"a number", 7, {}},
      {"null", nullptr, {}},
      {"mixed kinds",
       ordered_json::array(
           {1, nullptr, "/a.pdf", ordered_json::array({"/b.pdf"}), "", true, "/a.pdf", "/c.pdf"}),
       {"/a.pdf", "/c.pdf"}},
      {"ten thousand entries", many, std::vector<std::string>(many.begin(), many.begin() + 10)},
      {"a huge text", ordered_json::array({std::string(200000, 'x'), "/a.pdf"}), {"/a.pdf"}},
      {"a NUL inside", ordered_json::array({std::string("/a\0b.pdf", 8), "/b.pdf"}), {"/b.pdf"}},
  };
  const std::string fresh = platform::utf8_of(home_ / "new.pdf");
  for (const Case& c : cases) {
    write_file(file(), ordered_json{{"language", "en"}, {"recent_files", c.stored}}.dump());
    EXPECT_EQ(load_preferences().recent_files(), c.read) << c.name;
    // Storing another key must hand the damaged list back exactly as it was, even though its
    // readable part is shorter.
    save_preferences({{"window_width", 1400}});
    EXPECT_EQ(ordered_json::parse(read_file(file()))["recent_files"], c.stored) << c.name;
    save_preferences({{"recent_files", quorel::recent_files_with(fresh)}});
    std::vector<std::string> after{fresh};
    // The expected list is the new file followed by the readable entries, up to ten in all: of the
    // ten thousand, the first nine remain.
    for (const std::string& p : c.read)
      if (after.size() < 10) after.push_back(p);
    EXPECT_EQ(load_preferences().recent_files(), after) << c.name;
    EXPECT_EQ(load_preferences().language(), "en") << c.name;
  }
}
