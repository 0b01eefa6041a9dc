/*
 * Reads a whole file into memory through one handle, checking on that handle that it is a regular
 * file before sizing the buffer. Failed system calls and folders throw with the file's name in the
 * message.
 */
#include "platform/read_file.h"

#include <windows.h>

#include <stdexcept>

#include "platform/utf8_path.h"
#include "platform/win/error.h"

namespace platform {

// Shared for reading, writing and deleting: the editor reads a file once and keeps its bytes,
// so it never stops another program from saving or removing it.
std::vector<unsigned char> read_file(const std::filesystem::path& path) {
  const std::string shown = utf8_of(path);
  // Backup semantics let a folder be opened too, so that the check below can report it as a
  // folder.
  HANDLE file = CreateFileW(
      path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw win::windows_error(GetLastError(), "cannot open " + shown);
  // Closes the handle on every way out, including the throws below.
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{file};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info))
    throw win::windows_error(GetLastError(), "cannot read " + shown);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    throw win::windows_error(ERROR_DIRECTORY_NOT_SUPPORTED, "cannot read " + shown);
  if (GetFileType(file) != FILE_TYPE_DISK)
    throw std::runtime_error("cannot read " + shown + ": not a regular file");
  const unsigned long long size =
      (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  std::vector<unsigned char> data(static_cast<size_t>(size));
  size_t done = 0;
  while (done < data.size()) {
    const size_t left = data.size() - done;
    // ReadFile counts in 32 bits, so a large file is read in pieces of at most 1 GiB: 2.5 GiB
    // takes at least three.
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!ReadFile(file, data.data() + done, chunk, &n, nullptr))
      throw win::windows_error(GetLastError(), "cannot read " + shown);
    if (n == 0) break;  // the file shrank meanwhile
    done += n;
  }
  // Drops the unread tail if the file shrank; bytes added after the size was taken are not read.
  data.resize(done);
  return data;
}

}  // namespace platform
