// How exactly a timer keeps its beat on Windows: a high-resolution waitable timer, set for each
// due time of the beat's grid (the restart plus whole intervals) and waited for with the
// message queue in MsgWaitForMultipleObjectsEx, as a window's timer would be, beside a plain
// SetTimer loop of the same interval, for each interval the jog steps at; and the Windows
// backend's own timer peers, one for each interval, armed on the grid in the backend's event
// loop, as the program's timer arms them.
//   win32_beat_bench [TICKS]   (20 ticks of each kind and interval unless given)
// The backend's loop runs on the main thread, every other loop on a thread of its own, all at
// once. For each: how late the ticks come after
// the grid, first to last (drift: the grid is the restart plus whole intervals, so a timer that
// re-arms from its own late ticks falls further behind at each), and how much the intervals
// between ticks vary (jitter: their standard deviation, and the largest error of one).
// The layer's headers come before windows.h, whose macros would rename their colour functions.
#include "platform/win32/Win32Backend.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/BeatGrid.h"

namespace {

// Not in mingw-w64's headers (Windows 10 1803 and later).
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

using Clock = platform::TBeatClock;
using std::chrono::duration;
using std::chrono::milliseconds;

struct Run {
  std::string kind;
  int interval = 0;
  Clock::time_point origin;
  std::vector<Clock::time_point> ticks;
  std::string note;
};

// Lets the thread's queue hold messages, as a window's thread does, and empties it.
void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void WaitableTimerLoop(Run& run, int ticks) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (timer == nullptr) {
    run.note = "no high-resolution timer (error " + std::to_string(GetLastError()) + "): a plain one";
    timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }
  PumpMessages();
  const milliseconds interval(run.interval);
  run.origin = Clock::now();
  std::optional<Clock::time_point> last;
  while (static_cast<int>(run.ticks.size()) < ticks) {
    const Clock::time_point due = platform::NextBeat(run.origin, interval, Clock::now(), last);
    // A relative due time, in 100 ns units (negative), from now to the grid point.
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(due - Clock::now());
    LARGE_INTEGER relative;
    relative.QuadPart = -std::max<long long>(1, wait.count() / 100);
    SetWaitableTimer(timer, &relative, 0, nullptr, nullptr, FALSE);
    for (;;) {
      const DWORD woke = MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      if (woke == WAIT_OBJECT_0) break;
      PumpMessages();
    }
    run.ticks.push_back(Clock::now());
    last = Clock::now();
  }
  CloseHandle(timer);
}

void SetTimerLoop(Run& run, int ticks) {
  PumpMessages();
  run.origin = Clock::now();
  const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(run.interval), nullptr);
  MSG msg;
  while (static_cast<int>(run.ticks.size()) < ticks && GetMessageW(&msg, nullptr, 0, 0) > 0)
    if (msg.message == WM_TIMER) run.ticks.push_back(Clock::now());
  KillTimer(nullptr, id);
}

// The backend's timer peers, one for each run, in the backend's event loop on this thread;
// each tick arms the next point of its grid, and the last tick of all ends the loop.
void TimerPeerLoops(std::vector<Run*> runs, int ticks) {
  platform::Win32Backend backend;
  int argc = 0;
  const std::shared_ptr<void> application = backend.StartApplication(argc, nullptr);
  std::vector<std::unique_ptr<platform::TTimerPeer>> peers(runs.size());
  size_t running = runs.size();
  for (size_t i = 0; i < runs.size(); ++i) {
    Run& run = *runs[i];
    peers[i] = backend.NewTimer([&run, &peers, &running, i, ticks] {
      run.ticks.push_back(Clock::now());
      if (static_cast<int>(run.ticks.size()) == ticks) {
        if (--running == 0) PostQuitMessage(0);
        return;
      }
      peers[i]->Arm(platform::NextBeat(run.origin, milliseconds(run.interval), Clock::now(), run.ticks.back()));
    });
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    runs[i]->origin = Clock::now();
    peers[i]->Arm(platform::NextBeat(runs[i]->origin, milliseconds(runs[i]->interval), Clock::now(), std::nullopt));
  }
  backend.RunEventLoop();
}

double Ms(Clock::duration d) { return duration<double, std::milli>(d).count(); }

void Report(const Run& run) {
  const milliseconds interval(run.interval);
  std::vector<double> late, steps;
  for (std::size_t i = 0; i < run.ticks.size(); ++i) {
    late.push_back(Ms(run.ticks[i] - (run.origin + static_cast<int>(i + 1) * interval)));
    if (i > 0) steps.push_back(Ms(run.ticks[i] - run.ticks[i - 1]));
  }
  double mean = 0, worst = 0;
  for (double s : steps) mean += s;
  mean /= static_cast<double>(steps.size());
  double var = 0;
  for (double s : steps) {
    var += (s - mean) * (s - mean);
    worst = std::max(worst, std::abs(s - run.interval));
  }
  const double deviation = std::sqrt(var / static_cast<double>(steps.size()));
  const double lateMax = *std::max_element(late.begin(), late.end());
  double lateMean = 0;
  for (double l : late) lateMean += l;
  lateMean /= static_cast<double>(late.size());
  std::printf("%-16s %5d ms %5zu  %9.3f  %9.3f  %9.3f  %9.3f  %10.3f  %9.3f  %9.3f  %s\n", run.kind.c_str(),
              run.interval, run.ticks.size(), late.front(), late.back(), lateMean, lateMax, mean, deviation, worst,
              run.note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;
  std::vector<Run> runs;
  for (int interval : {300, 500, 700}) {
    runs.push_back({"TTimerPeer", interval, {}, {}, {}});
    runs.push_back({"waitable-grid", interval, {}, {}, {}});
    runs.push_back({"SetTimer", interval, {}, {}, {}});
  }
  std::vector<std::thread> threads;
  std::vector<Run*> peerRuns;
  for (Run& run : runs) {
    if (run.kind == "TTimerPeer") {
      peerRuns.push_back(&run);
      continue;
    }
    threads.emplace_back([&run, ticks] {
      if (run.kind == "SetTimer")
        SetTimerLoop(run, ticks);
      else
        WaitableTimerLoop(run, ticks);
    });
  }
  TimerPeerLoops(peerRuns, ticks);
  for (auto& t : threads) t.join();
  std::printf("%-16s %8s %5s  %9s  %9s  %9s  %9s  %10s  %9s  %9s\n", "timer", "interval", "ticks", "late 1st",
              "late last", "late mean", "late max", "mean step", "step sd", "step err");
  std::printf("%-16s %8s %5s  %9s  %9s  %9s  %9s  %10s  %9s  %9s\n", "", "", "", "(ms)", "(ms)", "(ms)", "(ms)",
              "(ms)", "(ms)", "max (ms)");
  for (const Run& run : runs) Report(run);
  return 0;
}
