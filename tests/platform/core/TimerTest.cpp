// The timer's beat, judged against plain periodic QTimers started at the same moments: a new
// interval restarts the countdown, the same one does not, and an idle timer sleeps yet keeps
// its beat through any number of rests.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Timer.h"
#include "tests/support/BeatProbe.h"

namespace {

using platform::TTimer;
using namespace std::chrono_literals;

// Runs the event loop, as a program does, until condition holds or timeout passes; whether it
// held. (QTest::qWaitFor sleeps between its looks at the events, which makes every timer late.)
bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (condition()) loop.quit();
  });
  look.start(10);
  QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
  if (!condition()) loop.exec();
  return condition();
}

// --- Many rests in each zone ----------------------------------------------------------------

// A tick more than this far from the reference's tick on the same beat is off the beat.
constexpr double kOnBeatMs = 1.0;

std::uint32_t Seed() {
  if (const char* fixed = std::getenv("ZOOMING_BEAT_SEED")) return static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10));
  return std::random_device{}();
}

// Scheduling noise delays single ticks of one timer or the other; a fault in the beat moves
// every tick that follows it. So a tick off the beat is forgiven only when both its neighbours
// are on it, and only a few of them.
std::string OffTheBeat(const beat::Run& run) {
  const beat::Judged judged = beat::Judge(run);
  const size_t n = run.Ticks.size();
  std::vector<bool> off(n, false);
  size_t paired = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!judged.Paired[i]) continue;
    ++paired;
    off[i] = std::abs(judged.AgainstReference[i]) > kOnBeatMs;
  }
  std::ostringstream out;
  if (paired * 10 < n * 9)
    out << "only " << paired << " of " << n << " ticks had a reference tick on their beat\n";
  size_t forgiven = 0;
  size_t faults = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!off[i]) continue;
    const bool alone = i > 0 && i + 1 < n && !off[i - 1] && !off[i + 1];
    if (alone && ++forgiven * 20 <= n) continue;
    if (++faults <= 8)
      out << "cycle " << run.CycleOf[i] << ": tick " << judged.AgainstReference[i]
          << " ms from the reference's, " << judged.Lateness[i] << " ms after its due time\n";
  }
  if (faults > 8) out << "and " << faults - 8 << " more of " << n << " ticks, the last " << judged.Lateness.back() << " ms late\n";
  return out.str();
}

TEST(TimerBeat, EveryTickFallsOnThePeriodicGridThroughFortyRestsInEachZone) {
  const std::uint32_t seed = Seed();
  std::cout << "schedule seed " << seed << " (ZOOMING_BEAT_SEED replays it)\n";
  RecordProperty("seed", std::to_string(seed));
  constexpr int kCycles = 40;
  struct Zone {
    std::unique_ptr<TTimer> Timer;
    std::unique_ptr<beat::Driver> Driver;
  };
  std::array<Zone, 3> zones;
  const std::array<int, 3> intervals{300, 500, 700};
  for (size_t z = 0; z < zones.size(); ++z) {
    zones[z].Timer = std::make_unique<TTimer>(nullptr);
    TTimer* timer = zones[z].Timer.get();
    zones[z].Driver = std::make_unique<beat::Driver>(
        beat::Controls{[timer](unsigned ms) { timer->SetInterval(ms); }, [timer](bool v) { timer->SetIdle(v); }},
        std::chrono::milliseconds(intervals[z]), kCycles, seed + static_cast<std::uint32_t>(z));
    beat::Driver* driver = zones[z].Driver.get();
    timer->OnTimer = [driver](platform::TObject*) { driver->Tick(); };
  }
  for (Zone& zone : zones) zone.Driver->Start();
  ASSERT_TRUE(RunUntil(
      [&] {
        for (const Zone& zone : zones)
          if (!zone.Driver->Done()) return false;
        return true;
      },
      150s));

  for (size_t z = 0; z < zones.size(); ++z) {
    const beat::Run& run = zones[z].Driver->Result();
    const beat::Judged judged = beat::Judge(run);
    const beat::Spread ours = beat::SpreadOf(judged.Lateness);
    const beat::Spread reference = beat::SpreadOf(judged.ReferenceLateness);
    std::cout << intervals[z] << " ms: " << run.Ticks.size() << " ticks, late by " << ours.Min << " / " << ours.Median
              << " / " << ours.Max << " ms (min / median / max); the reference by " << reference.Min << " / "
              << reference.Median << " / " << reference.Max << " ms\n";
    EXPECT_EQ(OffTheBeat(run), "") << "at " << intervals[z] << " ms, seed " << seed;
  }
}

// --- The countdown rules ----------------------------------------------------------------------

enum class Write { Interval, Idle, Enabled };

struct Action {
  int AtMs;
  Write What;
  unsigned Value;
  unsigned StartsABeatOf;  // what the rule says: from this moment a beat of so many ms begins
};

struct CountdownCase {
  const char* Name;
  unsigned Interval;  // the beat that starts the case
  std::vector<Action> Actions;
  unsigned IntervalAfter;  // the interval the ticks after the last action keep
};

void PrintTo(const CountdownCase& c, std::ostream* out) { *out << c.Name; }

class Countdown : public testing::TestWithParam<CountdownCase> {};

// The timer's first two ticks after the last action fall on the beat of a reference started at
// the moment the rule says its beat began. Each case is laid out so that the wrong rule would
// put them at least 100 ms off; the allowance is only for a loaded machine.
TEST_P(Countdown, TicksFollowTheBeatTheRuleStarts) {
  const CountdownCase& c = GetParam();
  constexpr int kAllowanceMs = 25;
  TTimer timer(nullptr);
  std::vector<beat::Clock::time_point> ticks;
  timer.OnTimer = [&](platform::TObject*) { ticks.push_back(beat::Clock::now()); };
  std::vector<beat::Clock::time_point> referenceTicks;
  std::unique_ptr<QTimer> reference;
  auto startReference = [&](unsigned interval) {
    reference = std::make_unique<QTimer>();
    reference->setTimerType(Qt::PreciseTimer);
    referenceTicks.clear();
    QObject::connect(reference.get(), &QTimer::timeout, [&] { referenceTicks.push_back(beat::Clock::now()); });
    reference->start(static_cast<int>(interval));
  };

  timer.SetInterval(c.Interval);
  startReference(c.Interval);
  const auto start = beat::Clock::now();
  int remaining = -2;
  int referenceRemaining = -2;
  for (size_t i = 0; i < c.Actions.size(); ++i) {
    const Action& a = c.Actions[i];
    ASSERT_TRUE(RunUntil([&] { return beat::Clock::now() >= start + std::chrono::milliseconds(a.AtMs); }, 5s));
    switch (a.What) {
      case Write::Interval: timer.SetInterval(a.Value); break;
      case Write::Idle: timer.SetIdle(a.Value != 0); break;
      case Write::Enabled: timer.SetEnabled(a.Value != 0); break;
    }
    if (a.StartsABeatOf != 0) startReference(a.StartsABeatOf);
    if (i + 1 == c.Actions.size()) {
      remaining = timer.RemainingTime();
      referenceRemaining = reference->remainingTime();
    }
  }
  const size_t before = ticks.size();
  ASSERT_TRUE(RunUntil([&] { return ticks.size() >= before + 2; }, 5s));
  EXPECT_NEAR(remaining, referenceRemaining, 2) << "time to the next tick, just after the last write";
  for (size_t i = before; i < before + 2; ++i) {
    // The reference's tick on the same beat: the one nearest in time.
    ASSERT_TRUE(RunUntil([&] { return !referenceTicks.empty() && referenceTicks.back() >= ticks[i] - 50ms; }, 5s));
    double nearest = 1e9;
    for (const auto r : referenceTicks)
      nearest = std::min(nearest, std::abs(std::chrono::duration<double, std::milli>(ticks[i] - r).count()));
    EXPECT_LE(nearest, kAllowanceMs) << "tick " << i - before + 1 << " after the last write is off the beat by " << nearest << " ms";
  }
  if (ticks.size() >= before + 2) {
    const double between = std::chrono::duration<double, std::milli>(ticks[before + 1] - ticks[before]).count();
    EXPECT_NEAR(between, c.IntervalAfter, kAllowanceMs);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Countdown,
    testing::Values(
        CountdownCase{"SameIntervalWhileTickingKeepsTheCountdown", 400, {{150, Write::Interval, 400, 0}}, 400},
        CountdownCase{"NewIntervalWhileTickingRestartsIt", 400, {{150, Write::Interval, 500, 500}}, 500},
        CountdownCase{"SameIntervalWhileIdleKeepsTheBeat",
                      300,
                      {{100, Write::Idle, 1, 0}, {200, Write::Interval, 300, 0}, {450, Write::Idle, 0, 0}},
                      300},
        CountdownCase{"NewIntervalWhileIdleStartsTheBeatAfresh",
                      300,
                      {{100, Write::Idle, 1, 0}, {120, Write::Interval, 700, 700}, {220, Write::Idle, 0, 0}},
                      700},
        CountdownCase{"EnablingRestartsTheCountdown",
                      400,
                      {{150, Write::Enabled, 0, 0}, {250, Write::Enabled, 1, 400}},
                      400}),
    [](const testing::TestParamInfo<CountdownCase>& info) { return std::string(info.param.Name); });

// --- Among other timers -------------------------------------------------------------------------

// A program held up past several due times handles them in the order they fell due, ours among
// a plain QTimer's, as Qt does for its own timers; tests that judge a countdown by the order of
// two ticks rely on it.
struct TurnCase {
  const char* Name;
  unsigned OursMs;
  int OtherMs;
  bool OursFirst;
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.Name; }

class Turn : public testing::TestWithParam<TurnCase> {};

TEST_P(Turn, AHeldUpProgramTicksInTheOrderTheTimersFellDue) {
  const TurnCase& c = GetParam();
  std::vector<std::string> order;
  TTimer timer(nullptr);
  timer.OnTimer = [&](platform::TObject*) {
    order.push_back("ours");
    timer.SetEnabled(false);
  };
  timer.SetInterval(c.OursMs);
  QTimer::singleShot(c.OtherMs, Qt::PreciseTimer, [&] { order.push_back("other"); });
  // Busy past both due times, without a look at the events.
  const auto until = beat::Clock::now() + std::chrono::milliseconds(std::max<int>(static_cast<int>(c.OursMs), c.OtherMs) + 100);
  while (beat::Clock::now() < until) {
  }
  ASSERT_TRUE(RunUntil([&] { return order.size() == 2; }, 2s));
  EXPECT_EQ(order.front(), c.OursFirst ? "ours" : "other");
}

INSTANTIATE_TEST_SUITE_P(Order, Turn,
                         testing::Values(TurnCase{"OursDueFirst", 100, 130, true},
                                         TurnCase{"OtherDueFirst", 130, 100, false}),
                         [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.Name); });

// --- After a hold-up ------------------------------------------------------------------------

// A program held up past its due times, or a tick whose own handler runs long, gives one late
// tick; the next one comes at least half an interval after it, then the ticks are back on the
// beat of a plain periodic QTimer started with the timer (its ticks before the hold-up: after
// one, a QTimer starts a new beat of its own).
struct StallCase {
  const char* Name;
  double HeldUpUntil;  // after the second tick, the program does nothing until so many intervals after it; 0: no hold-up
  double HandlerRuns;  // how long the second tick's own handler runs, in intervals
};

void PrintTo(const StallCase& c, std::ostream* out) { *out << c.Name; }

class Stall : public testing::TestWithParam<StallCase> {};

void BusyUntil(beat::Clock::time_point until) {
  while (beat::Clock::now() < until) {
  }
}

double Ms(beat::Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TEST_P(Stall, TheTickAfterALateOneKeepsHalfAnIntervalAwayThenTheBeatGoesOn) {
  const StallCase& c = GetParam();
  constexpr int kIntervalMs = 200;
  constexpr double kAllowanceMs = 25;  // for a loaded machine
  const auto interval = std::chrono::milliseconds(kIntervalMs);
  struct Handled {
    beat::Clock::time_point Start;
    beat::Clock::time_point End;
  };
  std::vector<Handled> ticks;
  TTimer timer(nullptr);
  timer.OnTimer = [&](platform::TObject*) {
    const auto start = beat::Clock::now();
    if (ticks.size() == 1) {
      BusyUntil(start + std::chrono::duration_cast<beat::Clock::duration>(c.HandlerRuns * interval));
      if (c.HeldUpUntil > 0)
        QTimer::singleShot(0, Qt::PreciseTimer, [&, start] {
          BusyUntil(start + std::chrono::duration_cast<beat::Clock::duration>(c.HeldUpUntil * interval));
        });
    }
    ticks.push_back({start, beat::Clock::now()});
  };
  std::vector<beat::Clock::time_point> referenceTicks;
  QTimer reference;
  reference.setTimerType(Qt::PreciseTimer);
  QObject::connect(&reference, &QTimer::timeout, [&] { referenceTicks.push_back(beat::Clock::now()); });
  timer.SetInterval(kIntervalMs);
  reference.start(interval);
  ASSERT_TRUE(RunUntil([&] { return ticks.size() >= 5; }, 5s));
  reference.stop();

  // The beat: the reference's two ticks before the hold-up, each on it or a little late.
  ASSERT_GE(referenceTicks.size(), 2u);
  const auto beatAt = std::min(referenceTicks[0] - interval, referenceTicks[1] - 2 * interval);
  const size_t late = c.HeldUpUntil > 0 ? 2 : 1;  // the tick held up, or the one that ran long
  const auto earliest = ticks[late].End + interval / 2;
  const long firstBeat = static_cast<long>(std::ceil(Ms(earliest - beatAt) / kIntervalMs));
  for (size_t i = late + 1; i < ticks.size(); ++i) {
    const double gap = Ms(ticks[i].Start - ticks[i - 1].End);
    EXPECT_GE(gap, kIntervalMs / 2.0 - 1) << "tick " << i + 1 << " came " << gap << " ms after the one before ended";
    const auto due = beatAt + (firstBeat + static_cast<long>(i - late - 1)) * interval;
    EXPECT_NEAR(Ms(ticks[i].Start - due), 0, kAllowanceMs) << "tick " << i + 1 << " is off the beat";
  }
}

INSTANTIATE_TEST_SUITE_P(
    HeldUp, Stall,
    testing::Values(
        // Before, the next beat came a fifth of an interval after the late tick.
        StallCase{"TillJustBeforeADueTime", 2.8, 0},
        // The next beat is far enough: nothing is left out.
        StallCase{"TillJustAfterADueTime", 2.2, 0},
        StallCase{"InItsOwnHandlerTillJustBeforeADueTime", 0, 0.8}),
    [](const testing::TestParamInfo<StallCase>& info) { return std::string(info.param.Name); });

// --- Sleeping -----------------------------------------------------------------------------------

// How often the event loop wakes while it runs for duration, with nothing else to do.
int WakesDuring(std::chrono::milliseconds duration) {
  QEventLoop loop;
  int wakes = 0;
  const auto connection =
      QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakes; });
  QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(connection);
  return wakes;
}

TEST(TimerSleep, AnIdleTimerDoesNotWakeTheProgram) {
  QCoreApplication::processEvents();
  const int quiet = WakesDuring(600ms);  // no timer at all

  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&](platform::TObject*) { ++ticks; };
  timer.SetInterval(50);
  const int running = WakesDuring(600ms);
  EXPECT_GE(ticks, 10);
  ASSERT_GE(running, quiet + 10) << "the count of wakes cannot see a 50 ms timer";

  timer.SetIdle(true);
  EXPECT_EQ(timer.RemainingTime(), -1);
  ticks = 0;
  const int idle = WakesDuring(600ms);
  EXPECT_EQ(ticks, 0);
  EXPECT_LE(idle, quiet + 1) << "an idle timer woke the program " << idle << " times, against " << quiet
                             << " with no timer";

  timer.SetIdle(false);
  timer.SetEnabled(false);
  EXPECT_EQ(timer.RemainingTime(), -1);
  const int off = WakesDuring(600ms);
  EXPECT_EQ(ticks, 0);
  EXPECT_LE(off, quiet + 1);
}

TEST(TimerSleep, EachTickWakesTheProgramOnceAsAPlainQTimerDoes) {
  QCoreApplication::processEvents();
  int referenceTicks = 0;
  QTimer reference;
  reference.setTimerType(Qt::PreciseTimer);
  QObject::connect(&reference, &QTimer::timeout, [&] { ++referenceTicks; });
  reference.start(25ms);
  const int withReference = WakesDuring(1000ms);
  reference.stop();

  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&](platform::TObject*) { ++ticks; };
  timer.SetInterval(25);
  const int withOurs = WakesDuring(1000ms);
  ASSERT_GE(referenceTicks, 30);
  EXPECT_GE(ticks, 30);
  EXPECT_LE(withOurs, withReference + 5) << ticks << " ticks woke the program " << withOurs << " times; "
                                          << referenceTicks << " of a plain QTimer, " << withReference << " times";
}

TEST(TimerSleep, AHandlerMayFreeItsTimer) {
  auto* timer = new TTimer(nullptr);
  bool freed = false;
  timer->OnTimer = [&freed, timer](platform::TObject*) {
    freed = true;
    delete timer;  // frees this handler too: the last thing it does
  };
  timer->SetInterval(20);
  ASSERT_TRUE(RunUntil([&] { return freed; }, 2s));
  QCoreApplication::processEvents();  // nothing of the timer may run after it is gone
}

}  // namespace
