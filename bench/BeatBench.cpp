// The timer's beat through rests, beside a plain periodic QTimer (Qt::PreciseTimer) started with
// it: each timer is driven as the viewer's jog drives Timer1 (a tick or two, a rest of random
// length, a wake), in the three zones at once, and each tick is compared with the reference's
// tick on the same beat. Two other ways of resting a timer run in the same process under the
// same load, as baselines:
//   handled-tick  resumes from the moment its latest tick was handled, in whole milliseconds
//                 (how TTimer rested before it kept a grid);
//   qtimer-ceil   a single-shot QTimer armed at each due time of the grid, rounded up to the
//                 millisecond (the best a QTimer's whole milliseconds allow without spinning).
//
//   beat_bench [CYCLES] [SEED]      (defaults: 40 cycles, a random seed)
//
// Prints one line per timer and zone, in milliseconds: how late its ticks were handled after
// their due time (min / median / max) and the spread of that phase; the median phase over the
// first and over the last five cycles (an error that grows with the rests shows there); each
// tick less its reference's tick on the same beat; and how late the reference itself was.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Timer.h"
#include "tests/support/BeatProbe.h"

namespace {

using beat::Clock;
using std::chrono::milliseconds;

// Resting the way TTimer did before: the beat counted from the moment a tick was handled,
// the time since then truncated to whole milliseconds.
class HandledTickTimer {
 public:
  std::function<void()> OnTick;
  HandledTickTimer() {
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      FBeat = Clock::now();
      if (FTimer.interval() != static_cast<int>(FInterval)) FTimer.start(static_cast<int>(FInterval));
      OnTick();
    });
  }
  void SetInterval(unsigned ms) {
    if (ms == FInterval) return;
    FInterval = ms;
    FBeat = Clock::now();
    if (!FIdle) FTimer.start(static_cast<int>(ms));
  }
  void SetIdle(bool v) {
    if (v == FIdle) return;
    FIdle = v;
    if (v) {
      FTimer.stop();
      return;
    }
    const auto since = std::chrono::duration_cast<milliseconds>(Clock::now() - FBeat);
    FTimer.start(static_cast<int>((milliseconds(FInterval) - since % milliseconds(FInterval)).count()));
  }

 private:
  QTimer FTimer;
  unsigned FInterval = 0;
  bool FIdle = false;
  Clock::time_point FBeat;
};

// A grid of due times, each armed on a single-shot QTimer rounded up to the millisecond.
class CeilQTimer {
 public:
  std::function<void()> OnTick;
  CeilQTimer() {
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      OnTick();
      Arm();
    });
  }
  void SetInterval(unsigned ms) {
    if (ms == FInterval) return;
    FInterval = ms;
    FOrigin = Clock::now();
    Arm();
  }
  void SetIdle(bool v) {
    if (v == FIdle) return;
    FIdle = v;
    Arm();
  }

 private:
  void Arm() {
    if (FIdle) {
      FTimer.stop();
      return;
    }
    const auto now = Clock::now();
    const auto due = FOrigin + ((now - FOrigin) / milliseconds(FInterval) + 1) * milliseconds(FInterval);
    FTimer.start(std::chrono::ceil<milliseconds>(due - now));
  }
  QTimer FTimer;
  unsigned FInterval = 0;
  bool FIdle = false;
  Clock::time_point FOrigin;
};

struct Measured {
  std::string Name;
  int Interval;
  std::unique_ptr<beat::Driver> Driver;  // owns the timer through its controls
};

template <class Timer>
void Add(std::vector<Measured>& all, const char* name, int interval, int cycles, std::uint32_t seed) {
  auto timer = std::make_shared<Timer>();
  auto driver = std::make_unique<beat::Driver>(
      beat::Controls{[timer](unsigned ms) { timer->SetInterval(ms); }, [timer](bool v) { timer->SetIdle(v); }},
      milliseconds(interval), cycles, seed);
  beat::Driver* d = driver.get();
  if constexpr (std::is_base_of_v<platform::TTimer, Timer>) {
    timer->OnTimer = [d](platform::TObject*) { d->Tick(); };
  } else {
    timer->OnTick = [d] { d->Tick(); };
  }
  all.push_back({name, interval, std::move(driver)});
}

// TTimer takes its owner; the others need none.
struct OwnedTTimer : platform::TTimer {
  OwnedTTimer() : platform::TTimer(nullptr) {}
};

void Report(const Measured& m) {
  const beat::Run& run = m.Driver->Result();
  const beat::Judged j = beat::Judge(run);
  std::vector<double> first;
  std::vector<double> last;
  const int cycles = run.CycleOf.empty() ? 0 : run.CycleOf.back();
  for (size_t i = 0; i < run.Ticks.size(); ++i) {
    if (run.CycleOf[i] >= 1 && run.CycleOf[i] <= 5) first.push_back(j.Lateness[i]);
    if (run.CycleOf[i] > cycles - 5) last.push_back(j.Lateness[i]);
  }
  std::vector<double> against;
  for (size_t i = 0; i < j.AgainstReference.size(); ++i)
    if (j.Paired[i]) against.push_back(j.AgainstReference[i]);
  const beat::Spread vs = beat::SpreadOf(against);
  const beat::Spread ours = beat::SpreadOf(j.Lateness);
  const beat::Spread reference = beat::SpreadOf(j.ReferenceLateness);
  std::printf("%-12s %3d ms %3zu ticks | late %6.3f / %6.3f / %6.3f, spread %6.3f | cycles 1-5 %6.3f, last 5 %6.3f"
              " | minus reference %6.3f / %6.3f / %6.3f | reference late %6.3f / %6.3f / %6.3f\n",
              m.Name.c_str(), m.Interval, run.Ticks.size(), ours.Min, ours.Median, ours.Max, ours.Max - ours.Min,
              beat::SpreadOf(first).Median, beat::SpreadOf(last).Median, vs.Min, vs.Median, vs.Max, reference.Min,
              reference.Median, reference.Max);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 40;
  const std::uint32_t seed = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : std::random_device{}();
  std::printf("beat over %d rest/jog cycles in each zone, seed %u; each timer beside a periodic precise QTimer\n", cycles, seed);

  std::vector<Measured> all;
  for (const int interval : {300, 500, 700}) {
    const std::uint32_t zoneSeed = seed + static_cast<std::uint32_t>(interval);
    Add<OwnedTTimer>(all, "TTimer", interval, cycles, zoneSeed);
    Add<HandledTickTimer>(all, "handled-tick", interval, cycles, zoneSeed);
    Add<CeilQTimer>(all, "qtimer-ceil", interval, cycles, zoneSeed);
  }
  for (Measured& m : all) m.Driver->Start();

  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    for (const Measured& m : all)
      if (!m.Driver->Done()) return;
    loop.quit();
  });
  look.start(50);
  loop.exec();

  for (const Measured& m : all) Report(m);
  all.clear();
  return 0;
}
