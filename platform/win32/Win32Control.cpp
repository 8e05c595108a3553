// The generic control's child window: paints through a memory bitmap, forwards the mouse in the
// control's coordinates, and holds the pointer only during a left drag.
#include "platform/win32/Win32Control.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/win32/Win32Accessible.h"
#include "platform/win32/Win32Paint.h"

namespace platform {
namespace {

// The property that ties a window to its peer.
constexpr const wchar_t* kPeerProperty = L"Zooming.Peer";

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

TShiftState ShiftOf(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  // The mouse's messages carry no Alt: the keyboard's state as of this message tells it.
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  return s;
}

TPoint PosOf(LPARAM lParam) {
  // Signed: during a drag the pointer may be left of or above the control.
  return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// Whether window is ancestor or one of its descendants.
bool Within(HWND window, HWND ancestor) {
  return window != nullptr && (window == ancestor || IsChild(ancestor, window));
}

}  // namespace

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

HFONT FontOf(const TFont& font) {
  // Few fonts are used, each many times: they are made once and never freed.
  static std::vector<std::pair<TFont, HFONT>> fonts;
  for (const auto& [f, handle] : fonts) {
    if (f == font) return handle;
  }
  LOGFONTW lf{};
  // The same convention as LOGFONT's: negative, the character height; positive, the cell's.
  lf.lfHeight = font.Height;
  lf.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  const std::wstring face = Widen(font.Name).substr(0, LF_FACESIZE - 1);
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT handle = CreateFontIndirectW(&lf);
  if (handle != nullptr) fonts.emplace_back(font, handle);
  return handle;
}

Win32Peer* Win32PeerOf(HWND window) {
  return window != nullptr ? static_cast<Win32Peer*>(GetPropW(window, kPeerProperty)) : nullptr;
}

HWND Win32WindowOf(TControlPeer* peer) {
  const auto* p = dynamic_cast<Win32Peer*>(peer);
  return p != nullptr ? p->Handle() : nullptr;
}

HWND ParkingWindow() {
  // Hidden for good, so that its children are never on show; made on the thread of the first
  // peer, the event loop's.
  static const HWND parking = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = Instance();
    wc.lpszClassName = L"ZoomingParking";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, Instance(), nullptr);
  }();
  return parking;
}

const wchar_t* ControlClassName() {
  static const wchar_t* name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Double clicks come as WM_LBUTTONDBLCLK, as the core wants them told apart.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = PeerWindowProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"ZoomingControl";
    RegisterClassExW(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

LRESULT CALLBACK PeerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32Peer* peer = Win32PeerOf(window);
  if (message == WM_NCCREATE && peer == nullptr) {
    peer = static_cast<Win32Peer*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (peer != nullptr) peer->Attach(window);
  }
  if (peer == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
    peer->WindowDestroyed();
    return result;
  }
  bool handled = false;
  const LRESULT result = peer->Message(message, wParam, lParam, handled);
  return handled ? result : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK PeerSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                  DWORD_PTR data) {
  auto* peer = reinterpret_cast<Win32Peer*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, PeerSubclassProc, id);
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    peer->WindowDestroyed();
    return result;
  }
  bool handled = false;
  const LRESULT result = peer->Message(message, wParam, lParam, handled);
  return handled ? result : DefSubclassProc(window, message, wParam, lParam);
}

Win32Peer::~Win32Peer() { DestroyNow(); }

void Win32Peer::DestroyNow() {
  if (FWindow == nullptr) return;
  // The window's last messages find no peer: this one is half gone.
  FControl = nullptr;
  FDestroying = true;
  RemovePropW(FWindow, kPeerProperty);
  DestroyWindow(std::exchange(FWindow, nullptr));
}

void Win32Peer::Attach(HWND window) {
  FWindow = window;
  SetPropW(window, kPeerProperty, this);
}

void Win32Peer::WindowDestroyed() {
  if (FWindow != nullptr) RemovePropW(FWindow, kPeerProperty);
  FWindow = nullptr;
  if (FDestroying) return;
  // The toolkit went first, with the parent window: the control is told, and the peer, which
  // nobody else frees now, goes.
  if (FControl != nullptr) FControl->PeerDestroyed();
  delete this;
}

void Win32Peer::SetParent(TControlPeer* parent) {
  if (FWindow == nullptr) return;
  HWND host = Win32WindowOf(parent);
  ShowWindow(FWindow, SW_HIDE);
  ::SetParent(FWindow, host != nullptr ? host : ParkingWindow());
  // The newest control lies on top of the others, as the core paints them.
  SetWindowPos(FWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Peer::SetBounds(const TRect& r) {
  if (FWindow == nullptr) return;
  SetWindowPos(FWindow, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Peer::SetShown(bool shown) {
  if (FWindow == nullptr) return;
  const bool visible = (GetWindowLongPtrW(FWindow, GWL_STYLE) & WS_VISIBLE) != 0;
  if (visible == shown) return;
  ShowWindow(FWindow, shown ? SW_SHOWNA : SW_HIDE);
  if (shown && FControl != nullptr) NotifyAccessibleShown(FWindow, *FControl);
}

void Win32Peer::Invalidate() {
  // The children too: one that is not opaque shows what this control paints beneath it.
  if (FWindow != nullptr) RedrawWindow(FWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

bool Win32Peer::CanPaintNow() const {
  return FWindow != nullptr && IsWindowVisible(FWindow) && !IsIconic(GetAncestor(FWindow, GA_ROOT));
}

void Win32Peer::PaintNow() {
  if (FWindow != nullptr) RedrawWindow(FWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void Win32Peer::SetAccessibleTexts(const std::string&, const std::string&) {
  // The control's facts hold the texts, which its accessible object reads at each question.
  if (FWindow == nullptr) return;
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, FWindow, OBJID_CLIENT, CHILDID_SELF);
  NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, FWindow, OBJID_CLIENT, CHILDID_SELF);
}

void Win32Peer::NotifyAccessible(TAccessibleChange change) {
  if (FWindow != nullptr) NotifyAccessibleChange(FWindow, change);
}

LRESULT Win32Peer::Message(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

Win32Control::Win32Control(TControl* control) : Win32Peer(control) {
  // A control parent, so that Tab and access keys reach the buttons on panels.
  CreateWindowExW(WS_EX_CONTROLPARENT, ControlClassName(), L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                  0, 0, ParkingWindow(), nullptr, Instance(), static_cast<Win32Peer*>(this));
}

void Win32Control::PaintOn(HDC dc) {
  RECT client{};
  GetClientRect(Handle(), &client);
  if (!Opaque()) {
    // What lies beneath is the parent's paint, itself on its own parent's unless opaque.
    HWND parent = GetParent(Handle());
    if (auto* under = dynamic_cast<Win32Control*>(Win32PeerOf(parent))) {
      POINT at{0, 0};
      MapWindowPoints(Handle(), parent, &at, 1);
      POINT origin{};
      OffsetViewportOrgEx(dc, -at.x, -at.y, &origin);
      under->PaintOn(dc);
      SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    }
  }
  if (Control() == nullptr) return;
  Win32PaintPeer peer(dc, {client.right, client.bottom});
  Control()->HandlePaint(peer);
}

void Win32Control::Paint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(Handle(), &ps);
  RECT client{};
  GetClientRect(Handle(), &client);
  if (dc != nullptr && client.right > 0 && client.bottom > 0) {
    // Through a bitmap: a control that paints its background and then its picture would
    // otherwise flicker at each step.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    if (memory != nullptr && bitmap != nullptr) {
      HGDIOBJ old = SelectObject(memory, bitmap);
      PaintOn(memory);
      const RECT& r = ps.rcPaint;
      BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top, SRCCOPY);
      SelectObject(memory, old);
    } else {
      PaintOn(dc);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
  }
  EndPaint(Handle(), &ps);
}

void Win32Control::MouseButton(UINT message, WPARAM wParam, LPARAM lParam) {
  TControl* control = Control();
  if (control == nullptr) return;
  const TShiftState shift = ShiftOf(GET_KEYSTATE_WPARAM(wParam));
  const TPoint pos = PosOf(lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Only a left press holds the pointer, until its release.
      SetCapture(Handle());
      control->HandleMousePress(mbLeft, shift, pos, message == WM_LBUTTONDBLCLK);
      return;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      control->HandleMousePress(mbRight, shift, pos, message == WM_RBUTTONDBLCLK);
      return;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      control->HandleMousePress(mbMiddle, shift, pos, message == WM_MBUTTONDBLCLK);
      return;
    case WM_LBUTTONUP:
      if (GetCapture() == Handle()) {
        FReleasing = true;
        ReleaseCapture();
        FReleasing = false;
      }
      // Last: the release's handlers may free the control and this peer.
      control->HandleMouseRelease(mbLeft, shift, pos);
      return;
    case WM_RBUTTONUP:
      control->HandleMouseRelease(mbRight, shift, pos);
      return;
    case WM_MBUTTONUP:
      control->HandleMouseRelease(mbMiddle, shift, pos);
      return;
    default:
      return;
  }
}

LRESULT Win32Control::Message(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_PRINTCLIENT:
      PaintOn(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // Nothing is erased: the paint covers every pixel, with what lies beneath first when the
      // control is not opaque.
      return 1;
    case WM_NCHITTEST:
      if (MouseTransparent()) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
      MouseButton(message, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (TControl* control = Control()) control->HandleMouseMove(ShiftOf(wParam), PosOf(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the pointer (not this peer's own release): the drag ends.
      if (!FReleasing && Control() != nullptr) TControl::CancelDrags();
      return 0;
    case WM_CANCELMODE:
      // A modal window opens, or the system takes the pointer.
      if (Control() != nullptr) TControl::CancelDrags();
      if (GetCapture() == Handle()) ReleaseCapture();
      return 0;
    case WM_SHOWWINDOW:
      if (wParam == FALSE && Control() != nullptr) {
        // Hidden, this control and those on it lose the pointer; a drag elsewhere goes on.
        TControl::CancelDragsWithin(Control());
        if (Within(GetCapture(), Handle())) {
          FReleasing = true;
          ReleaseCapture();
          FReleasing = false;
        }
      }
      break;
    case WM_GETOBJECT: {
      bool answered = false;
      const LRESULT result = AnswerGetObject(Handle(), wParam, lParam, answered);
      if (answered) return result;
      break;
    }
    case WM_COMMAND:
      // A standard control on this one tells its own peer.
      if (Win32Peer* child = Win32PeerOf(reinterpret_cast<HWND>(lParam))) {
        child->Command(HIWORD(wParam));
        return 0;
      }
      break;
    default:
      break;
  }
  handled = false;
  return 0;
}

TControlPeer* NewWin32Control(TControl& control) { return new Win32Control(&control); }

}  // namespace platform
