// Measures a resting timer's beat the way the viewer's jog uses it, beside a plain periodic
// QTimer (Qt::PreciseTimer) started at the same moment with the same interval: the jog holds
// the timer for a tick or two, the release lets it rest (the tick sets it idle), and a later
// move wakes it again and writes the interval it already has. Each cycle's rest has a random
// length. Shared by the timer's test and by bench/beat_bench.
#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace beat {

using Clock = std::chrono::steady_clock;

// One timer's run beside its reference.
struct Run {
  std::chrono::milliseconds Interval{0};
  Clock::time_point Origin;                  // when both timers started
  std::vector<Clock::time_point> Ticks;      // when the timer's ticks were handled
  std::vector<int> CycleOf;                  // the jog cycle of each tick, from 0
  std::vector<Clock::time_point> Reference;  // when the reference's ticks were handled
};

// What a timer under measurement offers: the viewer's calls.
struct Controls {
  std::function<void(unsigned)> SetInterval;
  std::function<void(bool)> SetIdle;
};

// Drives one timer through cycles jog/rest cycles and records its ticks and its reference's.
// The owner connects the timer's tick to Tick() and makes it start the countdown in Start().
class Driver {
 public:
  Driver(Controls controls, std::chrono::milliseconds interval, int cycles, std::uint32_t seed);
  void Start();
  void Tick();
  bool Done() const { return FDone; }
  const Run& Result() const { return FRun; }

 private:
  void Rest();
  void Resume();

  Controls FControls;
  int FCycles;
  std::mt19937 FRandom;
  Run FRun;
  QTimer FReference;
  QTimer FWake;
  int FJogTicksLeft = 0;
  int FCycle = 0;
  bool FDone = false;
};

// Each tick of the timer against the reference's tick with the same due time.
struct Judged {
  // Handled time minus the reference's, in milliseconds; one entry per tick of the timer.
  std::vector<double> AgainstReference;
  // Whether that tick had a reference tick on the same beat to be judged against.
  std::vector<bool> Paired;
  // Handled time minus the due time (the origin plus whole intervals), in milliseconds: how
  // late each tick of the timer, and of the reference, was handled.
  std::vector<double> Lateness;
  std::vector<double> ReferenceLateness;
};
Judged Judge(const Run& run);

// Spread of values: the smallest, the median and the largest.
struct Spread {
  double Min = 0;
  double Median = 0;
  double Max = 0;
};
Spread SpreadOf(std::vector<double> values);

}  // namespace beat
