// The timer's countdown rules: a new interval restarts it, the same one does not, and an idle
// timer keeps its beat.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include "platform/Timer.h"

namespace {

using platform::TTimer;

// Waits until the timer ticks, up to a deadline; the time of the tick.
qint64 WaitForTick(QElapsedTimer& clock, int& ticks) {
  const int before = ticks;
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > before; }, 5000));
  return clock.elapsed();
}

TEST(Timer, SameIntervalKeepsTheCountdownAndANewOneRestartsIt) {
  TTimer timer(nullptr);
  timer.SetInterval(400);
  QTest::qWait(150);
  const int left = timer.RemainingTime();
  timer.SetInterval(400);
  EXPECT_LE(timer.RemainingTime(), left);
  timer.SetInterval(500);
  EXPECT_GT(timer.RemainingTime(), 450);
}

TEST(Timer, IdleTimerDoesNotTickAndResumesOnItsBeat) {
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&](platform::TObject*) { ++ticks; };
  QElapsedTimer clock;
  clock.start();
  timer.SetInterval(200);
  const qint64 beat = WaitForTick(clock, ticks);
  timer.SetIdle(true);
  EXPECT_EQ(timer.RemainingTime(), -1);
  const int ticksAtRest = ticks;
  QTest::qWait(500);
  EXPECT_EQ(ticks, ticksAtRest) << "an idle timer must not wake the program";

  timer.SetIdle(false);
  const qint64 since = clock.elapsed() - beat;
  // The next tick falls on the beat the timer would have kept had it ticked all along.
  const qint64 expected = 200 - since % 200;
  EXPECT_NEAR(timer.RemainingTime(), expected, 25);
  WaitForTick(clock, ticks);
  // Then it ticks at its interval again.
  EXPECT_NEAR(timer.RemainingTime(), 200, 25);
}

TEST(Timer, NewIntervalWhileIdleStartsTheBeatAfresh) {
  TTimer timer(nullptr);
  timer.SetInterval(300);
  timer.SetIdle(true);
  QTest::qWait(120);
  timer.SetInterval(700);  // restarts the countdown, still without waking
  EXPECT_EQ(timer.RemainingTime(), -1);
  QTest::qWait(100);
  timer.SetIdle(false);
  EXPECT_NEAR(timer.RemainingTime(), 600, 25);
}

}  // namespace
