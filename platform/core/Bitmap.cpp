// Bitmaps over QImage, keeping their pixel format through resizes and copies.
#include "platform/core/Bitmap.h"

#include <QPainter>
#include <cstring>

#include "platform/core/Exceptions.h"

namespace platform {

QImage* TBitmapCanvas::Surface() const { return FOwner.FImage.isNull() ? nullptr : &FOwner.FImage; }

void TBitmapCanvas::Changed() {
  if (FOwner.OnChange) FOwner.OnChange();
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) : FFormat(format) {
  SetSize(width, height);
}

QImage::Format TBitmap::QtFormat(TPixelFormat format) {
  return format == pf15bit ? QImage::Format_RGB555 : QImage::Format_RGB32;
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto copy = std::make_unique<TBitmap>();
  copy->FFormat = FFormat;
  copy->FImage = FImage.copy();
  return copy;
}

void TBitmap::LoadFromFile(const std::string& fileName) {
  throw EInvalidGraphic("Format de bitmap non supporté : " + fileName);
}

void TBitmap::Draw(QPainter& painter, int x, int y, int maxWidth, int maxHeight) {
  if (FImage.isNull()) return;
  painter.drawImage(x, y, FImage, 0, 0, std::min(maxWidth, Width()), std::min(maxHeight, Height()));
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width() && height == Height()) return;
  if (width == 0 || height == 0) {
    FImage = QImage();
    if (OnChange) OnChange();
    return;
  }
  QImage resized(width, height, QtFormat(FFormat));
  resized.fill(Qt::white);
  if (!FImage.isNull()) {
    const int w = std::min(width, FImage.width());
    const int h = std::min(height, FImage.height());
    const int bytes = w * FImage.depth() / 8;
    for (int y = 0; y < h; ++y) std::memcpy(resized.scanLine(y), FImage.constScanLine(y), bytes);
  }
  FImage = std::move(resized);
  if (OnChange) OnChange();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (QtFormat(format) == QtFormat(FFormat)) {
    FFormat = format;
    return;
  }
  FFormat = format;
  if (FImage.isNull()) return;
  // Every pixel goes through the canvas, whose pixel rules are the bitmap's own whatever the
  // toolkit converts: 5-bit channels widen by bit replication, 8-bit ones keep their top 5 bits.
  QImage converted(FImage.width(), FImage.height(), QtFormat(format));
  TBitmap target;
  target.FFormat = format;
  target.FImage = converted;
  const TRect all{0, 0, Width(), Height()};
  target.Canvas().CopyRect(all, FCanvas, all);
  FImage = std::move(target.FImage);
}

void ReadBitmapData(TBitmap& target, const TBitmapData& data) {
  const bool complete = data.Width > 0 && data.Height > 0 &&
                        data.Pixels.size() == static_cast<size_t>(data.Width) * data.Height;
  if (!complete && !(data.Width == 0 && data.Height == 0)) {
    throw EInvalidGraphic("Données de bitmap incorrectes");
  }
  target.SetPixelFormat(data.Format);
  target.SetSize(data.Width, data.Height);
  TCanvas& c = target.Canvas();
  for (int y = 0; y < data.Height; ++y) {
    for (int x = 0; x < data.Width; ++x) c.SetPixel(x, y, data.Pixels[static_cast<size_t>(y) * data.Width + x]);
  }
}

}  // namespace platform
