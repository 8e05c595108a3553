// The tests' toolkit on the Windows backend: the backend's own event loop turned until a
// condition holds (a plain SetTimer looks at it), plain SetTimer timers as the reference clock,
// real input sent with SendInput, so that Windows' routing and the capture apply, and renders
// painted by the peers onto a bitmap in memory.
#include "tests/support/Toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/SystemColors.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Control.h"

namespace testing_support::ui {

using namespace platform;

namespace {

Win32Backend& Backend() { return static_cast<Win32Backend&>(platform::Backend()); }

HWND HandleOf(const TControl& c) { return Win32WindowOf(c.Peer()); }

// Runs the backend's loop until done holds, looked at every 10 ms by a plain timer, or until
// timeout; whether done held.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  static const std::function<bool()>* current = nullptr;
  static ULONGLONG deadline = 0;
  const std::function<bool()>* outer = current;
  const ULONGLONG outerDeadline = deadline;
  current = &done;
  deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
  const UINT_PTR look = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, [](HWND, UINT, UINT_PTR, DWORD) {
    if ((*current)() || GetTickCount64() > deadline) PostQuitMessage(0);
  });
  if (!done()) Backend().RunEventLoop();
  KillTimer(nullptr, look);
  current = outer;
  deadline = outerDeadline;
  return done();
}

// Paints control and its shown children onto dc, its top-left at origin, whether its window
// is on screen or not, as Qt renders a hidden widget.
void PaintTree(const TControl& control, HDC dc, POINT origin) {
  auto* peer = dynamic_cast<Win32Control*>(control.Peer());
  if (peer == nullptr) return;
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  peer->PaintOn(dc);
  const auto* holder = dynamic_cast<const TWinControl*>(&control);
  if (holder == nullptr) return;
  for (const TControl* child : holder->Controls()) {
    HWND window = HandleOf(*child);
    if (window == nullptr || (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) == 0) continue;
    PaintTree(*child, dc, {origin.x + child->Left(), origin.y + child->Top()});
  }
}

// Paints counted by window, as the loop dispatches them or UpdateWindow sends them.
std::map<HWND, int>& PaintCounts() {
  static std::map<HWND, int> counts;
  return counts;
}

LRESULT CALLBACK CountDispatched(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && message->message == WM_PAINT) ++PaintCounts()[message->hwnd];
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CountSent(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_PAINT) ++PaintCounts()[message->hwnd];
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The scheme's colours as they were before a test changed them, by system colour index.
std::map<int, COLORREF>& SavedScheme() {
  static std::map<int, COLORREF> saved;
  return saved;
}

// The reference timers, by the plain timer's id.
std::map<UINT_PTR, std::function<void()>>& References() {
  static std::map<UINT_PTR, std::function<void()>> references;
  return references;
}

// Sends one mouse event at a point of the control, with the pointer moved there first.
void Send(const TControl& c, TPoint at, DWORD flags) {
  POINT p{at.X, at.Y};
  ClientToScreen(HandleOf(c), &p);
  // The pointer stays on the screen; put where it already is, it still moves on Wine, so only
  // a new place is a move.
  p.x = std::clamp(p.x, LONG{0}, static_cast<LONG>(GetSystemMetrics(SM_CXSCREEN) - 1));
  p.y = std::clamp(p.y, LONG{0}, static_cast<LONG>(GetSystemMetrics(SM_CYSCREEN) - 1));
  POINT now{};
  if (!GetCursorPos(&now) || now.x != p.x || now.y != p.y) SetCursorPos(p.x, p.y);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if (flags != 0) SendInput(1, &input, sizeof input);
  // The input is delivered by the loop; an empty queue of input says it has been.
  RunUntil([] { return (GetQueueStatus(QS_INPUT) & 0xFFFF0000u) == 0; }, std::chrono::milliseconds(50));
  RunUntil([] { return false; }, std::chrono::milliseconds(20));
}

DWORD DownFlag(TMouseButton b) {
  return b == mbLeft ? MOUSEEVENTF_LEFTDOWN : b == mbRight ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_MIDDLEDOWN;
}
DWORD UpFlag(TMouseButton b) {
  return b == mbLeft ? MOUSEEVENTF_LEFTUP : b == mbRight ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_MIDDLEUP;
}

// The tests run with the scheme's colours that TestHost.h names, as they run with Qt's Fusion
// palette on Qt; the scheme goes back as it was when they end.
class TestScheme : public testing::Environment {
 public:
  void SetUp() override {
    for (const auto& [index, colour] : {std::pair{COLOR_BTNFACE, kFace}, std::pair{COLOR_BTNSHADOW, kShadow},
                                        std::pair{COLOR_BTNHIGHLIGHT, kLight}}) {
      FSaved.emplace_back(index, GetSysColor(index));
      const COLORREF value = colour;  // the same layout: 0x00BBGGRR
      SetSysColors(1, &index, &value);
    }
  }
  void TearDown() override {
    for (const auto& [index, value] : FSaved) SetSysColors(1, &index, &value);
  }

 private:
  std::vector<std::pair<int, COLORREF>> FSaved;
};

[[maybe_unused]] testing::Environment* const GScheme = testing::AddGlobalTestEnvironment(new TestScheme);

}  // namespace

Shot Render(const TControl& control) {
  Shot shot;
  HWND window = HandleOf(control);
  RECT client{};
  if (window == nullptr || !GetClientRect(window, &client)) return shot;
  shot.Width = client.right;
  shot.Height = client.bottom;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shot.Width;
  info.bmiHeader.biHeight = -shot.Height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    DeleteDC(dc);
    return {};
  }
  const HGDIOBJ old = SelectObject(dc, bitmap);
  const auto* words = static_cast<const std::uint32_t*>(bits);
  std::fill(static_cast<std::uint32_t*>(bits), static_cast<std::uint32_t*>(bits) + shot.Width * shot.Height,
            0x00FF00FFu);  // magenta beneath, as the other toolkits' renders have
  PaintTree(control, dc, {0, 0});
  GdiFlush();
  for (int i = 0; i < shot.Width * shot.Height; ++i) {
    const std::uint32_t w = words[i];
    shot.Pixels.push_back((w >> 16 & 0xFF) | (w & 0xFF00) | (w & 0xFF) << 16);
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return shot;
}

Shot RenderAsShown(const TControl& control) {
  if (control.Parent() == nullptr) return Render(control);
  const Shot parent = Render(*control.Parent());
  Shot shot{control.Width(), control.Height(), {}};
  for (int y = 0; y < shot.Height; ++y) {
    for (int x = 0; x < shot.Width; ++x) shot.Pixels.push_back(PixelOf(parent, control.Left() + x, control.Top() + y));
  }
  return shot;
}

TColor PixelOf(const Shot& shot, int x, int y) {
  if (x < 0 || y < 0 || x >= shot.Width || y >= shot.Height) return clInvalidColor;
  return shot.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.Width) + static_cast<std::size_t>(x)];
}

void Settle() {
  // Paints waiting and calls posted, until a round finds neither.
  for (int round = 0; round < 100; ++round) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM) {
          RedrawWindow(w, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
          return TRUE;
        },
        0);
    if ((GetQueueStatus(QS_PAINT | QS_POSTMESSAGE) & 0xFFFF0000u) == 0) return;
    RunUntil([] { return (GetQueueStatus(QS_PAINT | QS_POSTMESSAGE) & 0xFFFF0000u) == 0; },
             std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << "repaints were still asked for after 100 rounds of events";
}

void ProcessEvents(std::chrono::milliseconds upTo) {
  RunUntil([] { return (GetQueueStatus(QS_ALLINPUT) & 0xFFFF0000u) == 0; }, std::max(upTo, std::chrono::milliseconds(1)));
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  return RunUntil(condition, timeout);
}

void After(std::chrono::milliseconds delay, std::function<void()> call) {
  const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(delay.count()), [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    const auto found = References().find(id);
    if (found == References().end()) return;
    const std::function<void()> call = std::move(found->second);
    References().erase(found);
    call();
  });
  References()[id] = std::move(call);
}

struct PaintCounter::TState {
  HWND Window;
  int From;
  HHOOK Dispatched;
  HHOOK Sent;
};

PaintCounter::PaintCounter(const TControl& control)
    : FState(std::make_unique<TState>(TState{HandleOf(control), PaintCounts()[HandleOf(control)],
                                             SetWindowsHookExW(WH_GETMESSAGE, CountDispatched, nullptr, GetCurrentThreadId()),
                                             SetWindowsHookExW(WH_CALLWNDPROC, CountSent, nullptr, GetCurrentThreadId())})) {}

PaintCounter::~PaintCounter() {
  UnhookWindowsHookEx(FState->Dispatched);
  UnhookWindowsHookEx(FState->Sent);
}

int PaintCounter::Paints() const { return PaintCounts()[FState->Window] - FState->From; }

void Press(const TControl& c, TPoint at, TMouseButton b) { Send(c, at, DownFlag(b)); }

void Release(const TControl& c, TPoint at, TMouseButton b) { Send(c, at, UpFlag(b)); }

void Move(const TControl& c, TPoint at, TShiftState) { Send(c, at, MOUSEEVENTF_MOVE); }

void DragTo(const TControl& c, TPoint at) { Send(c, at, MOUSEEVENTF_MOVE); }

void DoubleClick(const TControl& c, TPoint at) {
  for (int i = 0; i < 2; ++i) {
    Send(c, at, MOUSEEVENTF_LEFTDOWN);
    Send(c, at, MOUSEEVENTF_LEFTUP);
  }
}

bool ShowWindow(TForm& form) {
  form.Show();
  HWND window = HandleOf(form);
  SetForegroundWindow(window);
  return RunUntil([window] { return IsWindowVisible(window) && GetForegroundWindow() == window; },
                  std::chrono::seconds(5));
}

void HideWindow(TControl& top) {
  ::ShowWindow(HandleOf(top), SW_HIDE);
  ProcessEvents();
}

void ActivateAnotherWindow() {
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 500, 500, 50, 50, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(other);
  RunUntil([other] { return GetForegroundWindow() == other; }, std::chrono::seconds(2));
  DestroyWindow(other);
}

void SetSchemeColor(TColor systemColour, TColor colour) {
  const int index = static_cast<int>(systemColour & 0xFF);
  if (SavedScheme().count(index) == 0) SavedScheme()[index] = GetSysColor(index);
  const COLORREF value = ColorToRGB(colour);  // the same layout: 0x00BBGGRR
  SetSysColors(1, &index, &value);
}

SchemeRestorer::~SchemeRestorer() {
  for (const auto& [index, value] : SavedScheme()) SetSysColors(1, &index, &value);
  SavedScheme().clear();
}

}  // namespace testing_support::ui

namespace testing_support {

// A top-level window: the generic control's window taken out of its parking place.
TestHost::TestHost(int width, int height) : TWinControl(nullptr) {
  HWND window = ui::HandleOf(*this);
  SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_CLIPCHILDREN);
  ::SetParent(window, nullptr);
  SetBounds(0, 0, width, height);
  ::ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  ui::RunUntil([window] { return IsWindowVisible(window) && GetForegroundWindow() == window; }, std::chrono::seconds(5));
}

TestHost::~TestHost() = default;

void TestHost::UpdateWidget() {
  if (HWND window = ui::HandleOf(*this)) {
    SetWindowPos(window, nullptr, 100, 100, Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TestHost::PaintControl(platform::TPaintPeer& peer) { peer.FillRect(ClientRect(), platform::clWhite); }

}  // namespace testing_support
