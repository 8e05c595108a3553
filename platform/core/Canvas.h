// A drawing surface: the canvas of a bitmap, or of a control while it paints.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <string>

#include "platform/core/Backend.h"
#include "platform/core/Types.h"

namespace platform {

class TGraphic;

/// A brush fills (bsSolid) or leaves the inside alone (bsClear).
enum TBrushStyle { bsSolid, bsClear };
/// How FloodFill finds the area it fills.
enum TFillStyle { fsSurface, fsBorder };
/// How TextRect places its text: flags to combine.
enum TTextFlag : unsigned { tfLeft = 0, tfCenter = 1, tfVCenter = 2, tfMnemonic = 4 };

/// What lines are drawn with.
struct TPen {
  /// The line colour.
  TColor Color = clBlack;
  /// The line width in pixels.
  int Width = 1;
};

/// What areas are filled with.
struct TBrush {
  /// The fill colour.
  TColor Color = clWhite;
  /// Whether the brush fills at all.
  TBrushStyle Style = bsSolid;
};

/// What text is written in.
struct TFont {
  /// The family name.
  std::string Name = "Sans Serif";
  /// Negative: the character height in pixels without internal leading.
  int Height = -11;  // negative: character height in pixels without internal leading
  /// The text colour.
  TColor Color = clWindowText;
  /// Bold or regular weight.
  bool Bold = false;
  friend bool operator==(const TFont&, const TFont&) = default;
};

/// A surface to draw on, with a pen, a brush and a font: a bitmap's pixels, or a control
/// while it paints. The pixel rules are the canvas's own; the backend only fills rectangles,
/// outlines them, copies pixels and writes text.
class NEWTRACKBAR_EXPORT TCanvas : public TObject {
 public:
  /// The pen, the brush and the font that the drawing operations use.
  ///@{
  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TFont& Font() { return FFont; }
  ///@}

  /// Where LineTo starts from.
  TPoint PenPos() const { return FPenPos; }
  /// Moves the pen to (x, y) without drawing.
  void MoveTo(int x, int y);
  /// Draws from the pen position up to, but not including, (x, y). Pens wider than one pixel
  /// draw a band of that width centred on the line, with round ends.
  void LineTo(int x, int y);
  /// Outline in the pen, inside in the brush (unless the brush is clear), from (l, t) to
  /// (r - 1, b - 1).
  void Rectangle(int l, int t, int r, int b);
  /// Fills r with the brush, without an outline.
  void FillRect(const TRect& r);
  /// Copies src of source into dest of this canvas, pixel for pixel when both have one size.
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& src);
  /// Fills with the brush colour from (x, y): fsSurface over the connected area of colour c,
  /// fsBorder up to a border of colour c. Bitmap canvases only.
  void FloodFill(int x, int y, TColor c, TFillStyle style);
  /// Draws graphic with its top-left at (x, y).
  void Draw(int x, int y, TGraphic& graphic);
  /// Text in the canvas font, within r; tfMnemonic hides an "&" and underlines what follows.
  void TextRect(const TRect& r, const std::string& text, unsigned flags);

  /// Exact colour of a pixel; clInvalidColor outside the surface or where it cannot be read.
  TColor Pixel(int x, int y) const;
  /// Writes the plain colour c stands for now; does nothing outside the surface.
  void SetPixel(int x, int y, TColor c);

 protected:
  /// The pixels behind a bitmap canvas, or nullptr.
  virtual TPixels* Surface() const { return nullptr; }
  /// Called after every operation that may have changed the surface.
  virtual void Changed() {}
  /// What a control that is painting draws with, or nullptr outside a paint.
  TPaintPeer* FPeer = nullptr;

 private:
  template <class F>
  void WithPeer(F&& draw);

  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos;
};

/// The canvas of a control: draws only while the control paints.
class NEWTRACKBAR_EXPORT TControlCanvas : public TCanvas {
 public:
  /// Draws with peer until EndPaint.
  void BeginPaint(TPaintPeer* peer) { FPeer = peer; }
  /// Ends the paint; the canvas draws nothing until the next BeginPaint.
  void EndPaint() { FPeer = nullptr; }
  /// True between BeginPaint and EndPaint.
  bool Painting() const { return FPeer != nullptr; }
};

}  // namespace platform
