#include "support/tools.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/utf8_path.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;
#endif

#include <fstream>
#include <iterator>

#include "support/pdf_builder.h"

#include <algorithm>

namespace testsupport {

namespace {

std::string command_text(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& a : argv) text += (text.empty() ? "" : " ") + a;
  return text;
}

}  // namespace

namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

#ifdef _WIN32
namespace {

// One argument as the C runtime's command-line parser reads it back: quoted, with the
// backslashes before a quote doubled.
std::wstring quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t ch : arg) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(ch);
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

// Only programs named by their path (the program under test): the tools the Linux tests use
// are not there, and Windows checks through MuPDF instead. The outputs are read as text: the
// CR LF that ends a Windows program's lines counts as one '\n'.
ProcessResult run_process(const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
  if (argv.empty()) throw std::invalid_argument("run_process: no program");
  const testpdf::TempDir logs;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  auto open_log = [&](const char* name) {
    return CreateFileW((logs / name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE out = open_log("out"), err = open_log("err");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = err;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  const std::wstring exe = platform::path_from_utf8(argv[0]).wstring();
  std::wstring line = quoted(exe);
  for (size_t i = 1; i < argv.size(); ++i)
    line += L" " + quoted(platform::path_from_utf8(argv[i]).wstring());
  const std::wstring dir = cwd.wstring();
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                     dir.empty() ? nullptr : dir.c_str(), &startup, &process);
  ProcessResult result;
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    result.status = static_cast<int>(status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(out);
  CloseHandle(err);
  if (!started)
    throw std::runtime_error(command_text(argv) +
                             ": cannot be started (outside tools are not run on Windows: "
                             "check through MuPDF)");
  auto text = [](std::string s) {
    for (size_t at; (at = s.find("\r\n")) != std::string::npos;) s.erase(at, 1);
    return s;
  };
  result.out = text(slurp(logs / "out"));
  result.err = text(slurp(logs / "err"));
  return result;
}
#else
ProcessResult run_process(const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
  if (argv.empty()) throw std::invalid_argument("run_process: no program");
  const testpdf::TempDir logs;
  const std::string out = (logs / "out").string(), err = (logs / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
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
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error(argv[0] + ": lost its process");
  ProcessResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = slurp(out);
  result.err = slurp(err);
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
  return std::move(r.out);
}

}  // namespace testsupport
