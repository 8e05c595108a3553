// The timer's rules on a fake backend, with no toolkit and no event loop: where each tick is
// due after a start, a new interval, a late tick, a long handler, a rest and a pause. The beat
// against a real event loop is TimerTest's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/core/Timer.h"
#include "tests/support/FakeBackend.h"

// This program has no backend but the fake one.
platform::TBackend& platform::DefaultBackend() { std::abort(); }

namespace {

using namespace std::chrono_literals;
using platform::TClock;
using platform::TTimer;

class TimerRules : public testing::Test {
 protected:
  TimerRules() {
    timer.SetInterval(300);
    origin = backend.Now();
    timer.OnTimer = [this](platform::TObject*) {
      ++ticks;
      backend.Advance(handlerRuns);
    };
  }
  testsupport::FakeBackend::Alarm& Alarm() { return *backend.Alarms().at(0); }
  // Where the next tick is due, in milliseconds after origin; -1 while none is.
  long long DueMs() {
    if (!Alarm().Due) return -1;
    return std::chrono::duration_cast<std::chrono::milliseconds>(*Alarm().Due - origin).count();
  }

  testsupport::FakeBackend backend;
  TTimer timer{nullptr};
  TClock::time_point origin;
  int ticks = 0;
  TClock::duration handlerRuns{};
};

TEST_F(TimerRules, TheFirstTickIsOneIntervalAfterTheStartAndTheNextOneTheNextPointOfTheGrid) {
  EXPECT_EQ(DueMs(), 300);
  EXPECT_EQ(timer.RemainingTime(), 300);
  backend.Advance(100ms + 400us);
  EXPECT_EQ(timer.RemainingTime(), 200) << "rounded up";
  backend.GoOff(Alarm());
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(DueMs(), 600);
}

struct IntervalCase {
  const char* name;
  unsigned interval;  // set 100 ms after the start of a 300 ms timer
  long long due;      // ms after the start
  int arms;           // how many times the alarm was set in all
};

class TimerInterval : public TimerRules, public testing::WithParamInterface<IntervalCase> {};

TEST_P(TimerInterval, ANewIntervalRestartsTheCountdownAndTheSameOneDoesNot) {
  backend.Advance(100ms);
  timer.SetInterval(GetParam().interval);
  EXPECT_EQ(DueMs(), GetParam().due);
  EXPECT_EQ(Alarm().Arms, GetParam().arms);
}

INSTANTIATE_TEST_SUITE_P(Rules, TimerInterval,
                         testing::Values(IntervalCase{"Same", 300, 300, 2},
                                         IntervalCase{"Longer", 500, 600, 3},
                                         IntervalCase{"Shorter", 50, 150, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LateCase {
  const char* name;
  std::chrono::milliseconds late;     // past the first due time, at 300 ms
  std::chrono::milliseconds handler;  // how long the handler runs
  long long next;                     // ms after the start
};

class TimerLate : public TimerRules, public testing::WithParamInterface<LateCase> {};

// A tick handled late, even by several beats, is one tick; the next one is the first point of
// the grid at least half an interval after the latest tick ended.
TEST_P(TimerLate, TheTickAfterALateOneKeepsHalfAnIntervalAway) {
  handlerRuns = GetParam().handler;
  backend.GoOff(Alarm(), GetParam().late);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(DueMs(), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(Rules, TimerLate,
                         testing::Values(LateCase{"OnTime", 0ms, 0ms, 600},
                                         LateCase{"LessThanHalfLate", 140ms, 0ms, 600},
                                         LateCase{"MoreThanHalfLate", 160ms, 0ms, 900},
                                         LateCase{"SeveralBeatsLate", 1000ms, 0ms, 1500},
                                         LateCase{"HandlerRunsLong", 0ms, 200ms, 900}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimerRules, AnIdleTimerSetsNoAlarmYetKeepsItsBeat) {
  timer.SetIdle(true);
  EXPECT_EQ(DueMs(), -1);
  EXPECT_EQ(timer.RemainingTime(), -1);
  backend.Advance(1000ms);
  timer.SetIdle(false);
  EXPECT_EQ(DueMs(), 1200);
}

TEST_F(TimerRules, ADisabledTimerSetsNoAlarmAndEnablingItRestartsTheCountdown) {
  backend.Advance(100ms);
  timer.SetEnabled(false);
  EXPECT_EQ(DueMs(), -1);
  EXPECT_EQ(timer.RemainingTime(), -1);
  backend.Advance(50ms);
  timer.SetEnabled(true);
  EXPECT_EQ(DueMs(), 450);
}

TEST_F(TimerRules, AHandlerMayFreeItsTimer) {
  auto* own = new TTimer(nullptr);
  own->SetInterval(100);
  own->OnTimer = [own](platform::TObject*) { delete own; };
  ASSERT_EQ(backend.Alarms().size(), 2u);
  const auto alarm = backend.Alarms().at(1);
  backend.GoOff(*alarm);
  EXPECT_EQ(backend.Alarms().size(), 1u) << "the freed timer's alarm is gone";
}

}  // namespace
