// Picture control painting and its drawing surface.
#include "platform/core/Image.h"

#include "platform/core/Bitmap.h"
#include "platform/core/Exceptions.h"

namespace platform {

TImage::TImage(TComponent* AOwner) : TControl(AOwner) {
  SetBounds(0, 0, 105, 105);
  FPicture.OnChange = [this] {
    FFailureReported = false;
    UpdateOpacity(true);
    // A new picture shows at once, so that a sequence of pictures costs one paint each and
    // no trip through the event queue; drawing on the picture's canvas, which often comes in
    // many small steps, is painted once they are done.
    const bool replaced = FPicture.Generation() != FShownGeneration;
    FShownGeneration = FPicture.Generation();
    if (replaced) {
      Repaint();
    } else {
      Invalidate();
    }
  };
}

TCanvas& TImage::Canvas() {
  if (FPicture.Graphic() == nullptr) {
    FPicture.SetGraphic(std::make_unique<TBitmap>(Width(), Height()));
  }
  auto* bitmap = dynamic_cast<TBitmap*>(FPicture.Graphic());
  if (bitmap == nullptr) throw Exception("Seule une image bitmap peut être modifiée");
  return bitmap->Canvas();
}

TAccessibleFacts TImage::AccessibleFacts() const {
  TAccessibleFacts facts = TControl::AccessibleFacts();
  facts.Role = TAccessibleRole::Graphic;
  return facts;
}

void TImage::UpdateWidget() {
  TControl::UpdateWidget();
  // A control grown past its picture no longer has every pixel covered.
  UpdateOpacity(!FFailureReported);
}

void TImage::UpdateOpacity(bool pictureDrawn) {
  TControlPeer* peer = Peer();
  if (peer == nullptr) return;
  const TGraphic* g = FPicture.Graphic();
  const bool covers = pictureDrawn && g != nullptr && g->Opaque() && g->Width() >= Width() &&
                      g->Height() >= Height();
  if (peer->Opaque() == covers) return;
  peer->SetOpaque(covers);
  // Turning opacity off: paint again so that the background fills what the picture did not.
  if (!covers) peer->Invalidate();
}

void TImage::PaintControl(TPaintPeer& peer) {
  TGraphic* g = FPicture.Graphic();
  if (g == nullptr) return;
  try {
    g->Draw(peer, 0, 0, Width(), Height());
  } catch (const std::exception&) {
    UpdateOpacity(false);
    if (FFailureReported) return;
    FFailureReported = true;
    throw;
  }
}

}  // namespace platform
