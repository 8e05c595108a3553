// The canvas's drawing primitives on Qt: a QPainter on a control's widget or on a bitmap's
// pixels, and the Qt forms of the core's fonts and pictures.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <optional>

#include "platform/core/Backend.h"
#include "platform/core/Canvas.h"

namespace platform {

class TBitmap;

// Draws with a painter that someone else opened (a widget's paint event), or with one of its
// own on a bitmap's pixels.
class QtPaintPeer : public TPaintPeer {
 public:
  explicit QtPaintPeer(QPainter& painter);
  explicit QtPaintPeer(TPixels& pixels);
  ~QtPaintPeer() override;
  QtPaintPeer(const QtPaintPeer&) = delete;
  QtPaintPeer& operator=(const QtPaintPeer&) = delete;

  // The painter, for a Qt face that draws more than the canvas does (a focus frame).
  QPainter& Painter() { return *FPainter; }

  TPoint Size() const override;
  void FillRect(const TRect& r, TColor colour) override;
  void FrameRect(const TRect& r, TColor colour, int width) override;
  void DrawPixels(const TRect& dest, const TPixels& pixels, const TRect& src) override;
  void DrawText(const TRect& r, const std::string& text, const TFont& font, TColor colour,
                unsigned flags) override;

 private:
  std::optional<QImage> FImage;      // a bitmap's pixels, when the painter is this peer's own
  std::optional<QPainter> FOwn;
  QPainter* FPainter;
};

// The pixels as a Qt image that shares them, valid while they stay where they are.
QImage WrapPixels(const TPixels& pixels);
// A Qt image with a copy of the bitmap's pixels; a null image for an empty bitmap.
QImage ToQImage(const TBitmap& bitmap);
// The Qt font that font stands for; the program's button and window take it from the library.
NEWTRACKBAR_EXPORT QFont ToQFont(const TFont& font);

}  // namespace platform
