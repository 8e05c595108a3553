// Label painting: background, then the caption from the top-left.
#include "platform/core/Label.h"

#include <QRegularExpression>
#include <QString>

namespace platform {

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
  SetBounds(0, 0, 65, 13);
  // A label takes no input; presses go to whatever lies beneath.
  Widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The label fills its background before its text: nothing beneath it needs painting.
  Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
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
  if (facts.Name.empty()) facts.Name = QString::fromStdString(FCaption).remove(QRegularExpression("&(?!&)")).toStdString();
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
