// A panel: bevels, a background colour, a caption, and a virtual Paint on its canvas.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include "platform/core/Controls.h"

namespace platform {

/// A control that holds others and paints a flat area with bevels and a centred caption.
class NEWTRACKBAR_EXPORT TCustomPanel : public TWinControl {
 public:
  /// A panel owned by AOwner: button-face colour, a raised outer bevel one pixel wide.
  explicit TCustomPanel(TComponent* AOwner);

  /// The colour the inside is filled with.
  ///@{
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  ///@}
  /// The inner bevel, drawn inside the outer one.
  ///@{
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut v);
  ///@}
  /// The outer bevel, along the panel's edge.
  ///@{
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut v);
  ///@}
  /// The width of each bevel in pixels.
  ///@{
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int v);
  ///@}
  /// The text centred on the panel.
  ///@{
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);
  ///@}

  /// The canvas draws only while the panel paints.
  TCanvas& Canvas() { return FCanvas; }

 protected:
  /// The panel's own painting: outer bevel, inner bevel, the inside filled with Color, then the
  /// caption centred. Derived controls add their drawing after it.
  virtual void Paint();
  /// Paints through Canvas: runs Paint while the canvas draws.
  void PaintControl(TPaintPeer& peer) override;

 private:
  void Frame3D(TRect& rect, TColor topLeft, TColor bottomRight, int width);
  void Bevel(TRect& rect, TBevelCut cut);

  TControlCanvas FCanvas;
  TColor FColor = clBtnFace;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  int FBevelWidth = 1;
  std::string FCaption;
};

}  // namespace platform
