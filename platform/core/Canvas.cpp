// Canvas operations with the exact pixel rules the controls rely on.
#include "platform/core/Canvas.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/core/Graphic.h"

namespace platform {
namespace {

int Expand5(unsigned v) { return static_cast<int>((v << 3) | (v >> 2)); }

TColor ReadPixel(const QImage& image, int x, int y) {
  if (image.format() == QImage::Format_RGB555) {
    const auto v = reinterpret_cast<const quint16*>(image.constScanLine(y))[x];
    return RGBColor(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
  }
  return FromQRgb(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
}

// c is a plain colour.
void WritePixel(QImage& image, int x, int y, TColor c) {
  if (image.format() == QImage::Format_RGB555) {
    const auto v = static_cast<quint16>(((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) |
                                        (GetBValue(c) >> 3));
    reinterpret_cast<quint16*>(image.scanLine(y))[x] = v;
    return;
  }
  reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Fills the pixels whose centres lie within width / 2 of the segment a–b: a band centred on the
// line with round ends. Rows with the same span become one rectangle, so a straight band costs
// a few fills, and at a device pixel ratio above 1 every pixel scales to a whole block.
void FillBand(QPainter& p, QPointF a, QPointF b, int width, const QColor& colour) {
  const double r = width / 2.0;
  const double vx = b.x() - a.x();
  const double vy = b.y() - a.y();
  const double length2 = vx * vx + vy * vy;
  auto covered = [&](int px, int py) {
    const double cx = px + 0.5 - a.x();
    const double cy = py + 0.5 - a.y();
    const double t = length2 > 0 ? std::clamp((cx * vx + cy * vy) / length2, 0.0, 1.0) : 0.0;
    const double ex = cx - t * vx;
    const double ey = cy - t * vy;
    return ex * ex + ey * ey <= r * r;
  };
  const int x0 = static_cast<int>(std::floor(std::min(a.x(), b.x()) - r));
  const int x1 = static_cast<int>(std::ceil(std::max(a.x(), b.x()) + r));
  const int y0 = static_cast<int>(std::floor(std::min(a.y(), b.y()) - r));
  const int y1 = static_cast<int>(std::ceil(std::max(a.y(), b.y()) + r));
  struct Span {
    int left = 0, right = -1;  // right < left: nothing in the row
  };
  auto spanOf = [&](int py) {
    Span span;
    for (int px = x0; px <= x1; ++px) {
      if (!covered(px, py)) continue;
      if (span.right < span.left) span.left = px;
      span.right = px;
    }
    return span;
  };
  int runTop = y0;
  Span run = spanOf(y0);
  for (int py = y0 + 1; py <= y1 + 1; ++py) {
    const Span next = py <= y1 ? spanOf(py) : Span{};
    if (py <= y1 && next.left == run.left && next.right == run.right) continue;
    if (run.right >= run.left) p.fillRect(run.left, runTop, run.right - run.left + 1, py - runTop, colour);
    run = next;
    runTop = py;
  }
}

bool Inside(const QImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height();
}

}  // namespace

template <class F>
void TCanvas::WithPainter(F&& draw) {
  if (FPainter != nullptr) {
    // Every operation sets the pen, brush or font it uses, so the painter's state needs no
    // saving between them; the control's painter never antialiases.
    draw(*FPainter);
    return;
  }
  if (QImage* image = Surface()) {
    {
      QPainter painter(image);
      draw(painter);
    }
    Changed();
  }
}

void TControlCanvas::BeginPaint(QPainter* painter) {
  FPainter = painter;
  FPainter->setRenderHint(QPainter::Antialiasing, false);
}

void TCanvas::MoveTo(int x, int y) { FPenPos = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  const TPoint from = FPenPos;
  FPenPos = {x, y};
  const int dx = x - from.X;
  const int dy = y - from.Y;
  if (dx == 0 && dy == 0) return;
  const QColor colour = ToQColor(FPen.Color);
  WithPainter([&](QPainter& p) {
    if (FPen.Width <= 1) {
      // One-pixel lines step from the start towards the end, which is left out, whatever the
      // direction; Qt's own cap rule depends on the direction, so the pixels are set here.
      const int n = std::max(std::abs(dx), std::abs(dy));
      if (dy == 0 || dx == 0) {
        const int x0 = dx < 0 ? x + 1 : from.X;
        const int y0 = dy < 0 ? y + 1 : from.Y;
        p.fillRect(x0, y0, dy == 0 ? n : 1, dx == 0 ? n : 1, colour);
        return;
      }
      for (int i = 0; i < n; ++i) {
        const int px = from.X + static_cast<int>(std::lround(static_cast<double>(dx) * i / n));
        const int py = from.Y + static_cast<int>(std::lround(static_cast<double>(dy) * i / n));
        p.fillRect(px, py, 1, 1, colour);
      }
      return;
    }
    // A round cap would reach past the end point: the centre line stops one pixel short of it.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const QPointF end(x - static_cast<double>(dx) / steps, y - static_cast<double>(dy) / steps);
    FillBand(p, QPointF(from.X, from.Y), end, FPen.Width, colour);
  });
}

void TCanvas::Rectangle(int l, int t, int r, int b) {
  if (r - l < 1 || b - t < 1) return;
  WithPainter([&](QPainter& p) {
    if (FBrush.Style != bsClear) p.fillRect(l, t, r - l, b - t, ToQColor(FBrush.Color));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ToQColor(FPen.Color), std::max(FPen.Width, 1), Qt::SolidLine, Qt::SquareCap,
                  Qt::MiterJoin));
    p.drawRect(l, t, r - l - 1, b - t - 1);
  });
}

void TCanvas::FillRect(const TRect& r) {
  if (r.Width() < 1 || r.Height() < 1) return;
  WithPainter([&](QPainter& p) { p.fillRect(r.Left, r.Top, r.Width(), r.Height(), ToQColor(FBrush.Color)); });
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src) {
  const QImage* from = source.Surface();
  if (from == nullptr || dest.Width() <= 0 || dest.Height() <= 0) return;
  if (QImage* to = Surface(); to != nullptr && dest.Width() == src.Width() &&
                               dest.Height() == src.Height()) {
    const bool sameFormat = to->format() == from->format();
    for (int j = 0; j < dest.Height(); ++j) {
      const int sy = src.Top + j;
      const int dy = dest.Top + j;
      if (sy < 0 || sy >= from->height() || dy < 0 || dy >= to->height()) continue;
      for (int i = 0; i < dest.Width(); ++i) {
        const int sx = src.Left + i;
        const int dx = dest.Left + i;
        if (!Inside(*from, sx, sy) || !Inside(*to, dx, dy)) continue;
        if (sameFormat && from->depth() == 32) {
          reinterpret_cast<QRgb*>(to->scanLine(dy))[dx] =
              reinterpret_cast<const QRgb*>(from->constScanLine(sy))[sx];
        } else {
          WritePixel(*to, dx, dy, ReadPixel(*from, sx, sy));
        }
      }
    }
    Changed();
    return;
  }
  WithPainter([&](QPainter& p) {
    p.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), *from,
                QRect(src.Left, src.Top, src.Width(), src.Height()));
  });
}

void TCanvas::FloodFill(int x, int y, TColor c, TFillStyle style) {
  QImage* image = Surface();
  if (image == nullptr || !Inside(*image, x, y)) return;
  const TColor target = ColorToRGB(c);
  const TColor fill = ColorToRGB(FBrush.Color);
  auto fillable = [&](int px, int py) {
    const TColor here = ReadPixel(*image, px, py);
    return style == fsSurface ? here == target : here != target;
  };
  if (!fillable(x, y)) return;
  std::vector<bool> seen(static_cast<size_t>(image->width()) * image->height(), false);
  std::vector<TPoint> todo{{x, y}};
  while (!todo.empty()) {
    const TPoint pt = todo.back();
    todo.pop_back();
    if (!Inside(*image, pt.X, pt.Y)) continue;
    const size_t index = static_cast<size_t>(pt.Y) * image->width() + pt.X;
    if (seen[index] || !fillable(pt.X, pt.Y)) continue;
    seen[index] = true;
    WritePixel(*image, pt.X, pt.Y, fill);
    todo.push_back({pt.X + 1, pt.Y});
    todo.push_back({pt.X - 1, pt.Y});
    todo.push_back({pt.X, pt.Y + 1});
    todo.push_back({pt.X, pt.Y - 1});
  }
  Changed();
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
  WithPainter([&](QPainter& p) { graphic.Draw(p, x, y, graphic.Width(), graphic.Height()); });
}

void TCanvas::TextRect(const TRect& r, const std::string& text, unsigned flags) {
  WithPainter([&](QPainter& p) {
    p.setFont(ToQFont(FFont));
    p.setPen(ToQColor(FFont.Color));
    int align = (flags & tfCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    align |= (flags & tfVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    align |= (flags & tfMnemonic) ? Qt::TextShowMnemonic : 0;
    p.drawText(QRect(r.Left, r.Top, r.Width(), r.Height()), align, QString::fromStdString(text));
  });
}

QFont ToQFont(const TFont& font) {
  QFont f(QString::fromStdString(font.Name));
  f.setPixelSize(std::max(1, std::abs(font.Height)));
  f.setBold(font.Bold);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

TColor TCanvas::Pixel(int x, int y) const {
  const QImage* image = Surface();
  if (image == nullptr || !Inside(*image, x, y)) return clInvalidColor;
  return ReadPixel(*image, x, y);
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  if (QImage* image = Surface()) {
    if (Inside(*image, x, y)) {
      WritePixel(*image, x, y, ColorToRGB(c));
      Changed();
    }
    return;
  }
  if (FPainter != nullptr) FPainter->fillRect(x, y, 1, 1, ToQColor(c));
}

}  // namespace platform
