// A timer component that ticks from the event loop.
#pragma once

#include <chrono>
#include <memory>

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
  using TClock = std::chrono::steady_clock;

  void Restart();
  // Sets the alarm for the first beat after now, or clears it while the timer must not tick.
  void Arm();
  void Approach();
  void Tick();

  // The beat is a grid: FOrigin plus whole intervals, counted in the monotonic clock to the
  // nanosecond. A tick is due at a point of the grid, whenever it is handled.
  TClock::time_point FOrigin;
  TClock::time_point FDue;
  bool FArmed = false;
  bool FTicking = false;  // inside OnTimer: nothing is armed until it returns
  // False once the timer is freed, which its own OnTimer may do.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  // A QTimer brings the timer to its due time, less than a millisecond early, among the
  // program's other timers in the order they fall due; a timer descriptor that the event loop
  // watches then ticks at the due time itself.
  std::unique_ptr<QTimer> FApproach;
  int FAlarm = -1;
  std::unique_ptr<QSocketNotifier> FNotifier;
  unsigned FInterval = 1000;
  bool FEnabled = true;
  bool FIdle = false;
};

}  // namespace platform
