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

/// What changed in a control that assistive technologies are told of.
enum class TAccessibleChange {
  /// Its value (TAccessibleFacts::Value).
  Value,
  /// Its orientation.
  Orientation,
};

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
  /// Width in pixels.
  int Width = 0;
  /// Height in pixels.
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

class TControl;

/// The toolkit's window for one control (on Qt, a QWidget): placed in its parent's client
/// coordinates, so that the toolkit gives the painting order (parent first, children on top)
/// and the pointer grab after a press. It calls the control's Handle* entry points for its
/// paints and its left, right and middle mouse buttons, and TControl::CancelDrags or
/// CancelDragsWithin when the pointer grab goes (window deactivated, minimised or blocked, grab
/// taken elsewhere, control hidden). Freed by the control, or by the toolkit with its parent,
/// in which case it calls TControl::PeerDestroyed first.
class TControlPeer {
 public:
  virtual ~TControlPeer() = default;
  /// The control is going away: the peer calls it no more.
  virtual void Detach() = 0;
  /// Moves the peer into parent's window (nullptr: none), hidden.
  virtual void SetParent(TControlPeer* parent) = 0;
  /// Places and sizes it in its parent's client coordinates.
  virtual void SetBounds(const TRect& bounds) = 0;
  /// Shows or hides it.
  virtual void SetShown(bool shown) = 0;
  /// Asks for a paint of the whole control later, from the event loop.
  virtual void Invalidate() = 0;
  /// Whether it is on show in a window on screen, where PaintNow can paint.
  virtual bool CanPaintNow() const = 0;
  /// Paints it now.
  virtual void PaintNow() = 0;
  /// Whether the control's paint covers every pixel, so that nothing beneath it is painted
  /// first.
  ///@{
  virtual bool Opaque() const = 0;
  virtual void SetOpaque(bool opaque) = 0;
  ///@}
  /// Lets the pointer through to whatever lies beneath.
  virtual void SetMouseTransparent(bool transparent) = 0;
  /// What assistive technologies read as the control's name and description.
  virtual void SetAccessibleTexts(const std::string& name, const std::string& description) = 0;
  /// Tells assistive technologies that change happened to the control's facts
  /// (TControl::AccessibleFacts), which they read anew.
  virtual void NotifyAccessible(TAccessibleChange change) = 0;
};

/// A wake for the event loop of the application that runs, which any thread may ring.
class TWakePeer {
 public:
  virtual ~TWakePeer() = default;
  /// From any thread, any number of times, never throwing: the event loop calls the wake's
  /// woken soon after, once for any number of rings since it last did. Once the application
  /// has ended, a ring does nothing.
  virtual void Ring() noexcept = 0;
};

/// What a window's peer (from TBackend::NewWindow) does besides a control's.
class TWindowPeer {
 public:
  virtual ~TWindowPeer() = default;
  /// The title.
  virtual void SetCaption(const std::string& caption) = 0;
  /// The icon: width × height colours row by row, as stored (system colours resolve now);
  /// pixels equal to transparent are not shown.
  virtual void SetIcon(int width, int height, const TColor* pixels, TColor transparent) = 0;
  /// The font of the window's own text.
  virtual void SetFont(const TFont& font) = 0;
  /// Puts the outer frame's top-left at (left, top) on the screen and fixes the client area at
  /// width × height (no fixing while either is 0).
  virtual void Place(int left, int top, int width, int height) = 0;
  /// Shows the window; the first control that takes the keyboard gets the focus.
  virtual void Show() = 0;
  /// Closes it.
  virtual void Close() = 0;
};

/// What a push button's peer (from TBackend::NewButton) does besides a control's.
class TButtonPeer {
 public:
  virtual ~TButtonPeer() = default;
  /// The caption; an "&" marks the access key.
  virtual void SetCaption(const std::string& caption) = 0;
  /// The caption's font.
  virtual void SetFont(const TFont& font) = 0;
  /// Shows the desktop's close glyph beside the caption.
  virtual void SetCloseGlyph() = 0;
  /// Closes the window the button stands on.
  virtual void CloseWindow() = 0;
};

class TForm;

/// The toolkit under the core.
class NEWTRACKBAR_EXPORT TBackend {
 public:
  virtual ~TBackend() = default;
  /// The time now in the clock that timers count in.
  virtual TClock::time_point Now() const { return TClock::now(); }
  /// A disarmed alarm that calls tick when it goes off.
  virtual std::unique_ptr<TTimerPeer> NewTimer(std::function<void()> tick) = 0;
  /// A hidden peer with no parent for a generic control.
  virtual TControlPeer* NewControl(TControl& control) = 0;
  /// A peer for a top-level window, which is also its TWindowPeer. It calls the form's
  /// HandleKey for the window's keys before the control with the focus sees them, and
  /// HandleDeactivate when it stops being the active window.
  virtual TControlPeer* NewWindow(TForm& form) = 0;
  /// A peer for a push button, which is also its TButtonPeer; press runs when the user presses
  /// it (a click, Enter, Space or its access key, alone or with Alt).
  virtual TControlPeer* NewButton(TControl& button, std::function<void()> press) = 0;

  /// Starts the toolkit's application unless one runs already; what it returns keeps the one
  /// it started until it is freed.
  virtual std::shared_ptr<void> StartApplication(int& argc, char** argv) = 0;
  /// The name of the program's desktop entry, without ".desktop".
  virtual void SetDesktopFileName(const std::string& name) = 0;
  /// Runs the event loop until the program quits; the program's exit status.
  virtual int RunEventLoop() = 0;
  /// Calls call from the event loop once the event under way is handled, unless alive has
  /// expired by then.
  virtual void CallLater(std::function<void()> call, std::weak_ptr<const void> alive) = 0;
  /// Shows the standard error box with title and text until the user closes it, modal and
  /// transient for owner's window (nullptr: the active window).
  virtual void ShowErrorBox(const std::string& title, const std::string& text, TControlPeer* owner) = 0;
  /// Draws on pixels until it is freed.
  virtual std::unique_ptr<TPaintPeer> NewPainter(TPixels& pixels) = 0;
  /// A wake for the application that runs now, or nullptr when none runs: woken is called on
  /// the event loop's thread after rings (see TWakePeer::Ring); gone once, on the same thread,
  /// as the application ends, after which woken is called no more. The peer may outlive the
  /// application.
  virtual std::unique_ptr<TWakePeer> NewWake(std::function<void()> woken, std::function<void()> gone) = 0;
  /// Whether an assistive technology (a screen reader) listens now: with none, what only it
  /// would hear can be skipped.
  virtual bool AssistiveTechnologyListening() const { return false; }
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
