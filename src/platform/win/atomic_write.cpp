// Windows form of quorel::atomic_write: a temporary file beside the destination, flushed to
// the disk, then moved over the destination with MoveFileExW (replace, write through).
#include "core/atomic_write.h"

#include <windows.h>

#include <string>
#include <system_error>

#include "platform/random_uuid.h"
#include "platform/utf8_path.h"
#include "platform/win/error.h"

namespace quorel {

namespace {

using platform::win::windows_error;

std::wstring temp_name(const std::filesystem::path& target) {
  std::wstring base = target.filename().wstring().substr(0, 100);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = L".";
  const std::string tag = platform::random_uuid().substr(0, 8);
  return (folder / (L"~" + base + L"." + std::wstring(tag.begin(), tag.end()) + L".tmp")).wstring();
}

bool write_all(HANDLE file, const unsigned char* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr)) return false;
    data += written;
    size -= written;
  }
  return true;
}

// A reader that keeps the file open (an indexer, a virus scanner, a viewer) may let go of it
// a moment later: the move is tried again for about a second before the save gives up.
bool move_over(const std::wstring& from, const std::wstring& to, DWORD* error) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    *error = GetLastError();
    const bool busy = *error == ERROR_SHARING_VIOLATION || *error == ERROR_LOCK_VIOLATION ||
                      *error == ERROR_ACCESS_DENIED;
    if (!busy || attempt == 10) return false;
    Sleep(100);
  }
}

}  // namespace

void atomic_write(const std::filesystem::path& destination, std::span<const unsigned char> bytes) {
  const std::wstring target = destination.wstring();
  const std::string shown = platform::utf8_of(destination);

  // A folder in the way would otherwise cost a whole written copy before the move refuses it.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    throw windows_error(ERROR_DIRECTORY_NOT_SUPPORTED, "cannot write " + shown);

  const std::wstring temp = temp_name(destination);
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw windows_error(GetLastError(), "cannot write " + shown);

  DWORD error = 0;
  if (!write_all(file, bytes.data(), bytes.size())) error = GetLastError();
  // A full disk can show itself only here (delayed allocation, network shares).
  if (!error && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && !error) error = GetLastError();
  if (!error && move_over(temp, target, &error)) return;
  DeleteFileW(temp.c_str());
  throw windows_error(error, "cannot write " + shown);
}

}  // namespace quorel
