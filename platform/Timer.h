// A timer component that ticks from the event loop.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "platform/Component.h"

class QSocketNotifier;
class QTimer;

namespace platform {

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  unsigned Interval() const { return FInterval; }
  // Setting the interval it already has does nothing; a new interval restarts the countdown.
  void SetInterval(unsigned ms);
  bool Enabled() const { return FEnabled; }
  // Enabling a timer restarts its countdown.
  void SetEnabled(bool v);
  // An idle timer does not wake the program, yet keeps its beat: once it is no longer idle,
  // its next tick falls when it would have fallen had it ticked all along. For owners whose
  // ticks would change nothing for a while.
  bool Idle() const { return FIdle; }
  void SetIdle(bool v);
  // Milliseconds until the next tick, rounded up; 0 when it is due; -1 while the timer is idle
  // or off.
  int RemainingTime() const;

  TNotifyEvent OnTimer;

 private:
  using TClock = std::chrono::steady_clock;  // the clock of NextBeat (BeatGrid.h)

  void Restart();
  // Sets the alarms for the next tick, or clears them while the timer must not tick.
  void Arm();
  // The first point of the grid after now and at least half an interval after the latest tick
  // ended.
  TClock::time_point NextDue(TClock::time_point now) const;
  void Tick();

  // The beat is a grid: FOrigin plus whole intervals, counted in the monotonic clock to the
  // nanosecond. A tick is due at a point of the grid, whenever it is handled.
  TClock::time_point FOrigin;
  TClock::time_point FDue;
  // When the latest tick's handler returned. A tick handled late, or one whose handler ran
  // long, is followed by the first point of the grid at least half an interval later, so that
  // what two ticks show never comes almost at once; on time, that is simply the next point.
  std::optional<TClock::time_point> FLastTick;
  bool FArmed = false;
  bool FTicking = false;  // inside OnTimer: nothing is armed until it returns
  // False once the timer is freed, which its own OnTimer may do.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  // Two alarms are set for each due time; the tick sets both again, so only one of them wakes
  // the program. A timer descriptor that the event loop watches goes off at the due time
  // itself and ticks. A QTimer goes off at the due time rounded up to the millisecond: in a
  // program held up past the due time, it ticks in its turn among the program's other timers,
  // in the order they fell due, where the descriptor, served before any timer, would jump the
  // queue.
  int FAlarm = -1;
  std::unique_ptr<QSocketNotifier> FNotifier;
  std::unique_ptr<QTimer> FInTurn;
  unsigned FInterval = 1000;
  bool FEnabled = true;
  bool FIdle = false;
};

}  // namespace platform
