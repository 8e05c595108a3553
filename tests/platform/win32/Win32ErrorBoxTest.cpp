// The Windows error box as a user meets it: a message box owned by the active window, which it
// blocks, titled and worded as asked (accents too), with the stop icon and one OK button that
// closes it. A watcher thread reads the box through USER32 and presses OK.
#include <gtest/gtest.h>

#include "platform/win32/Win32Backend.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// What the watcher saw of the box.
struct TSeen {
  HWND Box = nullptr;
  std::wstring Title, Text;
  HWND Owner = nullptr;
  bool OwnerEnabled = true;
  bool StopIcon = false;
  int Buttons = 0;
  bool OkButton = false;
};

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// Waits for a dialog of thread, reads it and presses its OK button.
void Watch(DWORD thread, HWND expectedOwner, TSeen& seen) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seen.Box == nullptr && std::chrono::steady_clock::now() < deadline) {
    EnumThreadWindows(
        thread,
        [](HWND w, LPARAM data) -> BOOL {
          wchar_t cls[32] = {};
          GetClassNameW(w, cls, 32);
          if (std::wstring(cls) != L"#32770" || !IsWindowVisible(w)) return TRUE;
          reinterpret_cast<TSeen*>(data)->Box = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&seen));
    if (seen.Box == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (seen.Box == nullptr) return;
  seen.Title = TextOf(seen.Box);
  seen.Owner = GetWindow(seen.Box, GW_OWNER);
  seen.OwnerEnabled = IsWindowEnabled(expectedOwner) != FALSE;
  const HICON stop = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND));
  for (HWND child = GetWindow(seen.Box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    const std::wstring kind = cls;
    if (kind == L"Button") {
      ++seen.Buttons;
      seen.OkButton |= GetDlgCtrlID(child) == IDOK;
    } else if (kind == L"Static") {
      const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
      if (icon != nullptr) {
        seen.StopIcon |= icon == stop;
      } else if (!TextOf(child).empty()) {
        seen.Text = TextOf(child);
      }
    }
  }
  PostMessageW(seen.Box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST(ErrorBox, IsOwnedByTheActiveWindowAndClosesWithOk) {
  platform::Win32Backend backend;
  int argc = 0;
  const std::shared_ptr<void> application = backend.StartApplication(argc, nullptr);
  const HWND window = CreateWindowExW(0, L"STATIC", L"Zooming", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  SetForegroundWindow(window);
  SetActiveWindow(window);
  ASSERT_EQ(GetActiveWindow(), window);

  TSeen seen;
  std::thread watcher(Watch, GetCurrentThreadId(), window, std::ref(seen));
  // Returns once the box is closed.
  backend.ShowErrorBox("Zooming", "Fichier vide : 3.jpg, déjà vu.", nullptr);
  watcher.join();
  const bool enabledAfter = IsWindowEnabled(window) != FALSE;
  DestroyWindow(window);

  ASSERT_NE(seen.Box, nullptr) << "no box opened";
  EXPECT_EQ(seen.Title, L"Zooming");
  EXPECT_EQ(seen.Text, L"Fichier vide : 3.jpg, d\u00e9j\u00e0 vu.");
  EXPECT_EQ(seen.Owner, window);
  EXPECT_FALSE(seen.OwnerEnabled) << "the box blocks its owner";
  EXPECT_TRUE(enabledAfter);
  EXPECT_TRUE(seen.StopIcon);
  EXPECT_EQ(seen.Buttons, 1);
  EXPECT_TRUE(seen.OkButton);
  EXPECT_FALSE(IsWindow(seen.Box));
}

}  // namespace
