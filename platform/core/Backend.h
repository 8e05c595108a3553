// What the core asks of the toolkit it runs on. Each backend (platform/qt) is one folder that
// implements these classes; the program gets the one it is linked with.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

/// The monotonic clock that timers count in.
using TClock = std::chrono::steady_clock;

/// A timer's alarm in the toolkit's event loop.
class TTimerPeer {
 public:
  virtual ~TTimerPeer() = default;
  /// Calls the timer's tick once, from the event loop, at due or as soon after it as the
  /// program can; replaces the alarm set before.
  virtual void Arm(TClock::time_point due) = 0;
  /// Clears the alarm: no tick until the next Arm.
  virtual void Disarm() = 0;
};

/// The toolkit under the core.
class NEWTRACKBAR_EXPORT TBackend {
 public:
  virtual ~TBackend() = default;
  /// The time now in the clock that timers count in.
  virtual TClock::time_point Now() const { return TClock::now(); }
  /// A disarmed alarm that calls tick when it goes off.
  virtual std::unique_ptr<TTimerPeer> NewTimer(std::function<void()> tick) = 0;
};

/// The backend in use: the one set by SetBackend, else the program's default one.
NEWTRACKBAR_EXPORT TBackend& Backend();
/// Uses backend from now on (tests use a fake one); nullptr goes back to the default.
NEWTRACKBAR_EXPORT void SetBackend(TBackend* backend);
/// The backend the program is linked with; each backend folder defines it.
TBackend& DefaultBackend();

}  // namespace platform
