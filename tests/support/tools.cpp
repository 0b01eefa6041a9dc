/*
 * Runs outside programs and collects their exit status and output. run_process hands back a
 * failing status as an ordinary result, and tool_output builds on it, turning a status that is not
 * accepted into an exception. Outside Windows the child writes to two files in a temporary folder,
 * which are read once it has ended.
 */
#include "support/tools.h"

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/pdf_builder.h"

extern char** environ;
#endif

#include <algorithm>

namespace testsupport {

namespace {

// For error messages only: the words are joined with spaces and not quoted, so an argument
// containing a space looks like two.
std::string command_text(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& a : argv) text += (text.empty() ? "" : " ") + a;
  return text;
}

}  // namespace

#ifdef _WIN32
ProcessResult run_process(const std::vector<std::string>& argv, const std::filesystem::path&) {
  throw std::runtime_error(command_text(argv) +
                           ": outside programs are not run on Windows (check through MuPDF)");
}
#else
namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
  if (argv.empty()) throw std::invalid_argument("run_process: no program");
  // Files are used instead of pipes so that a child with much output cannot block on a full pipe
  // while the parent waits for it to end. The folder is removed on leaving the function, so both
  // files must be read before then.
  const testpdf::TempDir logs;
  const std::string out = (logs / "out").string(), err = (logs / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // The array has to end with a null pointer and points into the strings of argv, which must stay
  // alive until the spawn. The cast is only there because the interface takes char* without const.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    throw std::runtime_error(argv[0] + ": cannot be started (" + std::strerror(rc) +
                             "); scripts/install-deps.sh installs the tests' tools");
  int status = 0;
  // A signal handled by this process can interrupt the wait with EINTR; the child is still running
  // then, so the wait is repeated.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error(argv[0] + ": lost its process");
  ProcessResult result;
  // A child killed by signal 9 gives 137, as in a shell.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = slurp(out);
  result.err = slurp(err);
  // A spawn may succeed although the program could not be executed, and the child then exits with
  // 127. A 127 that comes with standard output is taken as the program's own status and returned.
  if (result.status == 127 && result.out.empty())
    throw std::runtime_error(argv[0] + ": not installed; scripts/install-deps.sh installs it");
  return result;
}
#endif

std::string tool_output(const std::vector<std::string>& argv, std::initializer_list<int> ok) {
  ProcessResult r = run_process(argv);
  if (std::find(ok.begin(), ok.end(), r.status) == ok.end())
    throw std::runtime_error(command_text(argv) + " failed (exit " + std::to_string(r.status) +
                             "): " + r.err);
  // A plain return would copy the string, because r.out is a member and not a local variable.
  return std::move(r.out);
}

}  // namespace testsupport
