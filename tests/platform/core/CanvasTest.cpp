// Canvas and bitmap rules: where lines stop, pixels outside a bitmap, system colours at the
// moment of use, 15-bit bitmaps, flood fill, and the panel's bevels on the rendered control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <set>
#include <utility>

#include "platform/core/Bitmap.h"
#include "platform/qt/QtColors.h"
#include "platform/core/Panel.h"
#include "tests/support/Grab.h"
#include "tests/support/PaletteRestorer.h"

namespace {

using namespace platform;
using testing_support::kFace;
using testing_support::kShadow;
using testing_support::kLight;
using testing_support::PixelOf;
using testing_support::Render;
using testing_support::TestHost;


// A white bitmap with a black pen.
std::unique_ptr<TBitmap> Blank(int w, int h, TPixelFormat f = pfDevice) {
  // Both tools stay as set here: the pen is black for the test's first lines, and the brush stays
  // white and solid until a test changes it, as Boxed does.
  auto b = std::make_unique<TBitmap>(w, h, f);
  b->Canvas().Brush().Color = clWhite;
  b->Canvas().FillRect({0, 0, w, h});
  b->Canvas().Pen().Color = clBlack;
  return b;
}

// The match is exact, so a pixel of any other colour is left out. Returning a set lets a test
// compare shapes whatever order the pixels were drawn in.
std::set<std::pair<int, int>> BlackPixels(TBitmap& b) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      if (b.Canvas().Pixel(x, y) == clBlack) out.insert({x, y});
    }
  }
  return out;
}

// The pixel at from belongs to the line, the one at to does not.
struct LineRow {
  const char* name;
  TPoint from, to;
};

class ThinLine : public testing::TestWithParam<LineRow> {};

TEST_P(ThinLine, CoversItsStartAndStopsBeforeItsEnd) {
  const LineRow& r = GetParam();
  auto b = Blank(30, 30);
  b->Canvas().MoveTo(r.from.X, r.from.Y);
  b->Canvas().LineTo(r.to.X, r.to.Y);
  std::set<std::pair<int, int>> expected;
  // Each step is the sign of the difference: for leftwards, 15 to 5 gives 0 - 1 = -1, and equal
  // coordinates give 0.
  const int dx = (r.to.X > r.from.X) - (r.to.X < r.from.X);
  const int dy = (r.to.Y > r.from.Y) - (r.to.Y < r.from.Y);
  // Walks from the start and leaves out the end, so leftwards expects x from 15 down to 6, and
  // equal points expect nothing. A new row must be horizontal, vertical or exactly diagonal: on
  // any other slope p steps past r.to and the loop does not end.
  for (TPoint p = r.from; !(p == r.to); p = {p.X + dx, p.Y + dy}) expected.insert({p.X, p.Y});
  EXPECT_EQ(BlackPixels(*b), expected);
  // The pen rests on the end point although that pixel is not drawn, so a following LineTo starts
  // there and joins without a gap.
  EXPECT_EQ(b->Canvas().PenPos(), r.to);
}

INSTANTIATE_TEST_SUITE_P(Canvas, ThinLine,
                         testing::Values(LineRow{"rightwards", {5, 10}, {15, 10}},
                                         LineRow{"leftwards", {15, 10}, {5, 10}},
                                         LineRow{"downwards", {10, 5}, {10, 15}},
                                         LineRow{"upwards", {10, 15}, {10, 5}},
                                         LineRow{"one_pixel_long", {3, 3}, {4, 3}},
                                         LineRow{"to_the_same_point_draws_nothing", {3, 3}, {3, 3}}),
                         [](const testing::TestParamInfo<LineRow>& info) { return info.param.name; });

TEST(Canvas, WidePenDrawsACentredBandWithRoundEnds) {
  // The slider's track line: (25, 27) towards (25, 125), 4 pixels wide.
  auto b = Blank(50, 151);
  b->Canvas().Pen().Width = 4;
  b->Canvas().MoveTo(25, 27);
  b->Canvas().LineTo(25, 125);
  const auto black = BlackPixels(*b);
  for (int y = 27; y <= 124; ++y) {
    // An even width has no middle pixel: around x = 25 the four columns run from 25 - 2 = 23 to 25
    // + 1 = 26.
    for (int x = 23; x <= 26; ++x) EXPECT_TRUE(black.count({x, y})) << x << "," << y;
  }
  // The extremes start beyond the opposite sides, so a bitmap with nothing drawn fails the four
  // checks below.
  int minX = 50, maxX = -1, minY = 151, maxY = -1;
  for (const auto& [x, y] : black) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  EXPECT_EQ(minX, 23);
  EXPECT_EQ(maxX, 26);
  // The ends reach as far along the line as the band does across it: two pixels before the first
  // centre, 27 - 2 = 25, and one past the last, 124 + 1 = 125, as the end point 125 itself is not
  // a centre.
  EXPECT_EQ(minY, 25);
  EXPECT_EQ(maxY, 125);
  // Round ends: the first and last rows are narrower than the band.
  for (int y : {25, 125}) {
    int n = 0;
    for (int x = 23; x <= 26; ++x) n += black.count({x, y}) ? 1 : 0;
    EXPECT_EQ(n, 2) << "row " << y;
  }
}

TEST(Canvas, PixelsOutsideTheBitmap) {
  auto b = Blank(4, 3);
  // One step past each of the four edges, then a point far from all of them.
  for (const auto& [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {100, 100}}) {
    EXPECT_EQ(b->Canvas().Pixel(x, y), clInvalidColor) << x << "," << y;
    b->Canvas().SetPixel(x, y, clRed);
  }
  EXPECT_EQ(BlackPixels(*b).size(), 0u);
  // The stray writes were red, which BlackPixels does not count, so each pixel is read again. Were
  // (4, 0) taken as a plain offset into rows of four, it would land on (0, 1).
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b->Canvas().Pixel(x, y), clWhite);
  }
  // A bitmap without a size has no pixels, so even (0, 0) is outside it, and writing there must
  // not give it one.
  TBitmap empty;
  EXPECT_EQ(empty.Canvas().Pixel(0, 0), clInvalidColor);
  empty.Canvas().SetPixel(0, 0, clRed);
  EXPECT_TRUE(empty.Empty());
}

// The colour under test, the palette role it must follow, and the fixed colour it gives before the
// palette is changed.
struct SystemColourRow {
  const char* name;
  TColor colour;
  QPalette::ColorRole role;
  TColor standard;
};

class SystemColour : public testing::TestWithParam<SystemColourRow> {};

TEST_P(SystemColour, ResolvesThroughThePaletteWhenUsed) {
  const SystemColourRow& r = GetParam();
  // The palette belongs to the whole application, so the change made below must not reach the
  // tests that run after.
  testing_support::PaletteRestorer restore;
  auto b = Blank(3, 3);
  b->Canvas().SetPixel(0, 0, r.colour);
  // Reading gives back the resolved colour, not the system colour that was written.
  EXPECT_EQ(b->Canvas().Pixel(0, 0), r.standard);

  // Starts from a copy of the current palette, so the row's role is the one thing that differs.
  QPalette p = QApplication::palette();
  p.setColor(r.role, QColor(0x12, 0x34, 0x56));
  QApplication::setPalette(p);
  constexpr TColor kNew = RGBColor(0x12, 0x34, 0x56);
  b->Canvas().SetPixel(1, 0, r.colour);
  b->Canvas().Pen().Color = r.colour;
  // The line covers x from 0 to 2 on the bottom row, clear of the two pixels written on the top
  // row.
  b->Canvas().MoveTo(0, 2);
  b->Canvas().LineTo(3, 2);
  EXPECT_EQ(b->Canvas().Pixel(1, 0), kNew);
  EXPECT_EQ(b->Canvas().Pixel(1, 2), kNew);
  EXPECT_EQ(b->Canvas().Pixel(0, 0), r.standard);  // what was written keeps its colour
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, SystemColour,
    testing::Values(SystemColourRow{"button_face", clBtnFace, QPalette::Button, kFace},
                    SystemColourRow{"button_shadow", clBtnShadow, QPalette::Dark, kShadow},
                    SystemColourRow{"button_highlight", clBtnHighlight, QPalette::Light, kLight},
                    SystemColourRow{"window_text", clWindowText, QPalette::WindowText, clBlack}),
    [](const testing::TestParamInfo<SystemColourRow>& info) { return info.param.name; });

struct QuantiseRow {
  const char* name;
  TColor written, read;
};

class FifteenBit : public testing::TestWithParam<QuantiseRow> {};

// Each channel drops its low three bits, then refills them with its own top bits: 200 >> 3 = 25,
// and (25 << 3) | (25 >> 2) = 206. In the same way 100 becomes 99 and 50 becomes 49.
TEST_P(FifteenBit, KeepsFiveBitsAndWidensByBitReplication) {
  const QuantiseRow& r = GetParam();
  auto b15 = Blank(2, 1, pf15bit);
  b15->Canvas().SetPixel(0, 0, r.written);
  EXPECT_EQ(b15->Canvas().Pixel(0, 0), r.read);

  // Copies between formats: to 32 bits the widened colour, to 15 bits the quantised one.
  auto b32 = Blank(2, 1);
  b32->Canvas().CopyRect({0, 0, 1, 1}, b15->Canvas(), {0, 0, 1, 1});
  EXPECT_EQ(b32->Canvas().Pixel(0, 0), r.read);
  // The 32-bit bitmap holds the colour unrounded, so the loss checked next happens in the copy.
  b32->Canvas().SetPixel(1, 0, r.written);
  b15->Canvas().CopyRect({1, 0, 2, 1}, b32->Canvas(), {1, 0, 2, 1});
  EXPECT_EQ(b15->Canvas().Pixel(1, 0), r.read);

  // Changing a bitmap's format converts what it holds.
  auto converted = Blank(1, 1);
  converted->Canvas().SetPixel(0, 0, r.written);
  converted->SetPixelFormat(pf15bit);
  EXPECT_EQ(converted->Canvas().Pixel(0, 0), r.read);
  // Widening again cannot bring back the dropped bits: 200 stays 206.
  converted->SetPixelFormat(pf32bit);
  EXPECT_EQ(converted->Canvas().Pixel(0, 0), r.read);
}

// Olive's 123 is a fixed point, 15 * 8 + 3, and both 124 and 122 fall into the same step. A
// channel of 7 is the largest that drops to 0.
INSTANTIATE_TEST_SUITE_P(Bitmap, FifteenBit,
                         testing::Values(QuantiseRow{"olive_survives", RGBColor(123, 123, 0), RGBColor(123, 123, 0)},
                                         QuantiseRow{"near_olive_becomes_olive", RGBColor(124, 122, 3), RGBColor(123, 123, 0)},
                                         QuantiseRow{"low_bits_replicated", RGBColor(200, 100, 50), RGBColor(206, 99, 49)},
                                         QuantiseRow{"white_stays_white", clWhite, clWhite},
                                         QuantiseRow{"dark_rounds_down_to_black", RGBColor(7, 7, 7), clBlack}),
                         [](const testing::TestParamInfo<QuantiseRow>& info) { return info.param.name; });

TEST(Bitmap, ResizeKeepsTheFormatAndThePicture) {
  auto b = Blank(2, 2, pf15bit);
  b->Canvas().SetPixel(1, 1, RGBColor(200, 100, 50));
  b->SetSize(4, 3);
  EXPECT_EQ(b->PixelFormat(), pf15bit);
  EXPECT_EQ(b->Canvas().Pixel(1, 1), RGBColor(206, 99, 49));
  // This corner lies outside the old 2 × 2 picture, so it checks the area added by the resize.
  EXPECT_EQ(b->Canvas().Pixel(3, 2), clWhite);
}

// A 9 × 9 white bitmap with a black square outline from (2, 2) to (6, 6).
std::unique_ptr<TBitmap> Boxed() {
  auto b = Blank(9, 9);
  // With a clear brush Rectangle draws its outline alone. Its right and bottom are exclusive, so 7
  // puts the last edge at 6.
  b->Canvas().Brush().Style = bsClear;
  b->Canvas().Rectangle(2, 2, 7, 7);
  // FloodFill paints with the brush, so it is left solid and red for the tests.
  b->Canvas().Brush().Style = bsSolid;
  b->Canvas().Brush().Color = clRed;
  return b;
}

bool OnOutline(int x, int y) {
  return x >= 2 && x <= 6 && y >= 2 && y <= 6 && (x == 2 || x == 6 || y == 2 || y == 6);
}
bool InsideOutline(int x, int y) { return x > 2 && x < 6 && y > 2 && y < 6; }

TEST(Canvas, FloodFillSurfaceFillsTheConnectedArea) {
  auto b = Boxed();
  // For fsSurface the colour names what is replaced: the fill spreads over connected white and
  // cannot cross the black outline to the white outside.
  b->Canvas().FloodFill(4, 4, clWhite, fsSurface);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const TColor expected = OnOutline(x, y) ? clBlack : InsideOutline(x, y) ? clRed : clWhite;
      EXPECT_EQ(b->Canvas().Pixel(x, y), expected) << x << "," << y;
    }
  }
  // Starting on a pixel of another colour fills nothing.
  auto c = Boxed();
  c->Canvas().FloodFill(2, 2, clWhite, fsSurface);
  EXPECT_EQ(c->Canvas().Pixel(2, 2), clBlack);
  EXPECT_EQ(c->Canvas().Pixel(0, 0), clWhite);
}

TEST(Canvas, FloodFillBorderStopsAtTheBorderColour) {
  auto b = Boxed();
  // For fsBorder the same argument names where to stop, so the fill runs around the box and leaves
  // its inside white.
  b->Canvas().FloodFill(0, 0, clBlack, fsBorder);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const TColor expected = OnOutline(x, y) ? clBlack : InsideOutline(x, y) ? clWhite : clRed;
      EXPECT_EQ(b->Canvas().Pixel(x, y), expected) << x << "," << y;
    }
  }
}

struct BevelRow {
  const char* name;
  TBevelCut outer;
  int width;
  TColor top, bottom;  // the outer ring's top/left and bottom/right colours
};

class PanelBevel : public testing::TestWithParam<BevelRow> {};

TEST_P(PanelBevel, DrawsEdgesAroundTheBackground) {
  const BevelRow& r = GetParam();
  // The host is declared before the panel so that it is destroyed after its child.
  TestHost host;
  TCustomPanel panel(nullptr);
  panel.SetParent(&host);
  // The image is read in the panel's own coordinates, so the position does not matter; the size
  // makes 19 the last column and 15 the last row.
  panel.SetBounds(5, 5, 20, 16);
  panel.SetBevelOuter(r.outer);
  panel.SetBevelWidth(r.width);
  const QImage image = Render(panel);
  // Ring 0 is the outermost. With a width of 2 the right edge is read at x = 19, then 18. The row
  // without a bevel still runs once and expects the face colour.
  for (int ring = 0; ring < r.width; ++ring) {
    SCOPED_TRACE(testing::Message() << "ring " << ring);
    EXPECT_EQ(PixelOf(image, 10, ring), r.top);          // top edge
    EXPECT_EQ(PixelOf(image, ring, 8), r.top);           // left edge
    EXPECT_EQ(PixelOf(image, 10, 15 - ring), r.bottom);  // bottom edge
    EXPECT_EQ(PixelOf(image, 19 - ring, 8), r.bottom);   // right edge
    EXPECT_EQ(PixelOf(image, ring, ring), r.top);                // top-left corner
    EXPECT_EQ(PixelOf(image, 19 - ring, 15 - ring), r.bottom);  // bottom-right corner
    // The left edge keeps its colour down to the row just above the bottom edge: (0, 14) for ring
    // 0, (1, 13) for ring 1.
    EXPECT_EQ(PixelOf(image, ring, 14 - ring), r.top);           // foot of the left edge
  }
  // The first pixel inside the bevel on each side must be background, so a bevel drawn too wide
  // fails here.
  EXPECT_EQ(PixelOf(image, 10, r.width), kFace);
  EXPECT_EQ(PixelOf(image, r.width, 8), kFace);
  EXPECT_EQ(PixelOf(image, 10, 15 - r.width), kFace);
  EXPECT_EQ(PixelOf(image, 19 - r.width, 8), kFace);
}

INSTANTIATE_TEST_SUITE_P(Panel, PanelBevel,
                         testing::Values(BevelRow{"raised", bvRaised, 1, kLight, kShadow},
                                         BevelRow{"lowered", bvLowered, 1, kShadow, kLight},
                                         BevelRow{"none", bvNone, 1, kFace, kFace},
                                         BevelRow{"raised_two_wide", bvRaised, 2, kLight, kShadow}),
                         [](const testing::TestParamInfo<BevelRow>& info) { return info.param.name; });

}  // namespace
