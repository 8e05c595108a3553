// The folder chooser on Windows: the system's own file dialog, asked for folders.
#include "platform/desktop/Dialogs.h"

#include <windows.h>
#include <shobjidl.h>

#include <string>

namespace platform {

namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Utf8(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
  utf8.pop_back();  // the terminating null
  return utf8;
}

// Releases a COM interface as it goes out of scope.
template <class T>
struct TReleased {
  T* Object = nullptr;
  TReleased() = default;
  TReleased(const TReleased&) = delete;
  TReleased& operator=(const TReleased&) = delete;
  ~TReleased() {
    if (Object != nullptr) Object->Release();
  }
};

}  // namespace

bool SelectDirectory(const std::string& caption, const std::string& start, std::string& chosen) {
  // The dialog is a COM object: the thread joins an apartment for it unless it has one (the
  // backend's application joins one as it starts).
  const HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  struct TLeave {
    bool Leave;
    ~TLeave() {
      if (Leave) CoUninitialize();
    }
  } leave{SUCCEEDED(joined)};

  TReleased<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IFileOpenDialog),
                              reinterpret_cast<void**>(&dialog.Object))))
    return false;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog.Object->GetOptions(&options);
  dialog.Object->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog.Object->SetTitle(Wide(caption).c_str());
  // The working folder when no start is given; SetFolder, unlike SetDefaultFolder, opens there
  // even when the user chose another folder last time.
  std::wstring folder = Wide(start);
  if (folder.empty()) {
    folder.resize(GetCurrentDirectoryW(0, nullptr));
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  }
  TReleased<IShellItem> startItem;
  if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, __uuidof(IShellItem),
                                            reinterpret_cast<void**>(&startItem.Object))))
    dialog.Object->SetFolder(startItem.Object);

  // No owner: it opens before the program has a window. A cancel is an error of its own.
  if (FAILED(dialog.Object->Show(nullptr))) return false;
  TReleased<IShellItem> result;
  if (FAILED(dialog.Object->GetResult(&result.Object))) return false;
  PWSTR path = nullptr;
  if (FAILED(result.Object->GetDisplayName(SIGDN_FILESYSPATH, &path))) return false;
  chosen = Utf8(path);
  CoTaskMemFree(path);
  return true;
}

}  // namespace platform
