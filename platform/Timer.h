// A timer component that ticks from the event loop.
#pragma once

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

  TNotifyEvent OnTimer;

 private:
  void Restart();
  std::unique_ptr<QTimer> FTimer;
  unsigned FInterval = 1000;
  bool FEnabled = true;
};

}  // namespace platform
