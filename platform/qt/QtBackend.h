// The Qt 6 backend: the event loop's alarms for the core's timers.
#pragma once

#include "platform/core/Backend.h"

namespace platform {

class QtBackend : public TBackend {
 public:
  std::unique_ptr<TTimerPeer> NewTimer(std::function<void()> tick) override;
};

}  // namespace platform
