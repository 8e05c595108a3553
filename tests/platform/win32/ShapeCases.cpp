// The drawings both backends must agree on, and the PPM files that carry them from one build to
// the other.
#include "tests/platform/win32/ShapeCases.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/Bitmap.h"
#include "slider/UNewTrackBar.h"
#include "tests/support/FakeBackend.h"

namespace shapes {
namespace {

using namespace platform;

// Controls with peers that only keep what they are told, painting through the backend the
// program is linked with; system colours are the layer's fixed light scheme, the same on every
// system, so that only the drawing is compared.
class TShapesBackend : public testsupport::FakeBackend {
 public:
  std::unique_ptr<TPaintPeer> NewPainter(TPixels& pixels) override { return DefaultBackend().NewPainter(pixels); }
};

// Draws through another painter, moved by (dx, dy): a child control's paint on its parent's
// surface.
class TMovedPainter : public TPaintPeer {
 public:
  TMovedPainter(TPaintPeer& to, int dx, int dy, TPoint size) : FTo(to), FDx(dx), FDy(dy), FSize(size) {}
  TPoint Size() const override { return FSize; }
  void FillRect(const TRect& r, TColor colour) override { FTo.FillRect(Moved(r), colour); }
  void FrameRect(const TRect& r, TColor colour, int width) override { FTo.FrameRect(Moved(r), colour, width); }
  void DrawPixels(const TRect& dest, const TPixels& pixels, const TRect& src) override {
    FTo.DrawPixels(Moved(dest), pixels, src);
  }
  void DrawText(const TRect& r, const std::string& text, const TFont& font, TColor colour, unsigned flags) override {
    FTo.DrawText(Moved(r), text, font, colour, flags);
  }

 private:
  TRect Moved(const TRect& r) const { return {r.Left + FDx, r.Top + FDy, r.Right + FDx, r.Bottom + FDy}; }
  TPaintPeer& FTo;
  int FDx, FDy;
  TPoint FSize;
};

// A picture whose every pixel has a colour of its own, with low bits that 5-bit channels drop.
std::unique_ptr<TBitmap> Mosaic(int width, int height, TPixelFormat format) {
  auto b = std::make_unique<TBitmap>(width, height, format);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) b->Canvas().SetPixel(x, y, RGBColor(9 + 33 * x, 5 + 47 * y, 250 - 19 * (x + y)));
  }
  return b;
}

// A glyph with the five key colours in its last row, and a plain colour that stays.
std::unique_ptr<TBitmap> Glyph() {
  auto g = std::make_unique<TBitmap>(16, 21);
  TCanvas& c = g->Canvas();
  const TColor keys[5] = {clRed, clLime, clBlue, clYellow, clAqua};
  auto fill = [&](TColor colour, TRect r) {
    c.Brush().Color = colour;
    c.FillRect(r);
  };
  fill(keys[0], {0, 0, 16, 20});
  fill(keys[1], {2, 1, 14, 19});
  fill(keys[2], {3, 2, 13, 18});
  fill(keys[3], {4, 9, 12, 11});
  fill(keys[4], {5, 4, 11, 5});
  fill(clPurple, {7, 14, 9, 16});
  for (int k = 0; k < 5; ++k) c.SetPixel(k, 20, keys[k]);
  return g;
}

// The slider painted as the toolkit paints it: the panel with its track and ticks, then the
// thumb on top where the layout put it.
void PaintSlider(slider::TNewTrackBar& s, TPaintPeer& painter) {
  s.HandlePaint(painter);
  TImage& thumb = *s.Thumb();
  TMovedPainter moved(painter, thumb.Left(), thumb.Top(), {thumb.Width(), thumb.Height()});
  thumb.HandlePaint(moved);
}

// A colour with low bits that 5-bit channels drop.
constexpr TColor kOdd = RGBColor(0x17, 0x8F, 0xF3);

struct TSliderRow {
  const char* Name;
  bool Horizontal;
  int Height;  // vertical rows
  Byte Scale;
  bool ScaleRound;
  Word Range, Position;
  TBevelCut Bevel;
};

}  // namespace

std::vector<TShapeCase> ShapeCases() {
  std::vector<TShapeCase> cases;
  for (TPixelFormat format : {pf32bit, pf15bit}) {
    const std::string suffix = format == pf15bit ? "-15bit" : "-32bit";
    cases.push_back({"fill" + suffix, 24, 16, format, [](TCanvas& c, TPaintPeer&) {
                       c.Brush().Color = kOdd;
                       c.FillRect({2, 3, 9, 11});
                       c.Brush().Color = clNavy;
                       c.FillRect({-4, 12, 30, 20});  // past three edges
                       c.Brush().Color = RGBColor(0xFE, 0x01, 0x80);
                       c.FillRect({20, -2, 23, 2});
                       c.SetPixel(12, 5, clMaroon);
                     }});
    // Outlines of every pen width the canvas is given, around rectangles from the smallest with
    // an inside to wider ones, filled and clear.
    for (int width = 1; width <= 4; ++width) {
      cases.push_back({"frame-" + std::to_string(width) + suffix, 40, 28, format, [width](TCanvas& c, TPaintPeer&) {
                         const TRect boxes[] = {{3, 3, 5, 5}, {8, 4, 11, 9}, {14, 3, 22, 9}, {25, 4, 38, 13},
                                                {3, 15, 17, 25}, {21, 17, 24, 26}, {28, 16, 36, 18}};
                         int i = 0;
                         for (const TRect& b : boxes) {
                           c.Pen().Width = width;
                           c.Pen().Color = i % 2 ? kOdd : clBlack;
                           c.Brush().Style = i % 3 == 0 ? bsClear : bsSolid;
                           c.Brush().Color = clYellow;
                           c.Rectangle(b.Left, b.Top, b.Right, b.Bottom);
                           ++i;
                         }
                       }});
    }
    cases.push_back({"lines" + suffix, 32, 24, format, [](TCanvas& c, TPaintPeer&) {
                       c.Pen().Color = clGreen;
                       for (int width : {1, 4}) {
                         c.Pen().Width = width;
                         const int y = width == 1 ? 2 : 12;
                         c.MoveTo(2, y);
                         c.LineTo(29, y + 9);
                         c.MoveTo(16, y + 8);
                         c.LineTo(16, y);
                         c.MoveTo(30, y + 1);
                         c.LineTo(20, y + 1);
                       }
                     }});
    // Pictures copied at a scale, up and down, by whole and broken ratios, from either format,
    // and drawn as they are, also partly off the surface.
    for (TPixelFormat from : {pf32bit, pf15bit}) {
      const std::string source = from == pf15bit ? "-from15bit" : "-from32bit";
      cases.push_back({"pixels" + source + suffix, 48, 40, format, [from](TCanvas& c, TPaintPeer&) {
                         const std::unique_ptr<TBitmap> m = Mosaic(7, 5, from);
                         TCanvas& src = m->Canvas();
                         c.CopyRect({1, 1, 15, 11}, src, {0, 0, 7, 5});      // twice
                         c.CopyRect({17, 1, 22, 4}, src, {0, 0, 7, 5});      // down
                         c.CopyRect({24, 1, 35, 9}, src, {0, 0, 7, 5});      // 11/7 by 8/5
                         c.CopyRect({1, 13, 20, 34}, src, {1, 1, 6, 4});     // part, 19/5 by 21/3
                         c.CopyRect({22, 13, 29, 18}, src, {0, 0, 7, 5});    // as it is
                         c.CopyRect({31, 13, 47, 17}, src, {2, 0, 5, 5});    // 16/3 by 4/5
                         c.Draw(38, 34, *m);                                 // partly off
                         c.Draw(-3, 36, *m);
                       }});
    }
  }

  const TSliderRow sliders[] = {
      {"slider-vertical-range", false, 185, 20, true, 6, 6, bvNone},
      {"slider-vertical-centre", false, 185, 20, true, 6, 3, bvRaised},
      {"slider-vertical-zero", false, 150, 8, false, 100, 0, bvLowered},
      {"slider-horizontal-range", true, 0, 20, true, 6, 6, bvNone},
      {"slider-horizontal-centre", true, 0, 12, false, 10, 4, bvRaised},
  };
  for (const TSliderRow& row : sliders) {
    const int width = row.Horizontal ? 185 : 50;
    const int height = row.Horizontal ? 50 : row.Height;
    cases.push_back({row.Name, width, height, pf32bit, [row](TCanvas&, TPaintPeer& painter) {
                       TShapesBackend backend;
                       slider::TNewTrackBar s(nullptr);
                       s.SetBevelOuter(row.Bevel);
                       if (row.Horizontal) {
                         s.SetOrientation(slider::trHorizontal);
                       } else {
                         s.SetHeight(row.Height);
                       }
                       s.SetScale(row.Scale);
                       s.SetScaleRound(row.ScaleRound);
                       s.SetGlyph(*Glyph());
                       s.SetRange(row.Range);
                       s.SetPosition(row.Position);
                       PaintSlider(s, painter);
                     }});
  }
  return cases;
}

TSurface::TSurface(int width, int height, TPixelFormat format) {
  const int stride = (width * (format == pf15bit ? 2 : 4) + 3) / 4 * 4;
  Store.assign(static_cast<size_t>(stride / 4) * height, format == pf15bit ? 0x7FFF7FFFu : 0xFFFFFFFFu);
  Pixels = {reinterpret_cast<std::uint8_t*>(Store.data()), width, height, stride, format};
}

TSurface DrawCase(const TShapeCase& shape,
                  const std::function<std::unique_ptr<TPaintPeer>(TPixels&)>& painter) {
  TSurface surface(shape.Width, shape.Height, shape.Format);
  {
    std::unique_ptr<TPaintPeer> peer = painter(surface.Pixels);
    TControlCanvas canvas;
    canvas.BeginPaint(peer.get());
    shape.Draw(canvas, *peer);
    canvas.EndPaint();
  }
  return surface;
}

std::vector<std::uint32_t> Colours(const TPixels& pixels) {
  std::vector<std::uint32_t> colours;
  colours.reserve(static_cast<size_t>(pixels.Width) * pixels.Height);
  for (int y = 0; y < pixels.Height; ++y) {
    const std::uint8_t* row = pixels.Bits + static_cast<std::ptrdiff_t>(y) * pixels.Stride;
    for (int x = 0; x < pixels.Width; ++x) {
      if (pixels.Format == pf15bit) {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * x, sizeof v);
        auto widen = [](unsigned c) { return (c << 3) | (c >> 2); };
        colours.push_back((widen((v >> 10) & 31) << 16) | (widen((v >> 5) & 31) << 8) | widen(v & 31));
      } else {
        std::uint32_t v;
        std::memcpy(&v, row + 4 * x, sizeof v);
        colours.push_back(v & 0x00FFFFFF);
      }
    }
  }
  return colours;
}

bool WritePpm(const std::string& path, int width, int height, const std::vector<std::uint32_t>& colours) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (std::uint32_t c : colours) {
    const char rgb[3] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out);
}

bool ReadPpm(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& colours) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int top = 0;
  if (!(in >> magic >> width >> height >> top) || magic != "P6" || top != 255 || width <= 0 || height <= 0) return false;
  in.get();  // the one white space after the header
  colours.assign(static_cast<size_t>(width) * height, 0);
  for (std::uint32_t& c : colours) {
    unsigned char rgb[3];
    if (!in.read(reinterpret_cast<char*>(rgb), 3)) return false;
    c = (static_cast<std::uint32_t>(rgb[0]) << 16) | (static_cast<std::uint32_t>(rgb[1]) << 8) | rgb[2];
  }
  return true;
}

}  // namespace shapes
