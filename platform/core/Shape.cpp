// Shape painting: a rectangle along the control's bounds.
#include "platform/core/Shape.h"

namespace platform {

TShape::TShape(TComponent* AOwner) : TControl(AOwner) {
  SetBounds(0, 0, 65, 65);
  // The shape is a frame over other controls; the pointer goes through it.
  Peer()->SetMouseTransparent(true);
}

void TShape::SetPen(const TPen& p) {
  FCanvas.Pen() = p;
  Invalidate();
}

void TShape::SetBrush(const TBrush& b) {
  FCanvas.Brush() = b;
  Invalidate();
}

void TShape::PaintControl(TPaintPeer& peer) {
  FCanvas.BeginPaint(&peer);
  const int inset = FCanvas.Pen().Width / 2;
  FCanvas.Rectangle(inset, inset, Width() - inset, Height() - inset);
  FCanvas.EndPaint();
}

TAccessibleFacts TShape::AccessibleFacts() const {
  TAccessibleFacts facts = TControl::AccessibleFacts();
  facts.Decorative = true;
  return facts;
}

}  // namespace platform
