// The canvas's primitives over GDI, on a window's device context or on a DIB section that holds
// a bitmap's pixels while the painter lives. Outlines are drawn as four fills and scaled
// pictures are sampled here, by the rules the Qt backend's painter follows, so that both
// backends draw the same pixels.
#include "platform/win32/Win32Paint.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/core/Canvas.h"
#include "platform/win32/Win32Control.h"

namespace platform {
namespace {

int BytesPerPixel(const TPixels& pixels) { return pixels.Format == pf15bit ? 2 : 4; }

// A top-down DIB of the pixel format: 32-bit words 0x00RRGGBB, or 16-bit 5-5-5 words.
BITMAPINFO DibInfo(int width, int height, bool fiveBits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = fiveBits ? 16 : 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A 32-bit pixel, 0x00RRGGBB; 5-bit channels widen by repeating their top bits.
std::uint32_t ReadRgb(const TPixels& pixels, int x, int y) {
  const std::uint8_t* row = pixels.Bits + static_cast<std::ptrdiff_t>(y) * pixels.Stride;
  if (pixels.Format == pf15bit) {
    std::uint16_t v;
    std::memcpy(&v, row + 2 * x, sizeof v);
    auto widen = [](unsigned c) { return (c << 3) | (c >> 2); };
    return (widen((v >> 10) & 31) << 16) | (widen((v >> 5) & 31) << 8) | widen(v & 31);
  }
  std::uint32_t v;
  std::memcpy(&v, row + 4 * x, sizeof v);
  return v & 0x00FFFFFF;
}

// The source pixel for the target pixel at offset i of a span of target pixels, scaled from
// source pixels: the one under the target pixel's centre, the lower one where the centre falls
// on a border between two, as Qt samples without a smooth transform.
int Sample(int i, int source, int target) {
  return static_cast<int>(((2LL * i + 1) * source - 1) / (2LL * target));
}

}  // namespace

COLORREF ToColorRef(TColor colour) { return static_cast<COLORREF>(colour & 0x00FFFFFF); }

// The DIB section that stands for a bitmap's pixels: a copy of them, drawn on with GDI and
// copied back when the painter goes.
struct Win32PaintPeer::TMemory {
  TPixels& Pixels;
  HBITMAP Section = nullptr;
  HGDIOBJ Previous = nullptr;
  std::uint8_t* Bits = nullptr;
  int Stride = 0;  // DIB rows are whole 32-bit words
};

Win32PaintPeer::Win32PaintPeer(HDC dc, TPoint size) : FDc(dc), FSize(size) {}

Win32PaintPeer::Win32PaintPeer(TPixels& pixels) : FSize{pixels.Width, pixels.Height} {
  if (pixels.Bits == nullptr || pixels.Width <= 0 || pixels.Height <= 0) return;
  const bool fiveBits = pixels.Format == pf15bit;
  const BITMAPINFO info = DibInfo(pixels.Width, pixels.Height, fiveBits);
  void* bits = nullptr;
  const HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HDC dc = section != nullptr ? CreateCompatibleDC(nullptr) : nullptr;
  if (dc == nullptr) {
    if (section != nullptr) DeleteObject(section);
    throw std::bad_alloc();
  }
  FMemory = new TMemory{pixels, section, SelectObject(dc, section), static_cast<std::uint8_t*>(bits),
                        (pixels.Width * (fiveBits ? 16 : 32) + 31) / 32 * 4};
  FDc = dc;
  const int rowBytes = pixels.Width * BytesPerPixel(pixels);
  for (int y = 0; y < pixels.Height; ++y) {
    std::memcpy(FMemory->Bits + static_cast<std::ptrdiff_t>(y) * FMemory->Stride,
                pixels.Bits + static_cast<std::ptrdiff_t>(y) * pixels.Stride, rowBytes);
  }
}

Win32PaintPeer::~Win32PaintPeer() {
  if (FMemory == nullptr) return;
  GdiFlush();
  TPixels& pixels = FMemory->Pixels;
  const int rowBytes = pixels.Width * BytesPerPixel(pixels);
  for (int y = 0; y < pixels.Height; ++y) {
    std::uint8_t* to = pixels.Bits + static_cast<std::ptrdiff_t>(y) * pixels.Stride;
    std::memcpy(to, FMemory->Bits + static_cast<std::ptrdiff_t>(y) * FMemory->Stride, rowBytes);
    if (pixels.Format == pf15bit) continue;
    // GDI leaves the top byte of what it draws at 0; the 32-bit format has it at 0xFF.
    for (int x = 0; x < pixels.Width; ++x) to[4 * x + 3] = 0xFF;
  }
  SelectObject(FDc, FMemory->Previous);
  DeleteDC(FDc);
  DeleteObject(FMemory->Section);
  delete FMemory;
}

TPoint Win32PaintPeer::Size() const { return FSize; }

void Win32PaintPeer::FillRect(const TRect& r, TColor colour) {
  if (FDc == nullptr || r.Width() <= 0 || r.Height() <= 0) return;
  const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  SetDCBrushColor(FDc, ToColorRef(colour));
  ::FillRect(FDc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void Win32PaintPeer::FrameRect(const TRect& r, TColor colour, int width) {
  // A pen of width pixels centred on the outline covers, across each side, the pixels from
  // width ÷ 2 before the side's own line of pixels to width after that; an odd width puts its
  // spare pixel inside the top and left sides and outside the bottom and right ones.
  width = std::max(width, 1);
  const int before = width / 2;
  const TRect outer{r.Left - before, r.Top - before, r.Right - 1 - before + width, r.Bottom - 1 - before + width};
  const TRect inner{outer.Left + width, outer.Top + width, outer.Right - width, outer.Bottom - width};
  if (inner.Width() <= 0 || inner.Height() <= 0) {
    FillRect(outer, colour);
    return;
  }
  FillRect({outer.Left, outer.Top, outer.Right, inner.Top}, colour);
  FillRect({outer.Left, inner.Bottom, outer.Right, outer.Bottom}, colour);
  FillRect({outer.Left, inner.Top, inner.Left, inner.Bottom}, colour);
  FillRect({inner.Right, inner.Top, outer.Right, inner.Bottom}, colour);
}

void Win32PaintPeer::DrawPixels(const TRect& dest, const TPixels& pixels, const TRect& src) {
  if (FDc == nullptr || pixels.Bits == nullptr || dest.Width() <= 0 || dest.Height() <= 0 || src.Width() <= 0 ||
      src.Height() <= 0) {
    return;
  }
  SetStretchBltMode(FDc, COLORONCOLOR);
  const bool scaled = dest.Width() != src.Width() || dest.Height() != src.Height();
  if (!scaled) {
    // Only the part of src within the pixels is copied, to the same place in dest.
    const TRect part{std::max(src.Left, 0), std::max(src.Top, 0), std::min(src.Right, pixels.Width),
                     std::min(src.Bottom, pixels.Height)};
    if (part.Width() <= 0 || part.Height() <= 0) return;
    const int left = dest.Left + part.Left - src.Left;
    const int top = dest.Top + part.Top - src.Top;
    if (pixels.Format != pf15bit) {
      // Straight from the rows of the part: a DIB as wide as a row's stride, as tall as the part.
      const BITMAPINFO info = DibInfo(pixels.Stride / 4, part.Height(), false);
      StretchDIBits(FDc, left, top, part.Width(), part.Height(), part.Left, 0, part.Width(), part.Height(),
                    pixels.Bits + static_cast<std::ptrdiff_t>(part.Top) * pixels.Stride, &info, DIB_RGB_COLORS,
                    SRCCOPY);
      return;
    }
  }
  // Sampled (and 5-bit channels widened) here into 32-bit rows of dest's size; a target pixel
  // whose source lies outside the pixels is left as it is.
  const int width = dest.Width();
  const int height = dest.Height();
  std::vector<std::uint32_t> rgb(static_cast<size_t>(width) * height);
  std::vector<int> columns(static_cast<size_t>(width));
  for (int i = 0; i < width; ++i) columns[i] = src.Left + Sample(i, src.Width(), width);
  bool whole = true;
  for (int j = 0; j < height; ++j) {
    const int y = src.Top + Sample(j, src.Height(), height);
    for (int i = 0; i < width; ++i) {
      const int x = columns[i];
      if (x < 0 || y < 0 || x >= pixels.Width || y >= pixels.Height) {
        whole = false;
        continue;
      }
      rgb[static_cast<size_t>(j) * width + i] = ReadRgb(pixels, x, y);
    }
  }
  const BITMAPINFO info = DibInfo(width, height, false);
  if (whole) {
    StretchDIBits(FDc, dest.Left, dest.Top, width, height, 0, 0, width, height, rgb.data(), &info, DIB_RGB_COLORS,
                  SRCCOPY);
    return;
  }
  for (int j = 0; j < height; ++j) {
    const int y = src.Top + Sample(j, src.Height(), height);
    if (y < 0 || y >= pixels.Height) continue;
    int i = 0;
    while (i < width) {
      while (i < width && (columns[i] < 0 || columns[i] >= pixels.Width)) ++i;
      const int start = i;
      while (i < width && columns[i] >= 0 && columns[i] < pixels.Width) ++i;
      if (i == start) continue;
      const BITMAPINFO row = DibInfo(i - start, 1, false);
      StretchDIBits(FDc, dest.Left + start, dest.Top + j, i - start, 1, 0, 0, i - start, 1,
                    rgb.data() + static_cast<size_t>(j) * width + start, &row, DIB_RGB_COLORS, SRCCOPY);
    }
  }
}

void Win32PaintPeer::DrawText(const TRect& r, const std::string& text, const TFont& font, TColor colour,
                              unsigned flags) {
  if (FDc == nullptr || text.empty()) return;
  // The font's height is its characters' height without the internal leading, as on Qt.
  LOGFONTW face{};
  face.lfHeight = -std::max(1, std::abs(font.Height));
  face.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  face.lfCharSet = DEFAULT_CHARSET;
  face.lfQuality = NONANTIALIASED_QUALITY;
  const std::wstring name = Widen(font.Name);
  name.copy(face.lfFaceName, LF_FACESIZE - 1);
  const HFONT handle = CreateFontIndirectW(&face);
  if (handle == nullptr) return;
  const HGDIOBJ previous = SelectObject(FDc, handle);
  SetTextColor(FDc, ToColorRef(colour));
  SetBkMode(FDc, TRANSPARENT);

  UINT format = (flags & tfCenter) ? DT_CENTER : DT_LEFT;
  if (!(flags & tfMnemonic)) format |= DT_NOPREFIX;
  const std::wstring wide = Widen(text);
  RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  if (flags & tfVCenter) {
    // GDI centres a single line only: the lines' height places them.
    RECT measured = rect;
    ::DrawTextW(FDc, wide.c_str(), static_cast<int>(wide.size()), &measured, format | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    if (height < r.Height()) rect.top = r.Top + (r.Height() - height) / 2;
  }
  ::DrawTextW(FDc, wide.c_str(), static_cast<int>(wide.size()), &rect, format);
  SelectObject(FDc, previous);
  DeleteObject(handle);
}

}  // namespace platform
