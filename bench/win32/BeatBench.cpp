// How exactly a timer keeps its beat on Windows: a high-resolution waitable timer, set for each
// due time of the beat's grid (the restart plus whole intervals) and waited for with the
// message queue in MsgWaitForMultipleObjectsEx, as a window's timer would be, beside a plain
// SetTimer loop of the same interval, for each interval the jog steps at.
//   win32_beat_bench [TICKS]   (20 ticks of each kind and interval unless given)
// Every loop runs on a thread of its own, all at once. For each: how late the ticks come after
// the grid, first to last (drift: the grid is the restart plus whole intervals, so a timer that
// re-arms from its own late ticks falls further behind at each), and how much the intervals
// between ticks vary (jitter: their standard deviation, and the largest error of one).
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
#include <optional>
#include <vector>

#include "platform/BeatGrid.h"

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
  std::printf("%-16s %5d ms %5zu  %9.3f  %9.3f  %9.3f  %10.3f  %9.3f  %9.3f  %s\n", run.kind.c_str(),
              run.interval, run.ticks.size(), late.front(), late.back(), lateMax, mean, deviation, worst,
              run.note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;
  std::vector<Run> runs;
  for (int interval : {300, 500, 700}) {
    runs.push_back({"waitable-grid", interval, {}, {}, {}});
    runs.push_back({"SetTimer", interval, {}, {}, {}});
  }
  std::vector<std::thread> threads;
  for (Run& run : runs)
    threads.emplace_back([&run, ticks] {
      if (run.kind == "SetTimer")
        SetTimerLoop(run, ticks);
      else
        WaitableTimerLoop(run, ticks);
    });
  for (auto& t : threads) t.join();
  std::printf("%-16s %8s %5s  %9s  %9s  %9s  %10s  %9s  %9s\n", "timer", "interval", "ticks", "late 1st",
              "late last", "late max", "mean step", "step sd", "step err");
  std::printf("%-16s %8s %5s  %9s  %9s  %9s  %10s  %9s  %9s\n", "", "", "", "(ms)", "(ms)", "(ms)", "(ms)",
              "(ms)", "max (ms)");
  for (const Run& run : runs) Report(run);
  return 0;
}
