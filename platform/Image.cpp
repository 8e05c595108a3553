// Picture control painting and its drawing surface.
#include "platform/Image.h"

#include <QPainter>

#include "platform/Bitmap.h"
#include "platform/Exceptions.h"

namespace platform {

// Paints the held picture within the control's size and lets a drawing failure out once; a change
// of picture re-arms that report and requests a repaint.
TImage::TImage(TComponent* AOwner) : TControl(AOwner) {
  SetBounds(0, 0, 105, 105);
  FPicture.OnChange = [this] {
    FFailureReported = false;
    Invalidate();
  };
}

TCanvas& TImage::Canvas() {
  if (FPicture.Graphic() == nullptr) {
    FPicture.SetGraphic(std::make_unique<TBitmap>(Width(), Height()));
  }
  // A picture of another kind, such as a JPEG, is not converted: the cast gives null and the call
  // throws.
  auto* bitmap = dynamic_cast<TBitmap*>(FPicture.Graphic());
  if (bitmap == nullptr) throw Exception("Seule une image bitmap peut être modifiée");
  return bitmap->Canvas();
}

void TImage::PaintControl(QPainter& painter) {
  TGraphic* g = FPicture.Graphic();
  if (g == nullptr) return;
  try {
    g->Draw(painter, 0, 0, Width(), Height());
  } catch (const std::exception&) {
    // A JPEG that failed to decode throws its stored error again at each draw, so repeats end here
    // instead of raising one error per repaint.
    if (FFailureReported) return;
    FFailureReported = true;
    throw;
  }
}

}  // namespace platform
