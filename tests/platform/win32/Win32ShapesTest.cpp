// The Windows backend draws the table of shapes to the pixels the Qt backend drew on Linux
// (the reference folder, given on the command line): on a bitmap's pixels and on a device
// context, as a window's paint has it. Text is not compared: fonts differ; it is only looked
// for within its rectangle.
//   platform_win32_shapes_test REFERENCE_FOLDER [GoogleTest options]
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/Bitmap.h"
#include "platform/win32/Win32Paint.h"
#include "tests/platform/win32/ShapeCases.h"

namespace {

using namespace platform;

// Set by main after GoogleTest has taken its own options and before the tests run; the shape tests
// only read it.
std::filesystem::path GReference;

// A painter on a memory device context whose DIB section holds a copy of the pixels, copied
// back when it goes: the way a window's paint reaches GDI.
class TDcPainter : public TPaintPeer {
 public:
  // The painter keeps a reference to the pixels and writes to them again in its destructor, so
  // they must outlive it.
  explicit TDcPainter(TPixels& pixels) : FPixels(pixels) {
    const bool fiveBits = pixels.Format == pf15bit;
    BITMAPINFO info{};
    // The negative height makes the section top-down, so its row 0 is the top row and Rows can
    // copy row y to row y. With BI_RGB, 16 bits a pixel means five bits for each colour, which is
    // what pf15bit needs.
    info.bmiHeader = {sizeof info.bmiHeader, pixels.Width, -pixels.Height, 1, static_cast<WORD>(fiveBits ? 16 : 32), BI_RGB,
                      0, 0, 0, 0, 0};
    void* bits = nullptr;
    FSection = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    FBits = static_cast<std::uint8_t*>(bits);
    // GDI pads each row to a multiple of four bytes: 3 pixels of 16 bits are 48 bits, (48 + 31) /
    // 32 * 4 = 8 bytes, of which 6 hold pixels.
    FStride = (pixels.Width * (fiveBits ? 16 : 32) + 31) / 32 * 4;
    FDc = CreateCompatibleDC(nullptr);
    FPrevious = SelectObject(FDc, FSection);
    // The section starts with the caller's pixels, so whatever the drawing leaves untouched comes
    // back unchanged.
    Rows(false);
    FPeer = std::make_unique<Win32PaintPeer>(FDc, TPoint{pixels.Width, pixels.Height});
  }
  ~TDcPainter() override {
    // The order matters: the peer goes while its device context still exists, and GdiFlush
    // completes batched drawing before the section's memory is read directly.
    FPeer.reset();
    GdiFlush();
    Rows(true);
    // A bitmap cannot be deleted while it is selected into a device context, so the previous one
    // goes back in first.
    SelectObject(FDc, FPrevious);
    DeleteDC(FDc);
    DeleteObject(FSection);
  }
  // A copy would release the same GDI handles twice.
  TDcPainter(const TDcPainter&) = delete;
  TDcPainter& operator=(const TDcPainter&) = delete;

  TPoint Size() const override { return FPeer->Size(); }
  void FillRect(const TRect& r, TColor colour) override { FPeer->FillRect(r, colour); }
  void FrameRect(const TRect& r, TColor colour, int width) override { FPeer->FrameRect(r, colour, width); }
  void DrawPixels(const TRect& dest, const TPixels& pixels, const TRect& src) override {
    FPeer->DrawPixels(dest, pixels, src);
  }
  void DrawText(const TRect& r, const std::string& text, const TFont& font, TColor colour, unsigned flags) override {
    FPeer->DrawText(r, text, font, colour, flags);
  }

 private:
  void Rows(bool back) {
    // Only the bytes that hold pixels are copied, without the padding, because the two strides may
    // differ.
    const int bytes = FPixels.Width * (FPixels.Format == pf15bit ? 2 : 4);
    for (int y = 0; y < FPixels.Height; ++y) {
      std::uint8_t* mine = FBits + static_cast<std::ptrdiff_t>(y) * FStride;
      std::uint8_t* theirs = FPixels.Bits + static_cast<std::ptrdiff_t>(y) * FPixels.Stride;
      if (back) {
        std::memcpy(theirs, mine, bytes);
      } else {
        std::memcpy(mine, theirs, bytes);
      }
    }
  }

  TPixels& FPixels;
  HBITMAP FSection = nullptr;
  HDC FDc = nullptr;
  HGDIOBJ FPrevious = nullptr;
  std::uint8_t* FBits = nullptr;
  int FStride = 0;
  std::unique_ptr<Win32PaintPeer> FPeer;
};

// The places where got differs from the reference, the first few of them named.
std::string Differences(const shapes::TShapeCase& shape, const std::vector<std::uint32_t>& got,
                        const std::vector<std::uint32_t>& want) {
  std::ostringstream out;
  int count = 0;
  for (int y = 0; y < shape.Height; ++y) {
    for (int x = 0; x < shape.Width; ++x) {
      // Both vectors hold rows without padding; the caller has checked the reference's size
      // against the shape's.
      const size_t i = static_cast<size_t>(y) * shape.Width + x;
      if (got[i] == want[i]) continue;
      // Counting goes on after the sixth difference, so the total is complete while the message
      // stays short. The coordinates are decimal, hence the return to std::dec after the colours.
      if (++count <= 6) out << " (" << x << "," << y << ") " << std::hex << got[i] << " for " << want[i] << std::dec;
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " pixels differ:" + out.str();
}

struct Mode {
  const char* Name;
  std::function<std::unique_ptr<TPaintPeer>(TPixels&)> Painter;
};

class Shapes : public testing::TestWithParam<std::string> {};

TEST_P(Shapes, DrawTheReferencesPixels) {
  const std::string name = GetParam();
  shapes::TShapeCase shape;
  for (const shapes::TShapeCase& s : shapes::ShapeCases()) {
    // The names come from this same table, so one always matches.
    if (s.Name == name) shape = s;
  }
  int width = 0, height = 0;
  std::vector<std::uint32_t> want;
  ASSERT_TRUE(shapes::ReadPpm((GReference / (name + ".ppm")).string(), width, height, want))
      << "no reference " << (GReference / (name + ".ppm")).string() << ": the Linux build's canvas_shapes makes it";
  // Fatal checks, since Differences indexes the reference by the shape's size.
  ASSERT_EQ(width, shape.Width);
  ASSERT_EQ(height, shape.Height);
  const Mode modes[] = {
      {"bitmap", [](TPixels& p) { return DefaultBackend().NewPainter(p); }},
      {"device context", [](TPixels& p) { return std::make_unique<TDcPainter>(p); }},
  };
  for (const Mode& mode : modes) {
    const shapes::TSurface surface = shapes::DrawCase(shape, mode.Painter);
    const std::vector<std::uint32_t> got = shapes::Colours(surface.Pixels);
    const std::string differences = Differences(shape, got, want);
    // Only a failing mode leaves its picture, in the working directory, to be compared with the
    // reference.
    if (!differences.empty()) shapes::WritePpm(name + "-" + mode.Name + ".ppm", width, height, got);
    EXPECT_EQ(differences, "") << "on a " << mode.Name;
  }
}

// Called while GoogleTest registers the tests, before main sets GReference, so it must not depend
// on the folder.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const shapes::TShapeCase& s : shapes::ShapeCases()) names.push_back(s.Name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Table, Shapes, testing::ValuesIn(Names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param;
                           // GoogleTest accepts only letters, digits and underscores here. Names
                           // that differ only in '-' and '_' would collide.
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

TEST(Text, IsWrittenInItsColourWithinItsRectangle) {
  // No reference for the glyphs: only where they fall, for each placement the canvas has.
  for (unsigned flags : {unsigned{tfLeft}, unsigned{tfCenter | tfVCenter}, unsigned{tfMnemonic}}) {
    TBitmap b(80, 40);
    TCanvas& c = b.Canvas();
    c.Font().Color = clRed;
    c.Font().Height = -13;
    const TRect r{10, 8, 70, 32};
    c.TextRect(r, "&Fermer é", flags);
    int inside = 0, outside = 0;
    // Starts inside out, so the first inked pixel sets all four edges: (12, 10) gives {12, 10, 13,
    // 11}.
    TRect ink{80, 40, 0, 0};
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 80; ++x) {
        const TColor p = c.Pixel(x, y);
        if (p == clWhite) continue;
        EXPECT_EQ(p, clRed) << "text is not antialiased, at (" << x << "," << y << ")";
        const bool in = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
        ++(in ? inside : outside);
        ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1), std::max(ink.Bottom, y + 1)};
      }
    }
    // Without this, a call that drew nothing would pass the check for ink outside.
    EXPECT_GT(inside, 20) << "flags " << flags;
    EXPECT_EQ(outside, 0) << "flags " << flags;
    if (flags & tfCenter) {
      // Centred both ways: the ink's margins within the rectangle match to a few pixels.
      EXPECT_LE(std::abs((ink.Left - r.Left) - (r.Right - ink.Right)), 3);
      EXPECT_LE(std::abs((ink.Top - r.Top) - (r.Bottom - ink.Bottom)), 4);
    } else {
      // An upper bound is enough: ink left of or above the rectangle has already failed as
      // outside.
      EXPECT_LE(ink.Left - r.Left, 3);
      EXPECT_LE(ink.Top - r.Top, 5);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Removes the GoogleTest options from argv, so the folder is argv[1] even when options came
  // before it.
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: platform_win32_shapes_test REFERENCE_FOLDER\n");
    return 2;
  }
  GReference = argv[1];
  return RUN_ALL_TESTS();
}
