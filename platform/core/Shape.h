// A rectangle shape: outline in its pen, inside in its brush (clear: nothing).
#pragma once

#include "platform/core/Controls.h"

namespace platform {

class TShape : public TControl {
 public:
  explicit TShape(TComponent* AOwner);

  TPen& Pen() { return FCanvas.Pen(); }
  TBrush& Brush() { return FCanvas.Brush(); }
  void SetPen(const TPen& p);
  void SetBrush(const TBrush& b);
  // A shape only decorates: assistive technologies do not see it.
  TAccessibleFacts AccessibleFacts() const override;

 protected:
  void PaintControl(TPaintPeer& peer) override;

 private:
  TControlCanvas FCanvas;
};

}  // namespace platform
