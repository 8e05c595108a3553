// A panel: bevels, a background colour, a caption, and a virtual Paint on its canvas.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include "platform/Controls.h"

namespace platform {

class NEWTRACKBAR_EXPORT TCustomPanel : public TWinControl {
 public:
  explicit TCustomPanel(TComponent* AOwner);

  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut v);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut v);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int v);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);

  // The canvas draws only while the panel paints.
  TCanvas& Canvas() { return FCanvas; }

 protected:
  // The panel's own painting: outer bevel, inner bevel, the inside filled with Color, then the
  // caption centred. Derived controls add their drawing after it.
  virtual void Paint();
  void PaintControl(QPainter& painter) override;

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
