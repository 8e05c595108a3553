// Reading a file whole on Windows: the UTF-8 name widened for CreateFileW, so that any name
// the file system holds opens, then GetFileSizeEx and ReadFile.
#include "platform/jpeg/FileRead.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/core/Exceptions.h"

namespace platform {
namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : FHandle(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
  }
  HANDLE Get() const { return FHandle; }

 private:
  HANDLE FHandle;
};

// The name in UTF-16; empty for a name that is not UTF-8, which then names no file.
std::wstring Widen(const std::string& utf8) {
  if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT32_MAX)) return {};
  const int size = static_cast<int>(utf8.size());
  const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring name(static_cast<std::size_t>(wide), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, name.data(), wide) != wide) return {};
  return name;
}

}  // namespace

std::vector<unsigned char> ReadWholeFile(const std::string& fileName, std::size_t maxSize) {
  const std::wstring name = Widen(fileName);
  // A name with a NUL in it would open a shorter one.
  if (name.empty() || name.find(L'\0') != std::wstring::npos) throw EFOpenError(fileName);
  // Others may go on reading, writing, renaming or deleting the file while it is read, as on
  // POSIX systems.
  FileHandle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) throw EFOpenError(fileName);
  // A device (CON, NUL, COM1) or a pipe under the name is no regular file; a folder does not
  // open without FILE_FLAG_BACKUP_SEMANTICS.
  LARGE_INTEGER size{};
  if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0)
    throw EFOpenError(fileName);
  if (static_cast<std::uintmax_t>(size.QuadPart) > maxSize) throw EFileTooLarge(fileName, SizeText(maxSize));

  // One buffer of the size the file has now. Bytes appended while it is read are left out;
  // if it shrinks, the buffer keeps its capacity rather than being copied into a smaller one.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t used = 0;
  while (used < bytes.size()) {
    // ReadFile counts in DWORDs.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - used, DWORD{1} << 30));
    DWORD got = 0;
    if (!ReadFile(file.Get(), bytes.data() + used, wanted, &got, nullptr)) throw EFOpenError(fileName);
    if (got == 0) break;
    used += got;
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace platform
