// Label painting: background, then the caption from the top-left.
#include "platform/core/Label.h"

#include <cstddef>

namespace platform {

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
  SetBounds(0, 0, 65, 13);
  // A label takes no input; presses go to whatever lies beneath.
  Peer()->SetMouseTransparent(true);
  // The label fills its background before its text: nothing beneath it needs painting.
  Peer()->SetOpaque(true);
}

void TLabel::SetCaption(const std::string& v) {
  if (v == FCaption) return;
  FCaption = v;
  Invalidate();
}

void TLabel::SetFont(const TFont& f) {
  FCanvas.Font() = f;
  Invalidate();
}

void TLabel::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Invalidate();
}

TAccessibleFacts TLabel::AccessibleFacts() const {
  TAccessibleFacts facts = TControl::AccessibleFacts();
  facts.Role = TAccessibleRole::Label;
  if (facts.Name.empty()) {
    // An "&" that another does not follow marks the access key and is not shown.
    for (std::size_t i = 0; i < FCaption.size(); ++i) {
      if (FCaption[i] != '&' || (i + 1 < FCaption.size() && FCaption[i + 1] == '&')) facts.Name += FCaption[i];
    }
  }
  return facts;
}

void TLabel::PaintControl(TPaintPeer& peer) {
  FCanvas.BeginPaint(&peer);
  FCanvas.Brush().Color = FColor;
  FCanvas.FillRect(ClientRect());
  FCanvas.TextRect(ClientRect(), FCaption, tfLeft | tfMnemonic);
  FCanvas.EndPaint();
}

}  // namespace platform
