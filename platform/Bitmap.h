// A bitmap with a pixel format and a canvas: the display's 32-bit format or 16-bit 5-5-5.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Graphic.h"

namespace platform {

enum TPixelFormat { pfDevice, pf15bit, pf32bit };

class TBitmap;

class NEWTRACKBAR_EXPORT TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap& owner) : FOwner(owner) {}

 protected:
  QImage* Surface() const override;
  void Changed() override;

 private:
  TBitmap& FOwner;
};

class NEWTRACKBAR_EXPORT TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = pfDevice);

  int Width() const override { return FImage.width(); }
  int Height() const override { return FImage.height(); }
  bool Empty() const override { return FImage.isNull(); }
  std::unique_ptr<TGraphic> Clone() const override;
  void LoadFromFile(const std::string& fileName) override;
  bool Opaque() const override { return true; }
  void Draw(QPainter& painter, int x, int y, int maxWidth, int maxHeight) override;

  // Resizing keeps the top-left of the picture; new pixels are white.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }

  // pfDevice and pf32bit are the same 32-bit format; pf15bit keeps 5 bits a channel.
  TPixelFormat PixelFormat() const { return FFormat; }
  void SetPixelFormat(TPixelFormat format);

  TCanvas& Canvas() { return FCanvas; }
  const QImage& Image() const { return FImage; }

  // Called after the canvas drew on the bitmap or it was resized.
  std::function<void()> OnChange;

 private:
  friend class TBitmapCanvas;
  static QImage::Format QtFormat(TPixelFormat format);

  QImage FImage;
  TPixelFormat FFormat = pfDevice;
  TBitmapCanvas FCanvas{*this};
};

// A picture as a stored definition holds it: its format and its pixels row by row (plain
// colours, Width × Height of them).
struct TBitmapData {
  int Width = 0;
  int Height = 0;
  TPixelFormat Format = pfDevice;
  std::vector<TColor> Pixels;
};

// Reads stored pixels straight into target, which takes the stored size and format.
NEWTRACKBAR_EXPORT void ReadBitmapData(TBitmap& target, const TBitmapData& data);

}  // namespace platform
