#pragma once
// Reading a saved PDF back for the saving, shortcut and editing job tests: its words, its bytes,
// and what outside tools (pdftotext, qpdf, pdftoppm) make of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/ops/page_words.h"
#include "support/tools.h"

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

// Runs a program (support/tools.h: no shell; a missing one throws, which fails the test) with
// its standard output written to `output` when given; its exit status.
inline std::optional<int> run_tool(const std::vector<std::string>& args,
                                   const std::filesystem::path& output = {}) {
  const testsupport::ProcessResult r = testsupport::run_process(args);
  if (!output.empty()) std::ofstream(output, std::ios::binary) << r.out;
  return r.status;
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
