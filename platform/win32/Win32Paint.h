// The canvas's primitives over GDI; the canvas's own pixel rules decide what they draw.
#pragma once

// windows.h leaves std::min and std::max alone.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h's colour macros and its DrawText macro would rename the layer's own GetRValue,
// GetGValue, GetBValue and TPaintPeer::DrawText; Windows' function is called as DrawTextW.
#undef GetRValue
#undef GetGValue
#undef GetBValue
#undef DrawText

#include "platform/core/Backend.h"

namespace platform {

/// A TColor that is plain (system colours resolved) as GDI's COLORREF.
COLORREF ToColorRef(TColor colour);

/// Draws on a window's device context while it paints, or on pixels in memory.
class Win32PaintPeer : public TPaintPeer {
 public:
  /// dc: the window's, from BeginPaint; size: its client area.
  Win32PaintPeer(HDC dc, TPoint size);
  /// Draws on pixels until it is freed.
  explicit Win32PaintPeer(TPixels& pixels);
  ~Win32PaintPeer() override;
  Win32PaintPeer(const Win32PaintPeer&) = delete;
  Win32PaintPeer& operator=(const Win32PaintPeer&) = delete;

  TPoint Size() const override;
  void FillRect(const TRect& r, TColor colour) override;
  void FrameRect(const TRect& r, TColor colour, int width) override;
  void DrawPixels(const TRect& dest, const TPixels& pixels, const TRect& src) override;
  void DrawText(const TRect& r, const std::string& text, const TFont& font, TColor colour,
                unsigned flags) override;

 private:
  struct TMemory;
  HDC FDc = nullptr;
  TPoint FSize;
  TMemory* FMemory = nullptr;
};

}  // namespace platform
