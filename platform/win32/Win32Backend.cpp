// The Windows backend's event loop and what runs in it. The loop waits in
// MsgWaitForMultipleObjectsEx for the message queue, the armed timers' high-resolution waitable
// timers and the wakes' event, and takes one message at a time, so that a timer that falls due
// waits for no more than the message under way. A message-only window of the backend's own
// carries what must also run in the modal loops that Windows turns instead of ours (a message
// box, a window being moved): the calls made later, the wakes' rings, and a standby SetTimer
// beside each armed timer, which ticks it there to the millisecond.
#include "platform/win32/Win32Backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Guard.h"
#include "platform/win32/Win32Control.h"
#include "platform/win32/Win32Paint.h"
#include "platform/win32/Win32Peers.h"

#include <commctrl.h>
#include <ole2.h>

// Not in mingw-w64's headers (Windows 10 1803 and later): a waitable timer that keeps to the
// performance counter's time rather than to the system's 15.6 ms tick.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform {
namespace {

// Posted to the message-only window: run the calls made later; run the wakes that rang.
constexpr UINT WM_RUN_LATER = WM_APP + 1;
constexpr UINT WM_RUN_WAKES = WM_APP + 2;

class Win32TimerPeer;

// What the event loop keeps, on the program's one UI thread.
struct TLoop {
  HWND Window = nullptr;  // the message-only window, made on first use
  std::vector<Win32TimerPeer*> Timers;  // every timer peer that lives, oldest first
  unsigned Pass = 0;                    // counts the rounds of due timers
  std::deque<std::pair<std::function<void()>, std::weak_ptr<const void>>> Later;
  bool LaterPosted = false;  // a WM_RUN_LATER waits in the queue

  HWND MessageWindow();
  void RunDueTimers(TClock::time_point now);
  void RunLater();
  bool Holds(const Win32TimerPeer* timer) const {
    return std::find(Timers.begin(), Timers.end(), timer) != Timers.end();
  }
};

// Never destroyed: windows and timers may still go at the program's exit.
TLoop& Loop() {
  static TLoop* loop = new TLoop;
  return *loop;
}

class Win32TimerPeer : public TTimerPeer {
 public:
  explicit Win32TimerPeer(std::function<void()> tick) : FTick(std::move(tick)) {
    static UINT_PTR lastId = 0;
    FId = ++lastId;
    FTimer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    // Windows before 10 1803 refuses the flag: a plain timer keeps to the system's tick.
    if (FTimer == nullptr) FTimer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    if (FTimer == nullptr) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateWaitableTimerExW");
    Loop().Timers.push_back(this);
  }
  ~Win32TimerPeer() override {
    KillStandby();
    CloseHandle(FTimer);
    auto& timers = Loop().Timers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
  }
  Win32TimerPeer(const Win32TimerPeer&) = delete;
  Win32TimerPeer& operator=(const Win32TimerPeer&) = delete;

  void Arm(TClock::time_point due) override {
    FDue = due;
    FArmed = true;
    SetAlarm();
    SetStandby();
  }

  void Disarm() override {
    FArmed = false;
    CancelWaitableTimer(FTimer);
    KillStandby();
  }

  bool Armed() const { return FArmed; }
  TClock::time_point Due() const { return FDue; }
  HANDLE Handle() const { return FTimer; }
  UINT_PTR Id() const { return FId; }

  // Sets the waitable timer for the time left to the due time. It counts from now, in 100 ns
  // units rounded up so that it never goes off early; the loop compares the clock anyway.
  void SetAlarm() {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(FDue - TClock::now()).count();
    LARGE_INTEGER relative;
    relative.QuadPart = -std::max<long long>(1, (left + 99) / 100);  // negative: from now
    SetWaitableTimer(FTimer, &relative, 0, nullptr, nullptr, FALSE);
  }

  // The standby timer went off, in a modal loop or in ours: once armed and not yet due (a
  // window timer may be rounded down to the system's tick), it stands by again.
  void StandbyWentOff(TClock::time_point now) {
    KillStandby();
    if (FArmed && FDue > now) SetStandby();
  }

  // Ticks the timer, disarmed first; the tick may free this peer and any other.
  void Fire() {
    Disarm();
    const std::function<void()> tick = FTick;
    tick();
  }

  unsigned Pass = 0;  // the round of due timers that ticked it last

 private:
  void SetStandby() {
    const HWND window = Loop().MessageWindow();
    if (window == nullptr) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(FDue - TClock::now()).count();
    const auto ms = static_cast<UINT>(std::clamp<long long>(left, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
    FStandby = SetTimer(window, FId, ms, nullptr) != 0;
  }
  void KillStandby() {
    if (FStandby && Loop().Window != nullptr) KillTimer(Loop().Window, FId);
    FStandby = false;
  }

  std::function<void()> FTick;
  UINT_PTR FId = 0;
  HANDLE FTimer = nullptr;
  TClock::time_point FDue;
  bool FArmed = false;
  bool FStandby = false;
};

void TLoop::RunDueTimers(TClock::time_point now) {
  // Every timer due by now ticks once, earliest due time first, as each tick may arm, disarm
  // or free the others; a timer that a tick arms for now waits for the next round.
  const unsigned pass = ++Pass;
  for (;;) {
    Win32TimerPeer* next = nullptr;
    for (Win32TimerPeer* t : Timers) {
      if (t->Armed() && t->Due() <= now && t->Pass != pass && (next == nullptr || t->Due() < next->Due())) next = t;
    }
    if (next == nullptr) return;
    next->Pass = pass;
    next->Fire();
  }
}

void TLoop::RunLater() {
  LaterPosted = false;
  // Calls made by these run in the next round, after the messages that came meanwhile.
  std::deque<std::pair<std::function<void()>, std::weak_ptr<const void>>> calls;
  calls.swap(Later);
  for (auto& [call, alive] : calls) {
    if (!alive.expired()) Guarded(call);
  }
}

// What a wake and the application that runs share. Ring reads it from any thread, under the
// lock; the application ends it, under the lock, before it closes the event.
struct TWakeLine {
  SRWLOCK Lock = SRWLOCK_INIT;
  HWND Window = nullptr;    // where rings are posted
  HANDLE Event = nullptr;   // set when a post fails (a full queue); the loop waits on it
  bool Ended = false;
};

struct TWakeState {
  std::function<void()> Woken;
  std::function<void()> Gone;
  std::atomic<bool> Rung{false};   // rung since woken was last called
  std::atomic<bool> Freed{false};  // the peer is gone: nothing is called any more
};

class Win32WakePeer : public TWakePeer {
 public:
  Win32WakePeer(std::shared_ptr<TWakeState> state, std::shared_ptr<TWakeLine> line)
      : FState(std::move(state)), FLine(std::move(line)) {}
  ~Win32WakePeer() override { FState->Freed = true; }
  Win32WakePeer(const Win32WakePeer&) = delete;
  Win32WakePeer& operator=(const Win32WakePeer&) = delete;

  void Ring() noexcept override {
    // One post for any number of rings until woken runs.
    if (FState->Rung.exchange(true)) return;
    AcquireSRWLockShared(&FLine->Lock);
    if (!FLine->Ended && !PostMessageW(FLine->Window, WM_RUN_WAKES, 0, 0)) SetEvent(FLine->Event);
    ReleaseSRWLockShared(&FLine->Lock);
  }

 private:
  std::shared_ptr<TWakeState> FState;
  std::shared_ptr<TWakeLine> FLine;
};

// The application that StartApplication started: COM's apartment for the UI thread (OLE's,
// which accessibility and the shell's dialogs need), the common controls, and the wakes.
class Win32Application {
 public:
  Win32Application();
  ~Win32Application();
  Win32Application(const Win32Application&) = delete;
  Win32Application& operator=(const Win32Application&) = delete;

  std::shared_ptr<TWakeLine> Line = std::make_shared<TWakeLine>();
  std::vector<std::shared_ptr<TWakeState>> Wakes;

  void RunWakes();

 private:
  bool FOle = false;
};

Win32Application* GApplication = nullptr;  // the one that runs

Win32Application::Win32Application() {
  FOle = SUCCEEDED(OleInitialize(nullptr));
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  Line->Window = Loop().MessageWindow();
  Line->Event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (Line->Window == nullptr || Line->Event == nullptr) {
    const DWORD error = GetLastError();
    if (Line->Event != nullptr) CloseHandle(Line->Event);
    if (FOle) OleUninitialize();
    throw std::system_error(static_cast<int>(error), std::system_category(), "the event loop's window");
  }
  GApplication = this;
}

Win32Application::~Win32Application() {
  GApplication = nullptr;
  AcquireSRWLockExclusive(&Line->Lock);
  Line->Ended = true;
  ReleaseSRWLockExclusive(&Line->Lock);
  // From here no ring posts or sets anything; each wake hears that the application ended.
  const std::vector<std::shared_ptr<TWakeState>> wakes = std::move(Wakes);
  for (const auto& wake : wakes) {
    if (wake->Freed.exchange(true)) continue;
    if (wake->Gone) Guarded(wake->Gone);
  }
  TLoop& loop = Loop();
  loop.Later.clear();
  loop.LaterPosted = false;
  if (loop.Window != nullptr) {
    // The window's timers go with it; timers that outlive the application keep their own.
    DestroyWindow(loop.Window);
    loop.Window = nullptr;
  }
  CloseHandle(Line->Event);
  if (FOle) OleUninitialize();
}

void Win32Application::RunWakes() {
  // A copy: woken may make or free wakes, or end the application.
  const std::vector<std::shared_ptr<TWakeState>> wakes = Wakes;
  for (const auto& wake : wakes) {
    if (GApplication != this) return;
    if (!wake->Freed && wake->Rung.exchange(false)) Guarded(wake->Woken);
  }
  if (GApplication != this) return;
  std::erase_if(Wakes, [](const std::shared_ptr<TWakeState>& wake) { return wake->Freed.load(); });
}

LRESULT CALLBACK LoopWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_RUN_LATER:
      Loop().RunLater();
      return 0;
    case WM_RUN_WAKES:
      if (GApplication != nullptr) GApplication->RunWakes();
      return 0;
    case WM_TIMER: {
      const TClock::time_point now = TClock::now();
      TLoop& loop = Loop();
      const auto timer = std::find_if(loop.Timers.begin(), loop.Timers.end(),
                                      [wParam](const Win32TimerPeer* t) { return t->Id() == wParam; });
      if (timer == loop.Timers.end()) {
        KillTimer(window, wParam);
        return 0;
      }
      (*timer)->StandbyWentOff(now);
      loop.RunDueTimers(now);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND TLoop::MessageWindow() {
  if (Window != nullptr) return Window;
  static const wchar_t* const className = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = LoopWindowProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"ZoomingEventLoop";
    RegisterClassExW(&c);
    return c.lpszClassName;
  }();
  Window = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  return Window;
}

}  // namespace

std::unique_ptr<TTimerPeer> Win32Backend::NewTimer(std::function<void()> tick) {
  return std::make_unique<Win32TimerPeer>(std::move(tick));
}

TControlPeer* Win32Backend::NewControl(TControl& control) { return NewWin32Control(control); }

TControlPeer* Win32Backend::NewWindow(TForm& form) { return NewWin32Window(form); }

TControlPeer* Win32Backend::NewButton(TControl& button, std::function<void()> press) {
  return NewWin32Button(button, std::move(press));
}

std::shared_ptr<void> Win32Backend::StartApplication(int&, char**) {
  // Windows gives the program its command line as it is; argv stays the C runtime's.
  if (GApplication != nullptr) return nullptr;
  return std::make_shared<Win32Application>();
}

void Win32Backend::SetDesktopFileName(const std::string&) {
  // Nothing to name: Windows finds a program's icon and groups its windows on the taskbar by
  // its executable (and the shortcut that started it), not by a desktop entry.
}

int Win32Backend::RunEventLoop() {
  TLoop& loop = Loop();
  loop.MessageWindow();
  std::vector<HANDLE> handles;
  std::vector<Win32TimerPeer*> waited;  // the timer behind each handle, nullptr for the wakes'
  for (;;) {
    if (!loop.Later.empty() && !loop.LaterPosted) {
      loop.RunLater();  // their message could not be posted
      continue;
    }
    handles.clear();
    waited.clear();
    if (GApplication != nullptr) {
      handles.push_back(GApplication->Line->Event);
      waited.push_back(nullptr);
    }
    // The earliest due first; past the limit of the wait, the standby timers tick the rest.
    std::vector<Win32TimerPeer*> armed;
    for (Win32TimerPeer* t : loop.Timers) {
      if (t->Armed()) armed.push_back(t);
    }
    std::sort(armed.begin(), armed.end(), [](auto* a, auto* b) { return a->Due() < b->Due(); });
    for (Win32TimerPeer* t : armed) {
      if (handles.size() == MAXIMUM_WAIT_OBJECTS - 1) break;
      handles.push_back(t->Handle());
      waited.push_back(t);
    }
    const auto count = static_cast<DWORD>(handles.size());
    const DWORD woke = MsgWaitForMultipleObjectsEx(count, handles.data(), INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0 + count) {
      MSG message;
      if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) continue;  // sent messages only
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      if (!PreTranslateWin32Message(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      continue;
    }
    if (woke >= WAIT_OBJECT_0 + count) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "MsgWaitForMultipleObjectsEx");
    }
    Win32TimerPeer* timer = waited[woke - WAIT_OBJECT_0];
    if (timer == nullptr) {
      if (GApplication != nullptr) GApplication->RunWakes();
      continue;
    }
    const TClock::time_point now = TClock::now();
    loop.RunDueTimers(now);
    // Gone off before its due time in the clock the timers keep: it waits for the rest.
    if (loop.Holds(timer) && timer->Armed() && timer->Due() > now) timer->SetAlarm();
  }
}

void Win32Backend::CallLater(std::function<void()> call, std::weak_ptr<const void> alive) {
  TLoop& loop = Loop();
  loop.Later.emplace_back(std::move(call), std::move(alive));
  // Posted, so that the calls also run inside a modal loop, after the message under way.
  if (!loop.LaterPosted) {
    const HWND window = loop.MessageWindow();
    loop.LaterPosted = window != nullptr && PostMessageW(window, WM_RUN_LATER, 0, 0);
  }
}

void Win32Backend::ShowErrorBox(const std::string& title, const std::string& text, TControlPeer* owner) {
  const HWND parent = owner != nullptr ? Win32WindowOf(owner) : GetActiveWindow();
  // With no window to block, every window of the program is blocked.
  const UINT modal = parent != nullptr ? MB_APPLMODAL : MB_TASKMODAL;
  MessageBoxW(parent, Widen(text).c_str(), Widen(title).c_str(), MB_ICONSTOP | MB_OK | modal);
}

std::unique_ptr<TPaintPeer> Win32Backend::NewPainter(TPixels& pixels) {
  return std::make_unique<Win32PaintPeer>(pixels);
}

std::unique_ptr<TWakePeer> Win32Backend::NewWake(std::function<void()> woken, std::function<void()> gone) {
  if (GApplication == nullptr) return nullptr;
  auto state = std::make_shared<TWakeState>();
  state->Woken = std::move(woken);
  state->Gone = std::move(gone);
  GApplication->Wakes.push_back(state);
  return std::make_unique<Win32WakePeer>(std::move(state), GApplication->Line);
}

bool Win32Backend::AssistiveTechnologyListening() const {
  // Read at each call: a screen reader sets the flag as it starts and clears it as it stops.
  BOOL running = FALSE;
  return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) != FALSE && running != FALSE;
}

TColor Win32Backend::SystemColor(unsigned index) const {
  // Read at each call, so that a paint after WM_SYSCOLORCHANGE shows the new scheme.
  // GetSysColor knows the indexes up to COLOR_MENUBAR; past them, black.
  if (index > COLOR_MENUBAR) return clBlack;
  return static_cast<TColor>(GetSysColor(static_cast<int>(index))) & 0x00FFFFFF;
}

TBackend& DefaultBackend() {
  static Win32Backend backend;
  return backend;
}

}  // namespace platform
