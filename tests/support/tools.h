#pragma once
// Outside programs for the tests and benchmarks (qpdf, poppler's tools, mutool, ImageMagick's
// import, the program under test), run the one way: argv as given, no shell, so that no path
// or password needs quoting. A tool that is missing or fails is an error the test reports,
// never a check left out. Linux only: on Windows the tests check through MuPDF instead, and
// these functions throw.

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs argv[0] (searched in PATH unless it holds a '/') with `argv`, in `cwd` when given, its
// standard input empty. Throws std::runtime_error, naming scripts/install-deps.sh, when the
// program is not installed or cannot be started.
ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::filesystem::path& cwd = {});

// The standard output of a tool that must succeed. Throws std::runtime_error with the command,
// its status and its error output when it exits with a status not in `ok`.
std::string tool_output(const std::vector<std::string>& argv, std::initializer_list<int> ok = {0});

}  // namespace testsupport
