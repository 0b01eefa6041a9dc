// Replacing a file on Windows: a temporary file beside the destination, flushed to the disk,
// then moved over the destination with MoveFileExW (replace existing, write through). Names are
// UTF-16 at every call.
#include <windows.h>

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_replace.h"
#include "platform/full_path.h"
#include "platform/random_uuid.h"
#include "platform/win/error.h"

namespace platform {

namespace {

[[noreturn]] void fail(unsigned long code) {
  throw std::system_error(static_cast<int>(code), win::windows_category());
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

std::int64_t nanoseconds(const FILETIME& t) {
  const ULONGLONG ticks = (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  return static_cast<std::int64_t>(ticks) * 100;
}

}  // namespace

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) noexcept {
  HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return std::nullopt;
  FileStamp s;
  s.size = (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  s.modified_ns = nanoseconds(info.ftLastWriteTime);
  s.device = info.dwVolumeSerialNumber;
  s.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return s;
}

struct FileReplacement::State {
  std::filesystem::path target;
  std::wstring temp;  // empty until written
  bool existed = false;

  ~State() {
    if (!temp.empty()) DeleteFileW(temp.c_str());
  }
};

FileReplacement::FileReplacement(const std::filesystem::path& destination)
    : state_(std::make_unique<State>()) {
  state_->target = destination;
  const DWORD attributes = GetFileAttributesW(destination.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  state_->existed = true;
  // A folder in the way would otherwise cost a whole written copy before the move refuses it.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) fail(ERROR_DIRECTORY_NOT_SUPPORTED);
  if (attributes & FILE_ATTRIBUTE_READONLY) throw std::system_error(ReplaceRefusal::read_only);
  if (attributes & FILE_ATTRIBUTE_DEVICE) throw std::system_error(ReplaceRefusal::not_regular_file);
}

FileReplacement::~FileReplacement() = default;

const std::filesystem::path& FileReplacement::target() const {
  return state_->target;
}

void FileReplacement::write_temporary(std::span<const unsigned char> bytes) {
  std::filesystem::path folder = state_->target.parent_path();
  if (folder.empty()) folder = L".";
  const std::string tag = random_uuid().substr(0, 8);
  const std::wstring name = L"~" + state_->target.filename().wstring().substr(0, 100) + L"." +
                            std::wstring(tag.begin(), tag.end()) + L".tmp";
  const std::wstring temp = (folder / name).wstring();
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail(GetLastError());
  state_->temp = temp;
  DWORD error = 0;
  if (!write_all(file, bytes.data(), bytes.size())) error = GetLastError();
  // A full disk can show itself only here (delayed allocation, network shares).
  if (!error && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && !error) error = GetLastError();
  if (error) fail(error);
}

namespace {

// mingw-w64 declares FileRenameInfoEx only for a _WIN32_WINNT naming Windows 10 1709; the call
// itself tells where the system has it.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames the temporary file over `target` with POSIX semantics (Windows 10 1709 and later, on
// NTFS): a reader that holds the old file open while sharing its deletion (as viewers and
// indexers do) keeps reading the old contents and the name gets the new file. Then flushed, as
// MOVEFILE_WRITE_THROUGH does (the contents were flushed before: a failing flush of the rename
// alone does not undo the save). False with the error when the system or the volume has no such
// rename (ERROR_INVALID_PARAMETER, ERROR_NOT_SUPPORTED), or it fails.
bool rename_posix(const std::wstring& temp, const std::wstring& target, DWORD& error) {
  HANDLE file = CreateFileW(temp.c_str(), DELETE | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  const DWORD name_bytes = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->FileNameLength = name_bytes;
  std::memcpy(info->FileName, target.data(), name_bytes);
  bool ok =
      SetFileInformationByHandle(file, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size()));
  if (ok)
    FlushFileBuffers(file);
  else
    error = GetLastError();
  CloseHandle(file);
  return ok;
}

}  // namespace

// A reader that keeps the file open without sharing its deletion (an indexer, a virus scanner)
// may let go of it a moment later: the move is tried again for about a second before the save
// gives up. Where the POSIX rename is not to be had (older systems, FAT and network volumes,
// Wine), MoveFileExW replaces the file, which fails while any reader holds it.
void FileReplacement::put_in_place() {
  const std::wstring target = full_path(state_->target).wstring();
  bool posix = true;
  for (int attempt = 0;; ++attempt) {
    DWORD error = 0;
    if (posix && rename_posix(state_->temp, target, error)) {
      state_->temp.clear();
      return;
    }
    if (posix && (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
                  error == ERROR_INVALID_FUNCTION))
      posix = false;
    if (!posix) {
      if (MoveFileExW(state_->temp.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        state_->temp.clear();
        return;
      }
      error = GetLastError();
    }
    const bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                      error == ERROR_ACCESS_DENIED;
    if (!busy || attempt == 10) fail(error);
    Sleep(100);
  }
}

}  // namespace platform
