// What the USER32 peers share: a window that stands for one control, found again from its
// handle, with the generic control's painting and mouse input, which the form's window adds to.
#pragma once

#include "platform/core/Controls.h"
#include "platform/win32/Win32Peers.h"

namespace platform {

/// A control's window: placing, showing and parenting, and the control's end or the window's.
class Win32Peer : public TControlPeer {
 public:
  explicit Win32Peer(TControl* control) : FControl(control) {}
  /// Destroys the window, unless the toolkit destroyed it first.
  ~Win32Peer() override;
  Win32Peer(const Win32Peer&) = delete;
  Win32Peer& operator=(const Win32Peer&) = delete;

  HWND Handle() const { return FWindow; }
  /// The control, or nullptr once it has gone.
  TControl* Control() const { return FControl; }

  void Detach() override { FControl = nullptr; }
  void SetParent(TControlPeer* parent) override;
  void SetBounds(const TRect& bounds) override;
  void SetShown(bool shown) override;
  void Invalidate() override;
  bool CanPaintNow() const override;
  void PaintNow() override;
  bool Opaque() const override { return FOpaque; }
  void SetOpaque(bool opaque) override { FOpaque = opaque; }
  void SetMouseTransparent(bool transparent) override { FMouseTransparent = transparent; }
  void SetAccessibleTexts(const std::string& name, const std::string& description) override;
  void NotifyAccessible(TAccessibleChange change) override;

  /// A notification of a standard control (BN_CLICKED, ...), which its parent passes on.
  virtual void Command(WORD) {}
  /// The font of the window the peer stands on is now font.
  virtual void WindowFontChanged(HFONT) {}

 protected:
  /// Ties window to this peer; called once, as the window is created.
  void Attach(HWND window);
  /// Destroys the window now, with no word to the control (the destructor does it otherwise).
  void DestroyNow();
  /// A message of the peer's window: handled is set when the result is the answer, else the
  /// window's class answers it.
  virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /// The window went; the peer is freed unless its control frees it.
  void WindowDestroyed();

  bool MouseTransparent() const { return FMouseTransparent; }

 private:
  friend LRESULT CALLBACK PeerWindowProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK PeerSubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  TControl* FControl;
  HWND FWindow = nullptr;
  bool FOpaque = false;
  bool FMouseTransparent = false;
  /// Set while the peer itself destroys its window.
  bool FDestroying = false;
};

/// The peer of one of our windows; nullptr for another window.
Win32Peer* Win32PeerOf(HWND window);

/// The hidden window that holds the controls that have no parent yet.
HWND ParkingWindow();

/// The window procedure of the peers' own classes: it hands each message to the peer whose
/// window it is (the peer is passed in CREATESTRUCT's lpCreateParams).
LRESULT CALLBACK PeerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// The subclass procedure of a standard control's window, with the peer as its reference data.
LRESULT CALLBACK PeerSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                  DWORD_PTR data);

/// The generic control: painting, the mouse, the pointer grab and its loss.
class Win32Control : public Win32Peer {
 public:
  explicit Win32Control(TControl* control);

  /// Paints the control, and first what lies beneath it unless it is opaque, on dc, whose
  /// origin is the control's top-left.
  void PaintOn(HDC dc);

 protected:
  /// For the form's window: a control peer whose window is made by the derived class.
  struct TNoWindow {};
  Win32Control(TControl* control, TNoWindow) : Win32Peer(control) {}

  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  void Paint();
  void MouseButton(UINT message, WPARAM wParam, LPARAM lParam);

  /// Set while the peer releases the capture after a left release: that loss is no lost grab.
  bool FReleasing = false;
};

/// The class name of the generic control's windows, registered on first use.
const wchar_t* ControlClassName();

/// UTF-8 text as Windows' wide (UTF-16) text, for the wide API.
std::wstring Widen(const std::string& text);

/// An HFONT for font, made once for each font and kept for the program's life.
HFONT FontOf(const TFont& font);

}  // namespace platform
