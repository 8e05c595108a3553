// The Windows event loop under Wine: its timers tick in the order they fell due, never before
// their due time, also inside a modal loop that is not ours; a disarmed timer stays quiet and a
// tick may arm its own next beat; the core's timer keeps its beat beside a plain SetTimer loop;
// calls made later run after the caller returns; wakes rung from many threads are all heard,
// on the loop's thread, and end with the application; system colours follow the scheme, and
// whether a screen reader listens follows the system's flag.
#include <gtest/gtest.h>

#include "platform/core/SystemColors.h"
#include "platform/core/Timer.h"
#include "platform/win32/Win32Backend.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::TClock;

// The performance counter read straight, as the reference clock the loop's ticks are judged by.
double CounterMs() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Each test runs with an application of its own.
class Loop : public testing::Test {
 protected:
  Loop() {
    int argc = 0;
    FApplication = FBackend.StartApplication(argc, nullptr);
  }

  // Runs the event loop until done() holds, looked at every 10 ms by a plain window timer, or
  // until timeout; whether done() held.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    static const std::function<bool()>* current = nullptr;
    static double deadline = 0;
    current = &done;
    deadline = CounterMs() + static_cast<double>(timeout.count());
    const UINT_PTR look = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
      if ((*current)() || CounterMs() > deadline) PostQuitMessage(0);
    });
    if (!done()) FBackend.RunEventLoop();
    KillTimer(nullptr, look);
    return done();
  }

  platform::Win32Backend FBackend;
  std::shared_ptr<void> FApplication;
};

TEST_F(Loop, TimersHeldUpTickInTheOrderTheyFellDueAndNeverEarly) {
  struct Tick {
    int Timer;
    double At;
  };
  std::vector<Tick> ticks;
  const int delays[] = {50, 20, 40, 30};  // ms from now
  std::vector<std::unique_ptr<platform::TTimerPeer>> timers;
  const TClock::time_point start = TClock::now();
  for (int i = 0; i < 4; ++i) {
    timers.push_back(FBackend.NewTimer([&ticks, i] { ticks.push_back({i, CounterMs()}); }));
    timers.back()->Arm(start + std::chrono::milliseconds(delays[i]));
  }
  // Held up past every due time first, then on time.
  Sleep(80);
  ASSERT_TRUE(RunUntil([&] { return ticks.size() == 4; }));
  std::vector<int> order;
  for (const Tick& t : ticks) order.push_back(t.Timer);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 0}));

  ticks.clear();
  // The reference clock is read first: the due times it gives are never later than the real ones.
  const double againMs = CounterMs();
  const TClock::time_point again = TClock::now();
  for (int i = 0; i < 4; ++i) timers[i]->Arm(again + std::chrono::milliseconds(delays[i]));
  ASSERT_TRUE(RunUntil([&] { return ticks.size() == 4; }));
  order.clear();
  for (const Tick& t : ticks) {
    order.push_back(t.Timer);
    EXPECT_GE(t.At, againMs + delays[t.Timer] - 0.01) << "timer " << t.Timer << " ticked before its due time";
  }
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 0}));
}

TEST_F(Loop, DisarmedTimerStaysQuietAndATickMayArmItsNextBeat) {
  int quietTicks = 0;
  std::vector<double> beats;
  const auto quiet = FBackend.NewTimer([&] { ++quietTicks; });
  quiet->Arm(TClock::now() + 20ms);
  quiet->Disarm();

  // Re-armed from inside its own tick, 30 ms on each time, five times.
  std::unique_ptr<platform::TTimerPeer> self;
  const double firstDue = CounterMs() + 30;
  TClock::time_point next = TClock::now() + 30ms;
  self = FBackend.NewTimer([&] {
    beats.push_back(CounterMs());
    if (beats.size() == 3) quiet->Disarm();  // disarming a timer that is not armed does nothing
    if (beats.size() < 5) {
      next += 30ms;
      self->Arm(next);
    }
  });
  self->Arm(next);
  ASSERT_TRUE(RunUntil([&] { return beats.size() == 5; }));
  // A little longer: a sixth tick, or the disarmed timer's, would come by now.
  Sleep(40);
  RunUntil([] { return false; }, 60ms);
  EXPECT_EQ(beats.size(), 5u);
  EXPECT_EQ(quietTicks, 0);
  for (size_t i = 0; i < beats.size(); ++i) EXPECT_GE(beats[i], firstDue + 30.0 * static_cast<double>(i) - 0.01);
}

TEST_F(Loop, TimerTicksInsideAModalLoopThatIsNotOurs) {
  // A modal loop that Windows turns (a message box, a window being moved) is a plain
  // GetMessage loop: the armed timer still ticks there.
  int ticks = 0;
  const auto timer = FBackend.NewTimer([&] { ++ticks; });
  bool modalDone = false;
  FBackend.CallLater(
      [&] {
        const double due = CounterMs() + 30;
        timer->Arm(TClock::now() + 30ms);  // after the reference's reading: never earlier
        MSG message;
        const double until = CounterMs() + 2000;
        while (ticks == 0 && CounterMs() < until) {
          if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
          } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
          }
        }
        EXPECT_GE(CounterMs(), due - 0.01);
        modalDone = true;
      },
      FApplication);
  ASSERT_TRUE(RunUntil([&] { return modalDone; }));
  EXPECT_EQ(ticks, 1);
}

TEST_F(Loop, CoreTimerKeepsItsBeatBesideAPlainSetTimer) {
  // The core's timer and a plain SetTimer of the same interval, started together in the same
  // loop: how late their ticks come after the grid of whole intervals from the start.
  constexpr int kInterval = 100;
  constexpr int kTicks = 10;
  static std::vector<double> plain;
  plain.clear();
  std::vector<double> core;
  platform::TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetInterval(kInterval);
  timer.OnTimer = [&](platform::TObject*) { core.push_back(CounterMs()); };
  static double origin = 0;
  origin = CounterMs();
  timer.SetEnabled(true);
  const UINT_PTR reference =
      SetTimer(nullptr, 0, kInterval, [](HWND, UINT, UINT_PTR, DWORD) { plain.push_back(CounterMs()); });
  ASSERT_TRUE(RunUntil([&] { return core.size() >= kTicks && plain.size() >= kTicks; }, 5s));
  KillTimer(nullptr, reference);
  timer.SetEnabled(false);

  auto lateness = [](const std::vector<double>& ticks) {
    std::vector<double> late;
    for (int i = 0; i < kTicks; ++i) late.push_back(ticks[i] - (origin + kInterval * (i + 1.0)));
    return late;
  };
  const std::vector<double> coreLate = lateness(core);
  const std::vector<double> plainLate = lateness(plain);
  for (double late : coreLate) EXPECT_GE(late, -0.05) << "a tick came before its due time";
  std::vector<double> sorted = coreLate;
  std::sort(sorted.begin(), sorted.end());
  // Loose bounds, for a busy machine: the bench gives the real numbers.
  EXPECT_LT(sorted[kTicks / 2], 3.0) << "median lateness (ms)";
  EXPECT_LT(sorted.back(), 40.0) << "largest lateness (ms)";
  // The plain timer counts each interval from its own late tick; the grid does not drift.
  const double coreMean = std::accumulate(coreLate.begin(), coreLate.end(), 0.0) / kTicks;
  const double plainMean = std::accumulate(plainLate.begin(), plainLate.end(), 0.0) / kTicks;
  std::printf("mean lateness over %d ticks of %d ms: core timer %.3f ms, SetTimer %.3f ms\n", kTicks, kInterval,
              coreMean, plainMean);
  EXPECT_LE(coreMean, plainMean + 1.0);
}

TEST_F(Loop, CallLaterRunsAfterTheCallerReturnsUnlessItsOwnerWentAway) {
  std::vector<std::string> seen;
  auto owner = std::make_shared<int>(0);
  auto gone = std::make_shared<int>(0);
  FBackend.CallLater(
      [&] {
        FBackend.CallLater([&] { seen.push_back("later"); }, owner);
        FBackend.CallLater([&] { seen.push_back("freed"); }, gone);
        gone.reset();
        seen.push_back("caller");
      },
      owner);
  EXPECT_TRUE(seen.empty());
  ASSERT_TRUE(RunUntil([&] { return seen.size() >= 2; }, 2s));
  RunUntil([] { return false; }, 50ms);
  EXPECT_EQ(seen, (std::vector<std::string>{"caller", "later"}));
}

TEST_F(Loop, WakesRungFromManyThreadsAreAllHeardOnTheLoopsThread) {
  constexpr int kThreads = 6;
  constexpr int kRings = 2000;
  std::atomic<int> done{0};
  int heard = 0;   // what woken saw done at, the last time it ran
  int calls = 0;
  bool elsewhere = false;
  const DWORD loopThread = GetCurrentThreadId();
  const auto wake = FBackend.NewWake(
      [&] {
        ++calls;
        heard = done.load();
        elsewhere |= GetCurrentThreadId() != loopThread;
      },
      [] {});
  ASSERT_NE(wake, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRings; ++i) {
        done.fetch_add(1);
        wake->Ring();
      }
    });
  }
  // Every ring is followed by a call that sees it: no ring is lost.
  const bool all = RunUntil([&] { return heard == kThreads * kRings; }, 20s);
  for (auto& t : threads) t.join();
  EXPECT_TRUE(all) << "woken last saw " << heard << " of " << kThreads * kRings << " rings";
  EXPECT_FALSE(elsewhere);
  EXPECT_GE(calls, 1);
  EXPECT_LE(calls, kThreads * kRings);
}

TEST(Wake, EndsWithTheApplicationAndRingsAfterDoNothing) {
  platform::Win32Backend backend;
  EXPECT_EQ(backend.NewWake([] {}, [] {}), nullptr) << "a wake with no application";
  int argc = 0;
  auto application = backend.StartApplication(argc, nullptr);
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(backend.StartApplication(argc, nullptr), nullptr) << "one runs already";

  int woken = 0, gone = 0, freedGone = 0;
  DWORD goneThread = 0;
  auto kept = backend.NewWake([&] { ++woken; }, [&] {
    ++gone;
    goneThread = GetCurrentThreadId();
  });
  auto freed = backend.NewWake([] {}, [&] { ++freedGone; });
  ASSERT_NE(kept, nullptr);
  freed.reset();
  kept->Ring();  // rung, and never heard: the application ends before its loop runs again
  application.reset();
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(goneThread, GetCurrentThreadId());
  EXPECT_EQ(freedGone, 0) << "a wake already freed hears nothing";

  std::thread late([&] { kept->Ring(); });
  late.join();
  // A new application's loop hears nothing of the old wake.
  application = backend.StartApplication(argc, nullptr);
  const UINT_PTR quit = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  backend.RunEventLoop();
  KillTimer(nullptr, quit);
  EXPECT_EQ(woken, 0);
  EXPECT_EQ(gone, 1);
  kept.reset();  // the peer outlives its application
}

TEST(SystemColors, FollowTheSchemeAtEachUse) {
  platform::Win32Backend backend;
  platform::SetBackend(&backend);
  const int index = COLOR_BTNFACE;
  const COLORREF before = GetSysColor(index);
  const COLORREF changed = RGB(0x12, 0x34, 0x56);
  ASSERT_TRUE(SetSysColors(1, &index, &changed));
  const platform::TColor seen = platform::ColorToRGB(platform::clBtnFace);
  SetSysColors(1, &index, &before);
  const platform::TColor after = platform::ColorToRGB(platform::clBtnFace);
  platform::SetBackend(nullptr);
  EXPECT_EQ(seen, platform::RGBColor(0x12, 0x34, 0x56));
  EXPECT_EQ(after, static_cast<platform::TColor>(before));
  EXPECT_EQ(backend.SystemColor(200), platform::clBlack) << "an index no scheme has";
}

// A screen reader announces itself through the system's flag, which is read at each question.
TEST(ScreenReader, ListensWhileTheSystemFlagIsSet) {
  BOOL before = FALSE;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETSCREENREADER, 0, &before, 0));
  const platform::Win32Backend backend;
  std::vector<bool> heard;
  for (const BOOL on : {TRUE, FALSE, TRUE}) {
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETSCREENREADER, static_cast<UINT>(on), nullptr, 0));
    heard.push_back(backend.AssistiveTechnologyListening());
  }
  SystemParametersInfoW(SPI_SETSCREENREADER, static_cast<UINT>(before), nullptr, 0);
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
}

}  // namespace
