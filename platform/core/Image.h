// A picture control: shows its picture at natural size from its top-left, cut to the control.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include "platform/core/Controls.h"
#include "platform/core/Picture.h"

namespace platform {

/// A control that shows a picture at its natural size from its top-left.
class NEWTRACKBAR_EXPORT TImage : public TControl {
 public:
  /// An empty image control owned by AOwner.
  explicit TImage(TComponent* AOwner);

  /// The picture on show; changing it repaints the control.
  TPicture& Picture() { return FPicture; }
  /// The picture's drawing surface: a picture that holds nothing becomes a bitmap of the
  /// control's size at that moment, which later resizes of the control leave as it is.
  TCanvas& Canvas();
  /// A picture, named by its accessible name.
  TAccessibleFacts AccessibleFacts() const override;

 protected:
  /// Draws the picture; a picture that fails to draw is reported once while it stays on show.
  void PaintControl(TPaintPeer& peer) override;
  /// Applies place, size and visibility, and the opacity the picture allows.
  void UpdateWidget() override;

 private:
  /// A picture that covers the whole control makes it opaque, so nothing beneath is painted
  /// before it; where the picture fails or leaves room, the parent's background shows again.
  void UpdateOpacity(bool pictureDrawn);

  TPicture FPicture;
  /// The picture on show failed to draw and that was reported: while it stays on show, later
  /// repaints do not report it again.
  bool FFailureReported = false;
  /// The picture generation seen at the last change.
  unsigned FShownGeneration = 0;
};

}  // namespace platform
