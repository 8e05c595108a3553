// The canvas's primitives over QPainter; the canvas's own pixel rules decide what they draw.
#include "platform/qt/QtPaint.h"

#include <QPaintDevice>
#include <algorithm>
#include <cstdlib>

#include "platform/core/Bitmap.h"
#include "platform/qt/QtColors.h"

namespace platform {
namespace {

// Takes the colour's bytes as they stand. Unlike ToQColor it looks up no system colour, so c must
// already be a plain one.
QColor Plain(TColor c) { return QColor::fromRgb(qRgb(GetRValue(c), GetGValue(c), GetBValue(c))); }

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

}  // namespace

QImage WrapPixels(const TPixels& pixels) {
  if (pixels.Bits == nullptr) return QImage();
  // Any format but pf15bit is read as 32 bits a pixel, and Stride is the bytes from one row to the
  // next.
  return QImage(pixels.Bits, pixels.Width, pixels.Height, pixels.Stride,
                pixels.Format == pf15bit ? QImage::Format_RGB555 : QImage::Format_RGB32);
}

QImage ToQImage(const TBitmap& bitmap) { return WrapPixels(bitmap.Pixels()).copy(); }

QFont ToQFont(const TFont& font) {
  QFont f(QString::fromStdString(font.Name));
  // Qt wants a pixel size above zero, and the sign of Height is dropped: -13 gives 13, and 0 gives
  // 1.
  f.setPixelSize(std::max(1, std::abs(font.Height)));
  f.setBold(font.Bold);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

QtPaintPeer::QtPaintPeer(QPainter& painter) : FPainter(&painter) {
  // The control's painter never antialiases.
  FPainter->setRenderHint(QPainter::Antialiasing, false);
}

QtPaintPeer::QtPaintPeer(TPixels& pixels) : FImage(WrapPixels(pixels)) {
  // The painter keeps a pointer to the image inside this peer, so FImage must be filled first and
  // stay in place.
  FOwn.emplace(&*FImage);
  FPainter = &*FOwn;
}

QtPaintPeer::~QtPaintPeer() {
  // The painter ends before the image it paints on goes.
  FOwn.reset();
}

TPoint QtPaintPeer::Size() const {
  const QPaintDevice* device = FPainter->device();
  // A painter that could not open, as on the null image of empty pixels, has no device.
  return device != nullptr ? TPoint{device->width(), device->height()} : TPoint{};
}

void QtPaintPeer::FillRect(const TRect& r, TColor colour) { FPainter->fillRect(ToQRect(r), Plain(colour)); }

void QtPaintPeer::FrameRect(const TRect& r, TColor colour, int width) {
  FPainter->setBrush(Qt::NoBrush);
  FPainter->setPen(QPen(Plain(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  // A one-pixel pen draws one pixel past the given size: for Left 0 and Width 10, passing 9 puts
  // the right edge on column 9, the last inside r.
  FPainter->drawRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
}

void QtPaintPeer::DrawPixels(const TRect& dest, const TPixels& pixels, const TRect& src) {
  FPainter->drawImage(ToQRect(dest), WrapPixels(pixels), ToQRect(src));
}

void QtPaintPeer::DrawText(const TRect& r, const std::string& text, const TFont& font, TColor colour,
                           unsigned flags) {
  FPainter->setFont(ToQFont(font));
  FPainter->setPen(Plain(colour));
  int align = (flags & tfCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
  align |= (flags & tfVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
  // With tfMnemonic "&Open" shows an underlined O; without it the "&" is drawn as text.
  align |= (flags & tfMnemonic) ? Qt::TextShowMnemonic : 0;
  FPainter->drawText(ToQRect(r), align, QString::fromStdString(text));
}

}  // namespace platform
