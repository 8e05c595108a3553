// Waits for an error box titled TITLE and prints its text, as the system's own dialog holds
// it: the box a test program opens is read from outside it, as a user sees it.
// Usage: read_error_box TITLE [SECONDS]   exit status 0 when found, 1 when none came.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct TSearch {
  const wchar_t* Title;
  HWND Found = nullptr;
};

// A message box is a dialog (class #32770) whose text is its static control 0xFFFF.
BOOL CALLBACK Look(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TSearch*>(data);
  wchar_t className[16] = {};
  wchar_t title[256] = {};
  GetClassNameW(window, className, 16);
  GetWindowTextW(window, title, 256);
  if (std::wstring(className) == L"#32770" && std::wstring(title) == search->Title && IsWindowVisible(window)) {
    search->Found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: read_error_box TITLE [SECONDS]\n");
    return 2;
  }
  const int seconds = argc > 2 ? _wtoi(argv[2]) : 20;
  TSearch search{argv[1]};
  for (int i = 0; i < seconds * 20 && search.Found == nullptr; ++i) {
    EnumWindows(Look, reinterpret_cast<LPARAM>(&search));
    if (search.Found == nullptr) Sleep(50);
  }
  if (search.Found == nullptr) return 1;
  wchar_t text[1024] = {};
  GetDlgItemTextW(search.Found, 0xFFFF, text, 1024);
  char utf8[4096] = {};
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  std::printf("%s\n", utf8);
  return 0;
}
