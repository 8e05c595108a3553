// A drawing surface: the canvas of a bitmap, or of a control while it paints.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <string>

#include "platform/Types.h"

class QFont;
class QImage;
class QPainter;

namespace platform {

class TGraphic;

enum TBrushStyle { bsSolid, bsClear };
enum TFillStyle { fsSurface, fsBorder };
enum TTextFlag : unsigned { tfLeft = 0, tfCenter = 1, tfVCenter = 2, tfMnemonic = 4 };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

struct TFont {
  std::string Name = "Sans Serif";
  int Height = -11;  // negative: character height in pixels without internal leading
  TColor Color = clWindowText;
  bool Bold = false;
  friend bool operator==(const TFont&, const TFont&) = default;
};

class NEWTRACKBAR_EXPORT TCanvas : public TObject {
 public:
  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TFont& Font() { return FFont; }

  TPoint PenPos() const { return FPenPos; }
  void MoveTo(int x, int y);
  // Draws from the pen position up to, but not including, (x, y). Pens wider than one pixel
  // draw a band of that width centred on the line, with round ends.
  void LineTo(int x, int y);
  // Outline in the pen, inside in the brush (unless the brush is clear), from (l, t) to
  // (r - 1, b - 1).
  void Rectangle(int l, int t, int r, int b);
  void FillRect(const TRect& r);
  // Copies src of source into dest of this canvas, pixel for pixel when both have one size.
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& src);
  // Fills with the brush colour from (x, y): fsSurface over the connected area of colour c,
  // fsBorder up to a border of colour c. Bitmap canvases only.
  void FloodFill(int x, int y, TColor c, TFillStyle style);
  void Draw(int x, int y, TGraphic& graphic);
  // Text in the canvas font, within r; tfMnemonic hides an "&" and underlines what follows.
  void TextRect(const TRect& r, const std::string& text, unsigned flags);

  // Exact colour of a pixel; clInvalidColor outside the surface or where it cannot be read.
  TColor Pixel(int x, int y) const;
  // Writes the plain colour c stands for now; does nothing outside the surface.
  void SetPixel(int x, int y, TColor c);

 protected:
  // The image behind a bitmap canvas, or nullptr.
  virtual QImage* Surface() const { return nullptr; }
  // Called after every operation that may have changed the surface.
  virtual void Changed() {}
  // The painter of a control that is painting, or nullptr outside a paint.
  QPainter* FPainter = nullptr;

 private:
  template <class F>
  void WithPainter(F&& draw);

  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos;
};

NEWTRACKBAR_EXPORT QFont ToQFont(const TFont& font);

// The canvas of a control: draws only while the control paints.
class NEWTRACKBAR_EXPORT TControlCanvas : public TCanvas {
 public:
  void BeginPaint(QPainter* painter);
  void EndPaint() { FPainter = nullptr; }
  bool Painting() const { return FPainter != nullptr; }
};

}  // namespace platform
