// Canvas operations with the exact pixel rules the controls rely on.
#include "platform/core/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/Graphic.h"
#include "platform/core/SystemColors.h"

namespace platform {
namespace {

// Copies the top three bits into the low ones so that the full range is reached: 31 becomes 248 |
// 7 = 255, 16 becomes 132 and 0 stays 0.
int Expand5(unsigned v) { return static_cast<int>((v << 3) | (v >> 2)); }

std::uint8_t* Row(const TPixels& image, int y) { return image.Bits + static_cast<std::ptrdiff_t>(y) * image.Stride; }

// Returns a plain colour whatever the format. The bytes go through memcpy, which needs neither
// alignment nor a matching pointer type.
TColor ReadPixel(const TPixels& image, int x, int y) {
  if (image.Format == pf15bit) {
    std::uint16_t v;
    std::memcpy(&v, Row(image, y) + 2 * x, sizeof v);
    return RGBColor(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
  }
  std::uint32_t v;
  std::memcpy(&v, Row(image, y) + 4 * x, sizeof v);
  return RGBColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// c is a plain colour.
void WritePixel(TPixels& image, int x, int y, TColor c) {
  // Dropping the low three bits undoes Expand5 exactly: 132 >> 3 is 16 again, so a 5-bit colour
  // survives being read and written back.
  if (image.Format == pf15bit) {
    const auto v = static_cast<std::uint16_t>(((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) |
                                              (GetBValue(c) >> 3));
    std::memcpy(Row(image, y) + 2 * x, &v, sizeof v);
    return;
  }
  // The top byte is always written as 0xFF; ReadPixel ignores it.
  const std::uint32_t v = 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
                          (static_cast<std::uint32_t>(GetGValue(c)) << 8) | static_cast<std::uint32_t>(GetBValue(c));
  std::memcpy(Row(image, y) + 4 * x, &v, sizeof v);
}

struct TPointF {
  double x = 0;
  double y = 0;
};

// Fills the pixels whose centres lie within width / 2 of the segment a–b: a band centred on the
// line with round ends. Rows with the same span become one rectangle, so a straight band costs
// a few fills, and at a device pixel ratio above 1 every pixel scales to a whole block.
void FillBand(TPaintPeer& p, TPointF a, TPointF b, int width, TColor colour) {
  const double r = width / 2.0;
  const double vx = b.x - a.x;
  const double vy = b.y - a.y;
  const double length2 = vx * vx + vy * vy;
  auto covered = [&](int px, int py) {
    const double cx = px + 0.5 - a.x;
    const double cy = py + 0.5 - a.y;
    // t is where the pixel centre projects onto the segment, from 0 at a to 1 at b. Clamping it
    // measures pixels beyond an end from that end point, which makes the round ends; a segment of
    // no length becomes a disc.
    const double t = length2 > 0 ? std::clamp((cx * vx + cy * vy) / length2, 0.0, 1.0) : 0.0;
    const double ex = cx - t * vx;
    const double ey = cy - t * vy;
    return ex * ex + ey * ey <= r * r;
  };
  const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - r));
  const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + r));
  const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - r));
  const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + r));
  struct Span {
    int left = 0, right = -1;  // right < left: nothing in the row
  };
  // The first and last covered pixels are enough to describe a row, because the band is convex and
  // has no gaps within a row.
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
  // Runs one row past y1 with an empty span, which flushes the last run. For width 2 from (0, 0)
  // to (9, 0), rows -1 and 0 both span -1 to 9, so a single rectangle from (-1, -1) to (10, 1) is
  // filled.
  for (int py = y0 + 1; py <= y1 + 1; ++py) {
    const Span next = py <= y1 ? spanOf(py) : Span{};
    if (py <= y1 && next.left == run.left && next.right == run.right) continue;
    // Spans include their right pixel while rectangles exclude theirs, hence the + 1; py is
    // already the first row after the run.
    if (run.right >= run.left) p.FillRect({run.left, runTop, run.right + 1, py}, colour);
    run = next;
    runTop = py;
  }
}

bool Inside(const TPixels& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.Width && y < image.Height;
}

}  // namespace

template <class F>
void TCanvas::WithPeer(F&& draw) {
  // A control's peer takes precedence, and that path does not call Changed. With neither a peer
  // nor a surface, nothing is drawn.
  if (FPeer != nullptr) {
    // Every operation gives the colour or font it uses, so nothing needs saving between them.
    draw(*FPeer);
    return;
  }
  if (TPixels* image = Surface()) {
    // The temporary that NewPainter returns ends with this statement, before Changed reports the
    // new pixels.
    draw(*Backend().NewPainter(*image));
    Changed();
  }
}

void TCanvas::MoveTo(int x, int y) { FPenPos = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  const TPoint from = FPenPos;
  // The pen moves before any early return, so the position is updated even when nothing can be
  // drawn.
  FPenPos = {x, y};
  const int dx = x - from.X;
  const int dy = y - from.Y;
  if (dx == 0 && dy == 0) return;
  const TColor colour = ColorToRGB(FPen.Color);
  WithPeer([&](TPaintPeer& p) {
    if (FPen.Width <= 1) {
      // One-pixel lines step from the start towards the end, which is left out, whatever the
      // direction; Qt's own cap rule depends on the direction, so the pixels are set here.
      const int n = std::max(std::abs(dx), std::abs(dy));
      if (dy == 0 || dx == 0) {
        // Going left or up, the rectangle starts one past the excluded end: from x = 10 to x = 4,
        // n is 6 and x0 is 5, which fills 5 to 10 and leaves out 4.
        const int x0 = dx < 0 ? x + 1 : from.X;
        const int y0 = dy < 0 ? y + 1 : from.Y;
        p.FillRect({x0, y0, x0 + (dy == 0 ? n : 1), y0 + (dx == 0 ? n : 1)}, colour);
        return;
      }
      // Steps along the longer axis and rounds the other: from (0, 0) to (4, 2) this sets (0, 0),
      // (1, 1), (2, 1) and (3, 2). Stopping at i < n leaves out the end.
      for (int i = 0; i < n; ++i) {
        const int px = from.X + static_cast<int>(std::lround(static_cast<double>(dx) * i / n));
        const int py = from.Y + static_cast<int>(std::lround(static_cast<double>(dy) * i / n));
        p.FillRect({px, py, px + 1, py + 1}, colour);
      }
      return;
    }
    // A round cap would reach past the end point: the centre line stops one pixel short of it.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // The step is one pixel along the longer axis: from (0, 0) to (6, 3), steps is 6 and the
    // centre line ends at (5, 2.5). The early return for equal points keeps steps above 0.
    const TPointF end{x - static_cast<double>(dx) / steps, y - static_cast<double>(dy) / steps};
    FillBand(p, TPointF{static_cast<double>(from.X), static_cast<double>(from.Y)}, end, FPen.Width, colour);
  });
}

void TCanvas::Rectangle(int l, int t, int r, int b) {
  if (r - l < 1 || b - t < 1) return;
  WithPeer([&](TPaintPeer& p) {
    // The inside is filled first, over the whole rectangle, so that the outline drawn next stays
    // visible on top. A pen width below 1 still gives a one-pixel outline.
    if (FBrush.Style != bsClear) p.FillRect({l, t, r, b}, ColorToRGB(FBrush.Color));
    p.FrameRect({l, t, r, b}, ColorToRGB(FPen.Color), std::max(FPen.Width, 1));
  });
}

void TCanvas::FillRect(const TRect& r) {
  if (r.Width() < 1 || r.Height() < 1) return;
  WithPeer([&](TPaintPeer& p) { p.FillRect(r, ColorToRGB(FBrush.Color)); });
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src) {
  const TPixels* from = source.Surface();
  if (from == nullptr || dest.Width() <= 0 || dest.Height() <= 0) return;
  // Direct copying needs pixels on both sides and equal sizes. Other cases, such as a control
  // canvas or a change of size, go to the peer's DrawPixels below.
  if (TPixels* to = Surface(); to != nullptr && dest.Width() == src.Width() &&
                               dest.Height() == src.Height()) {
    const bool sameFormat = (to->Format == pf15bit) == (from->Format == pf15bit);
    for (int j = 0; j < dest.Height(); ++j) {
      const int sy = src.Top + j;
      const int dy = dest.Top + j;
      if (sy < 0 || sy >= from->Height || dy < 0 || dy >= to->Height) continue;
      for (int i = 0; i < dest.Width(); ++i) {
        const int sx = src.Left + i;
        const int dx = dest.Left + i;
        // Clips pixel by pixel, so the rest stays aligned: with dest.Left at -2, the first two
        // source columns are skipped and the third lands in column 0.
        if (!Inside(*from, sx, sy) || !Inside(*to, dx, dy)) continue;
        // Only 32-bit pairs copy raw bytes. Two pf15bit surfaces take the other branch and still
        // keep their colours, since WritePixel reverses the widening done by ReadPixel.
        if (sameFormat && from->Format != pf15bit) {
          std::memcpy(Row(*to, dy) + 4 * dx, Row(*from, sy) + 4 * sx, 4);
        } else {
          WritePixel(*to, dx, dy, ReadPixel(*from, sx, sy));
        }
      }
    }
    Changed();
    return;
  }
  WithPeer([&](TPaintPeer& p) { p.DrawPixels(dest, *from, src); });
}

void TCanvas::FloodFill(int x, int y, TColor c, TFillStyle style) {
  TPixels* image = Surface();
  if (image == nullptr || !Inside(*image, x, y)) return;
  const TColor target = ColorToRGB(c);
  const TColor fill = ColorToRGB(FBrush.Color);
  auto fillable = [&](int px, int py) {
    const TColor here = ReadPixel(*image, px, py);
    return style == fsSurface ? here == target : here != target;
  };
  if (!fillable(x, y)) return;
  // Needed for the loop to end: a painted pixel can still be fillable, for instance when the brush
  // colour equals c in fsSurface, or differs from the border colour in fsBorder.
  std::vector<bool> seen(static_cast<size_t>(image->Width) * image->Height, false);
  // An explicit stack instead of recursion, so a large area does not use up the call stack.
  std::vector<TPoint> todo{{x, y}};
  while (!todo.empty()) {
    const TPoint pt = todo.back();
    todo.pop_back();
    // Neighbours are pushed unchecked, so this test must come before the index: x = -1 would
    // otherwise land on the last pixel of the row above.
    if (!Inside(*image, pt.X, pt.Y)) continue;
    const size_t index = static_cast<size_t>(pt.Y) * image->Width + pt.X;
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
  // Passes the graphic's own size as the limit, so the canvas asks for all of it.
  WithPeer([&](TPaintPeer& p) { graphic.Draw(p, x, y, graphic.Width(), graphic.Height()); });
}

void TCanvas::TextRect(const TRect& r, const std::string& text, unsigned flags) {
  WithPeer([&](TPaintPeer& p) { p.DrawText(r, text, FFont, ColorToRGB(FFont.Color), flags); });
}

TColor TCanvas::Pixel(int x, int y) const {
  const TPixels* image = Surface();
  if (image == nullptr || !Inside(*image, x, y)) return clInvalidColor;
  return ReadPixel(*image, x, y);
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  if (TPixels* image = Surface()) {
    if (Inside(*image, x, y)) {
      // WritePixel takes plain colours only, so a system colour is resolved here, and later
      // changes to that system colour do not affect the pixel.
      WritePixel(*image, x, y, ColorToRGB(c));
      Changed();
    }
    return;
  }
  // A painting control has no pixels to write to, so the pixel becomes a fill of one by one.
  if (FPeer != nullptr) FPeer->FillRect({x, y, x + 1, y + 1}, ColorToRGB(c));
}

}  // namespace platform
