// What the core asks of the toolkit it runs on. Each backend (platform/qt) is one folder that
// implements these classes; the program gets the one it is linked with.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Types.h"

namespace platform {

/// The monotonic clock that timers count in.
using TClock = std::chrono::steady_clock;

/// A timer's alarm in the toolkit's event loop.
class TTimerPeer {
 public:
  virtual ~TTimerPeer() = default;
  /// Calls the timer's tick once, from the event loop, at due or as soon after it as the
  /// program can; replaces the alarm set before.
  virtual void Arm(TClock::time_point due) = 0;
  /// Clears the alarm: no tick until the next Arm.
  virtual void Disarm() = 0;
};

/// Pixels in memory, row by row from the top, each row Stride bytes long from Bits (a multiple
/// of 4). In the 32-bit format a pixel is the word 0xFFRRGGBB; in pf15bit the 16-bit word
/// 0RRRRRGGGGGBBBBB.
struct TPixels {
  /// The first row.
  std::uint8_t* Bits = nullptr;
  /// Width and height in pixels.
  int Width = 0;
  int Height = 0;
  /// Bytes from one row to the next.
  int Stride = 0;
  /// pf15bit, or else the 32-bit format.
  TPixelFormat Format = pfDevice;
};

struct TFont;

/// What the canvas draws with: a control's window while it paints, or a bitmap's pixels, in
/// pixels of the control or the bitmap. Colours are plain ones; nothing is antialiased.
class TPaintPeer {
 public:
  virtual ~TPaintPeer() = default;
  /// The surface's size.
  virtual TPoint Size() const = 0;
  /// Fills r.
  virtual void FillRect(const TRect& r, TColor colour) = 0;
  /// Outlines the rectangle from (r.Left, r.Top) to (r.Right - 1, r.Bottom - 1) with a pen of
  /// width pixels centred on it, with square corners.
  virtual void FrameRect(const TRect& r, TColor colour, int width) = 0;
  /// Copies the src part of pixels into dest, scaled when the sizes differ.
  virtual void DrawPixels(const TRect& dest, const TPixels& pixels, const TRect& src) = 0;
  /// Writes text in font and colour within r, placed as the canvas's text flags say.
  virtual void DrawText(const TRect& r, const std::string& text, const TFont& font, TColor colour,
                        unsigned flags) = 0;
};

/// The toolkit under the core.
class NEWTRACKBAR_EXPORT TBackend {
 public:
  virtual ~TBackend() = default;
  /// The time now in the clock that timers count in.
  virtual TClock::time_point Now() const { return TClock::now(); }
  /// A disarmed alarm that calls tick when it goes off.
  virtual std::unique_ptr<TTimerPeer> NewTimer(std::function<void()> tick) = 0;
  /// Draws on pixels until it is freed.
  virtual std::unique_ptr<TPaintPeer> NewPainter(TPixels& pixels) = 0;
  /// The plain colour of the system colour index (clBtnFace & 0xFF, ...) in the user's scheme
  /// now; by default a light scheme's, and black for an index it does not know.
  virtual TColor SystemColor(unsigned index) const;
};

/// The backend in use: the one set by SetBackend, else the program's default one.
NEWTRACKBAR_EXPORT TBackend& Backend();
/// Uses backend from now on (tests use a fake one); nullptr goes back to the default.
NEWTRACKBAR_EXPORT void SetBackend(TBackend* backend);
/// The backend the program is linked with; each backend folder defines it.
TBackend& DefaultBackend();

}  // namespace platform
