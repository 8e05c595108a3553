// The running program's file on Windows, from the module that started the process.
#include "platform/desktop/ProgramFile.h"

#include <windows.h>

#include <vector>

namespace platform {

std::filesystem::path ProgramFile() {
  // The path may be longer than MAX_PATH: the buffer grows until it holds the whole of it.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
