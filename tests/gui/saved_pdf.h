#pragma once
// Reading a saved PDF back for the saving, shortcut and editing job tests: its words, its bytes,
// and what outside tools (pdftotext, qpdf, pdftoppm) make of it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/words.h"
#include "pdf/document.h"

extern char** environ;

namespace gui_test {

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The words of page `page` of the file, in reading order.
inline std::vector<std::string> words_of(const std::filesystem::path& path, int page = 0) {
  pdf::Document doc = pdf::Document::open_file(path);
  std::vector<std::string> out;
  for (const quorel::Word& w : quorel::get_page_words(doc, page)) out.push_back(w.text);
  return out;
}

inline int count_of(const std::vector<std::string>& words, const std::string& word) {
  int n = 0;
  for (const std::string& w : words) n += w == word;
  return n;
}

// Runs a program (looked up in PATH, no shell) with its output sent to `output`; its exit
// status, or none when it is not installed or did not run.
inline std::optional<int> run_tool(std::vector<std::string> args,
                                   const std::filesystem::path& output = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return std::nullopt;
  if (WEXITSTATUS(status) == 127) return std::nullopt;  // not installed
  return WEXITSTATUS(status);
}

// The text pdftotext extracts from the file; none, and a failed test, when the tool is missing.
inline std::optional<std::string> pdftotext(const std::filesystem::path& pdf) {
  std::filesystem::path out = pdf.string() + ".txt";
  std::optional<int> rc = run_tool({"pdftotext", pdf.string(), out.string()});
  if (!rc) {
    ADD_FAILURE() << "pdftotext missing (scripts/install-deps.sh installs it)";
    return std::nullopt;
  }
  std::string text = file_bytes(out);
  std::filesystem::remove(out);
  return text;
}

// Whether `qpdf --check` accepts the file (exit 0, or 3 for warnings only); none, and a failed
// test, when the tool is missing.
inline std::optional<bool> qpdf_accepts(const std::filesystem::path& pdf) {
  std::optional<int> rc = run_tool({"qpdf", "--check", pdf.string()});
  if (!rc) {
    ADD_FAILURE() << "qpdf missing (scripts/install-deps.sh installs it)";
    return std::nullopt;
  }
  return *rc == 0 || *rc == 3;
}

// The file's objects as plain text: object streams unpacked and streams decoded by
// `qpdf --qdf` (the writer packs small objects into deflated object streams); none, and a failed
// test, when the tool is missing or fails.
inline std::optional<std::string> unpacked_objects(const std::filesystem::path& pdf) {
  std::filesystem::path out = pdf.string() + ".qdf";
  std::optional<int> rc = run_tool({"qpdf", "--qdf", "--object-streams=disable",
                                    "--stream-data=uncompress", pdf.string(), out.string()});
  if (!rc) {
    ADD_FAILURE() << "qpdf missing (scripts/install-deps.sh installs it)";
    return std::nullopt;
  }
  std::string text = file_bytes(out);
  std::filesystem::remove(out);
  if (*rc != 0 && *rc != 3) {
    ADD_FAILURE() << "qpdf --qdf failed on " << pdf << " (exit " << *rc << ")";
    return std::nullopt;
  }
  return text;
}

// What `qpdf --show-encryption` says of the file opened with `password`; none when the tool is
// missing or fails.
inline std::optional<std::string> qpdf_encryption(const std::filesystem::path& pdf,
                                                  const std::string& password) {
  std::filesystem::path out = pdf.string() + ".encryption";
  std::optional<int> rc =
      run_tool({"qpdf", "--show-encryption", "--password=" + password, pdf.string()}, out);
  std::string text = file_bytes(out);
  std::filesystem::remove(out);
  if (!rc || *rc != 0) return std::nullopt;
  return text;
}

}  // namespace gui_test
