// The Qt 6 backend: the event loop's alarms for the core's timers, painting on bitmaps, and the
// palette's system colours.
#pragma once

#include "platform/core/Backend.h"

namespace platform {

class QtBackend : public TBackend {
 public:
  std::unique_ptr<TTimerPeer> NewTimer(std::function<void()> tick) override;
  TControlPeer* NewControl(TControl& control) override;
  std::unique_ptr<TPaintPeer> NewPainter(TPixels& pixels) override;
  TColor SystemColor(unsigned index) const override;
};

}  // namespace platform
