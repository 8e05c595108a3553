// A bitmap with a pixel format and a canvas: the display's 32-bit format or 16-bit 5-5-5.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Canvas.h"
#include "platform/core/Graphic.h"

namespace platform {

class TBitmap;

/// The canvas of a bitmap: what it draws goes into the bitmap's pixels.
class NEWTRACKBAR_EXPORT TBitmapCanvas : public TCanvas {
 public:
  /// The canvas of owner, which outlives it.
  explicit TBitmapCanvas(TBitmap& owner) : FOwner(owner) {}

 protected:
  /// The bitmap's pixels.
  TPixels* Surface() const override;
  /// Tells the bitmap that its pixels changed.
  void Changed() override;

 private:
  TBitmap& FOwner;
};

/// A picture held as pixels, with a canvas to draw on it.
class NEWTRACKBAR_EXPORT TBitmap : public TGraphic {
 public:
  /// An empty bitmap.
  TBitmap();
  /// A white bitmap of the given size and format.
  TBitmap(int width, int height, TPixelFormat format = pfDevice);

  /// The size in pixels, and whether there are no pixels at all.
  ///@{
  int Width() const override { return FPixels.Width; }
  int Height() const override { return FPixels.Height; }
  bool Empty() const override { return FPixels.Bits == nullptr; }
  ///@}
  /// A copy of the bitmap, with its pixels and format.
  std::unique_ptr<TGraphic> Clone() const override;
  /// Bitmaps are not read from files here: always throws the layer's invalid-picture error.
  void LoadFromFile(const std::string& fileName) override;
  /// A bitmap covers every pixel it is drawn on.
  bool Opaque() const override { return true; }
  /// Draws the bitmap with its top-left at (x, y), at most maxWidth by maxHeight of it.
  void Draw(TPaintPeer& surface, int x, int y, int maxWidth, int maxHeight) override;

  /// Resizing keeps the top-left of the picture; new pixels are white.
  void SetSize(int width, int height);
  /// Resizes one way, as SetSize does.
  ///@{
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  ///@}

  /// pfDevice and pf32bit are the same 32-bit format; pf15bit keeps 5 bits a channel.
  TPixelFormat PixelFormat() const { return FFormat; }
  /// Converts the pixels to format.
  void SetPixelFormat(TPixelFormat format);

  /// The canvas that draws on the bitmap.
  TCanvas& Canvas() { return FCanvas; }
  /// The pixels; Bits is nullptr while the bitmap is empty.
  const TPixels& Pixels() const { return FPixels; }

  /// Called after the canvas drew on the bitmap or it was resized.
  std::function<void()> OnChange;

 private:
  friend class TBitmapCanvas;
  /// Makes width × height pixels of format, white, in FStore; none when a side is 0.
  void Allocate(int width, int height, TPixelFormat format);

  std::vector<std::uint32_t> FStore;  // whole words, so that every row starts on one
  TPixels FPixels;
  TPixelFormat FFormat = pfDevice;
  TBitmapCanvas FCanvas{*this};
};

/// A picture as a stored definition holds it: its format and its pixels row by row (plain
/// colours, Width × Height of them).
struct TBitmapData {
  /// Width in pixels.
  int Width = 0;
  /// Height in pixels.
  int Height = 0;
  /// The stored pixel format.
  TPixelFormat Format = pfDevice;
  /// Width × Height plain colours, row by row from the top.
  std::vector<TColor> Pixels;
};

/// Reads stored pixels straight into target, which takes the stored size and format.
NEWTRACKBAR_EXPORT void ReadBitmapData(TBitmap& target, const TBitmapData& data);

}  // namespace platform
