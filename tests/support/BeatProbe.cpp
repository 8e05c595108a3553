/*
 * Runs a timer through jog and rest cycles beside a steady reference timer, then works out how far
 * each tick fell from its due time. The driver alternates between Tick, which ends a jog by
 * putting the timer to rest, and a randomly delayed wake-up that begins the next one. Judge and
 * SpreadOf work afterwards on the recorded run.
 */
#include "tests/support/BeatProbe.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace beat {

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The number of the beat nearest t: t is due at origin + beat * interval.
long BeatOf(const Run& run, Clock::time_point t) {
  // The interval must not be zero. With 100 ms, a tick 160 ms after the origin belongs to beat 2
  // and counts as 40 ms early, not 60 ms late.
  return std::lround(Ms(t - run.Origin) / static_cast<double>(run.Interval.count()));
}

}  // namespace

Driver::Driver(Controls controls, std::chrono::milliseconds interval, int cycles, std::uint32_t seed)
    : FControls(std::move(controls)), FCycles(cycles), FRandom(seed) {
  FRun.Interval = interval;
  FReference.setTimerType(Qt::PreciseTimer);
  FReference.setInterval(interval);
  QObject::connect(&FReference, &QTimer::timeout, [this] { FRun.Reference.push_back(Clock::now()); });
  FWake.setTimerType(Qt::PreciseTimer);
  FWake.setSingleShot(true);
  QObject::connect(&FWake, &QTimer::timeout, [this] { Resume(); });
}

void Driver::Start() {
  FJogTicksLeft = 1;
  const auto before = Clock::now();
  FControls.SetInterval(static_cast<unsigned>(FRun.Interval.count()));
  FReference.start();
  FRun.Origin = before + (Clock::now() - before) / 2;
}

void Driver::Tick() {
  if (FDone) return;
  FRun.Ticks.push_back(Clock::now());
  FRun.CycleOf.push_back(FCycle);
  // A tick that comes during a rest is still recorded, but takes the count below zero and so does
  // not start a second rest.
  if (--FJogTicksLeft == 0) Rest();
}

void Driver::Rest() {
  // The release: the tick that finds the jog at rest lets the timer sleep.
  FControls.SetIdle(true);
  if (FCycle == FCycles) {
    FDone = true;
    FReference.stop();
    return;
  }
  FWake.start(std::uniform_int_distribution<int>(50, 600)(FRandom));
}

void Driver::Resume() {
  // A move off the centre: the timer wakes, and the move writes the interval it already has.
  ++FCycle;
  FJogTicksLeft = std::bernoulli_distribution(0.25)(FRandom) ? 2 : 1;
  FControls.SetIdle(false);
  FControls.SetInterval(static_cast<unsigned>(FRun.Interval.count()));
}

Judged Judge(const Run& run) {
  std::map<long, Clock::time_point> reference;
  Judged judged;
  for (const Clock::time_point r : run.Reference) {
    const long beat = BeatOf(run, r);
    // emplace keeps the first reference tick when two fall on the same beat.
    reference.emplace(beat, r);
    judged.ReferenceLateness.push_back(Ms(r - (run.Origin + beat * run.Interval)));
  }
  for (const Clock::time_point t : run.Ticks) {
    const long beat = BeatOf(run, t);
    judged.Lateness.push_back(Ms(t - (run.Origin + beat * run.Interval)));
    const auto r = reference.find(beat);
    judged.Paired.push_back(r != reference.end());
    judged.AgainstReference.push_back(r != reference.end() ? Ms(t - r->second) : 0.0);
  }
  return judged;
}

Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  // An even count gives the upper of the two middle values: 1, 2, 3, 4 has median 3.
  return {values.front(), values[values.size() / 2], values.back()};
}

}  // namespace beat
