// A timer component that ticks from the event loop.
#pragma once

#include <chrono>
#include <memory>

#include "platform/Component.h"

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
  void SetEnabled(bool v);
  // An idle timer does not wake the program, yet keeps its beat: once it is no longer idle,
  // its next tick falls when it would have fallen had it ticked all along. For owners whose
  // ticks would change nothing for a while.
  bool Idle() const { return FIdle; }
  void SetIdle(bool v);
  // Milliseconds until the next tick; -1 while the timer is idle or off.
  int RemainingTime() const;

  TNotifyEvent OnTimer;

 private:
  void Restart();
  void Tick();
  std::unique_ptr<QTimer> FTimer;
  unsigned FInterval = 1000;
  bool FEnabled = true;
  bool FIdle = false;
  // When the current beat started: the latest tick, or the latest restart of the countdown.
  std::chrono::steady_clock::time_point FBeat;
};

}  // namespace platform
