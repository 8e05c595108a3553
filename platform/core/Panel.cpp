// Panel painting: bevels drawn edge by edge, then the background and the caption.
#include "platform/core/Panel.h"

#include <algorithm>


namespace platform {

// Holds the panel's look and paints it. Each setter returns early when the value is unchanged,
// otherwise stores it and asks for a repaint. PaintControl opens the canvas and runs the virtual
// Paint, which passes one rectangle through both bevels; each shrinks it, and the fill and caption
// use what remains.
TCustomPanel::TCustomPanel(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 185, 41);
  // Paint covers every pixel (bevels, then the inside in Color), so nothing beneath the panel
  // needs painting first, as when its thumb moves.
  Peer()->SetOpaque(true);
}

void TCustomPanel::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut v) {
  if (v == FBevelInner) return;
  FBevelInner = v;
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut v) {
  if (v == FBevelOuter) return;
  FBevelOuter = v;
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int v) {
  // Zero and negative widths become 1 before the comparison, so setting 0 on a one-pixel bevel
  // repaints nothing.
  v = std::max(v, 1);
  if (v == FBevelWidth) return;
  FBevelWidth = v;
  Invalidate();
}

void TCustomPanel::SetCaption(const std::string& v) {
  if (v == FCaption) return;
  FCaption = v;
  Invalidate();
}

void TCustomPanel::PaintControl(TPaintPeer& peer) {
  FCanvas.BeginPaint(&peer);
  // Closes the canvas by destructor, so EndPaint also runs when an overriding Paint throws.
  struct EndPaint {
    TControlCanvas& c;
    ~EndPaint() { c.EndPaint(); }
  } end{FCanvas};
  Paint();
}

void TCustomPanel::Frame3D(TRect& r, TColor topLeft, TColor bottomRight, int width) {
  // Each pass draws a one-pixel ring and shrinks r for the caller: {0, 0, 185, 41} becomes {1, 1,
  // 184, 40}. A bevel too wide for the panel stops once r is empty.
  for (int i = 0; i < width && r.Width() > 0 && r.Height() > 0; ++i) {
    FCanvas.Pen().Width = 1;
    FCanvas.Pen().Color = topLeft;
    FCanvas.MoveTo(r.Left, r.Bottom - 1);
    FCanvas.LineTo(r.Left, r.Top);
    FCanvas.LineTo(r.Right - 1, r.Top);
    FCanvas.Pen().Color = bottomRight;
    FCanvas.LineTo(r.Right - 1, r.Bottom - 1);
    // Passes over the bottom-left corner where the first stroke began, so that pixel ends up in
    // bottomRight.
    FCanvas.LineTo(r.Left - 1, r.Bottom - 1);
    r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
}

void TCustomPanel::Bevel(TRect& rect, TBevelCut cut) {
  switch (cut) {
    case bvNone:
      return;
    case bvRaised:
      Frame3D(rect, clBtnHighlight, clBtnShadow, FBevelWidth);
      return;
    case bvLowered:
      Frame3D(rect, clBtnShadow, clBtnHighlight, FBevelWidth);
      return;
    case bvSpace:
      Frame3D(rect, FColor, FColor, FBevelWidth);
      return;
  }
}

void TCustomPanel::Paint() {
  TRect rect = ClientRect();
  Bevel(rect, FBevelOuter);
  Bevel(rect, FBevelInner);
  FCanvas.Brush().Color = FColor;
  FCanvas.Brush().Style = bsSolid;
  FCanvas.FillRect(rect);
  if (!FCaption.empty()) FCanvas.TextRect(rect, FCaption, tfCenter | tfVCenter);
}

}  // namespace platform
