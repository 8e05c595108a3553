// Timer whose ticks fall on a grid of due times in the monotonic clock, to the nanosecond; the
// backend's alarm wakes the program for each one.
#include "platform/core/Timer.h"

#include <algorithm>
#include <climits>

#include "platform/core/BeatGrid.h"
#include "platform/core/Guard.h"

namespace platform {

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FAlarm(Backend().NewTimer([this] { Tick(); })) {
  Restart();
}

TTimer::~TTimer() { *FAlive = false; }

void TTimer::SetInterval(unsigned ms) {
  // After a late tick the next one may lie up to one and a half intervals ahead, a time that
  // RemainingTime and the backend's alarms count in an int of milliseconds.
  ms = std::min(ms, static_cast<unsigned>(INT_MAX / 2));
  if (ms == FInterval) return;
  FInterval = ms;
  Restart();
}

void TTimer::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  Restart();
}

void TTimer::SetIdle(bool v) {
  if (v == FIdle) return;
  FIdle = v;
  Arm();
}

void TTimer::Restart() {
  FOrigin = Backend().Now();
  Arm();
}

TClock::time_point TTimer::NextDue(TClock::time_point now) const {
  // Inside a tick, the tick under way is the latest one.
  return NextBeat(FOrigin, std::chrono::milliseconds(FInterval), now, FTicking ? now : FLastTick);
}

void TTimer::Arm() {
  if (FTicking) return;  // the tick arms the next beat once its handler returns
  FArmed = FEnabled && FInterval > 0 && !FIdle;
  if (FArmed) {
    FDue = NextDue(Backend().Now());
    FAlarm->Arm(FDue);
  } else {
    FAlarm->Disarm();
  }
}

void TTimer::Tick() {
  if (!FArmed) return;
  FArmed = false;
  FTicking = true;
  const std::shared_ptr<bool> alive = FAlive;
  // A tick handled late, even by several beats, is one tick; the next one keeps the beat.
  Guarded([this] {
    if (OnTimer) OnTimer(this);
  });
  if (!*alive) return;
  FTicking = false;
  FLastTick = Backend().Now();
  Arm();
}

int TTimer::RemainingTime() const {
  using namespace std::chrono;
  if (!FEnabled || FInterval == 0 || FIdle) return -1;
  const auto now = Backend().Now();
  // Inside a tick the next one is not yet armed: it falls on the next beat.
  const auto due = FArmed ? FDue : NextDue(now);
  if (due <= now) return 0;
  return static_cast<int>(ceil<milliseconds>(due - now).count());
}

}  // namespace platform
