// The form's top-level window: a fixed single border with system menu and minimise box, the
// window's keys seen before the focused control sees them, then the dialog keys.
// Form.h goes first: its key codes are declared before windows.h makes macros of the same names.
#include "platform/core/Form.h"

#include <algorithm>
#include <vector>

#include "platform/win32/Win32Control.h"

namespace platform {
namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// A control parent: Tab and access keys look into the panels on it.
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

const wchar_t* FormClassName() {
  static const wchar_t* name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = PeerWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.lpszClassName = L"ZoomingForm";
    RegisterClassExW(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

// The frame's size for a client area at dpi, through the DPI-aware call where Windows has it
// (Windows 10 1607 and later; Wine 8 too).
RECT FrameFor(int width, int height, UINT dpi) {
  RECT r{0, 0, width, height};
  using Adjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = reinterpret_cast<Adjust>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  if (adjust == nullptr || adjust(&r, kStyle, FALSE, kExStyle, dpi) == FALSE) {
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  }
  return r;
}

UINT DpiOf(HWND window) {
  using GetDpi = UINT(WINAPI*)(HWND);
  static const auto get = reinterpret_cast<GetDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  const UINT dpi = get != nullptr ? get(window) : 0;
  return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

TShiftState KeyShift() {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  return s;
}

// The forms' windows on show: the program ends as the last one closes.
std::vector<HWND>& Shown() {
  static std::vector<HWND> windows;
  return windows;
}

class Win32Window : public Win32Control, public TWindowPeer {
 public:
  explicit Win32Window(TForm& form) : Win32Control(&form, TNoWindow{}) {
    CreateWindowExW(kExStyle, FormClassName(), L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), static_cast<Win32Peer*>(this));
    // The form paints its whole client area with its colour.
    SetOpaque(true);
  }
  ~Win32Window() override {
    Forget();
    // The icons go after the window that shows them.
    DestroyNow();
    for (HICON icon : FIcons) DestroyIcon(icon);
  }
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // A window has no parent, and Place sets its frame.
  void SetParent(TControlPeer*) override {}
  void SetBounds(const TRect&) override {}
  void SetShown(bool shown) override {
    if (shown) {
      Show();
    } else {
      Hide();
    }
  }

  void SetCaption(const std::string& caption) override {
    if (Handle() != nullptr) SetWindowTextW(Handle(), Widen(caption).c_str());
  }

  void SetIcon(int width, int height, const TColor* pixels, TColor transparent) override {
    if (Handle() == nullptr) return;
    HICON icon = MakeIcon(width, height, pixels, transparent);
    if (icon == nullptr) return;
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    for (HICON old : FIcons) DestroyIcon(old);
    FIcons = {icon};
  }

  void SetFont(const TFont& font) override {
    FFont = FontOf(font);
    if (Handle() != nullptr) TellFont(Handle());
  }

  void Place(int left, int top, int width, int height) override {
    if (Handle() == nullptr) return;
    FWidth = width;
    FHeight = height;
    if (width <= 0 || height <= 0) {
      SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    const RECT frame = FrameFor(width, height, DpiOf(Handle()));
    SetWindowPos(Handle(), nullptr, left, top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void Show() override {
    if (Handle() == nullptr) return;
    if (std::find(Shown().begin(), Shown().end(), Handle()) == Shown().end()) Shown().push_back(Handle());
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    // The first control that takes the keyboard has the focus from the start.
    if (HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE)) SetFocus(first);
    UpdateWindow(Handle());
  }

  void Close() override {
    if (Handle() == nullptr || !IsWindowVisible(Handle())) return;
    Hide();
    // As on the other desktops, the program ends once its last window has closed.
    if (Shown().empty()) PostQuitMessage(0);
  }

  // The window's keys, then the dialog keys; true when the message is taken.
  bool PreTranslate(MSG& m) {
    auto* form = static_cast<TForm*>(Control());
    if (form == nullptr) return false;
    const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    const bool up = m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
    if (down || up) {
      // Bit 30: the key was down before this message, so this press is a held key's repeat.
      const bool repeat = down && (m.lParam & (LPARAM{1} << 30)) != 0;
      const std::weak_ptr<const void> alive = form->Alive();
      if (form->HandleKey(down, repeat, static_cast<Word>(m.wParam), KeyShift())) return true;
      if (alive.expired()) return true;
    }
    // Tab, the access keys, Space and Enter on the button with the focus (which then shows as
    // the default one), as in a dialog.
    return IsDialogMessageW(Handle(), &m) != FALSE;
  }

 protected:
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = true;
    switch (message) {
      case WM_CLOSE:
        // Closing hides the window; the form frees it.
        Close();
        return 0;
      case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
          // The keys held now will not be seen coming up, and the pointer grab went.
          HWND focus = GetFocus();
          if (focus != nullptr && IsChild(Handle(), focus)) FFocus = focus;
          if (auto* form = static_cast<TForm*>(Control())) {
            const std::weak_ptr<const void> alive = form->Alive();
            form->HandleDeactivate();
            if (!alive.expired()) TControl::CancelDrags();
          }
          return 0;
        }
        // Back: the focus goes where it was.
        if (FFocus != nullptr && IsWindow(FFocus) && IsChild(Handle(), FFocus)) {
          SetFocus(FFocus);
          return 0;
        }
        break;
      case WM_SIZE:
        if (wParam == SIZE_MINIMIZED && Control() != nullptr) TControl::CancelDrags();
        break;
      case WM_SYSCOLORCHANGE:
        // New colours: every control paints anew, and the standard controls are told.
        for (HWND child = GetWindow(Handle(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
          ForwardColours(child);
        }
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        return 0;
      case WM_DPICHANGED:
        // Another monitor's DPI: the frame changes, the client area stays as the form sets it.
        if (FWidth > 0 && FHeight > 0) {
          const auto* suggested = reinterpret_cast<const RECT*>(lParam);
          const RECT frame = FrameFor(FWidth, FHeight, HIWORD(wParam));
          SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, frame.right - frame.left,
                       frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(FFont);
      case WM_NEXTDLGCTL: {
        // IsDialogMessage moves the focus through this message, which only a dialog's own
        // procedure would answer.
        HWND to = lParam != 0 ? reinterpret_cast<HWND>(wParam)
                              : GetNextDlgTabItem(Handle(), GetFocus(), wParam != 0 ? TRUE : FALSE);
        if (to != nullptr) SetFocus(to);
        return 0;
      }
      default:
        break;
    }
    handled = false;
    return Win32Control::Message(message, wParam, lParam, handled);
  }

 private:
  void Hide() {
    Forget();
    if (Handle() != nullptr) ShowWindow(Handle(), SW_HIDE);
  }
  void Forget() {
    auto& shown = Shown();
    shown.erase(std::remove(shown.begin(), shown.end(), Handle()), shown.end());
  }

  // The standard controls that write in the window's font take the new one.
  void TellFont(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if (Win32Peer* peer = Win32PeerOf(child)) peer->WindowFontChanged(FFont);
      TellFont(child);
    }
  }

  static void ForwardColours(HWND window) {
    if (dynamic_cast<Win32Control*>(Win32PeerOf(window)) == nullptr) {
      SendMessageW(window, WM_SYSCOLORCHANGE, 0, 0);
    }
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      ForwardColours(child);
    }
  }

  static HICON MakeIcon(int width, int height, const TColor* pixels, TColor transparent) {
    // The colours in a 32-bit top-down bitmap, and a mask whose set bits let the desktop through.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr) return nullptr;
    const int maskStride = ((width + 15) / 16) * 2;  // rows of words
    std::vector<BYTE> mask(static_cast<size_t>(maskStride) * height, 0);
    auto* out = static_cast<DWORD*>(bits);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const TColor c = pixels[static_cast<size_t>(y) * width + x];
        DWORD& p = out[static_cast<size_t>(y) * width + x];
        if (c == transparent) {
          p = 0;
          mask[static_cast<size_t>(y) * maskStride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        } else {
          // TColor is 0x00BBGGRR; the bitmap's pixel is 0xAARRGGBB.
          p = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
      }
    }
    HBITMAP maskBitmap = CreateBitmap(width, height, 1, 1, mask.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = maskBitmap;
    HICON icon = maskBitmap != nullptr ? CreateIconIndirect(&info) : nullptr;
    DeleteObject(colour);
    if (maskBitmap != nullptr) DeleteObject(maskBitmap);
    return icon;
  }

  HFONT FFont = nullptr;
  std::vector<HICON> FIcons;
  HWND FFocus = nullptr;  // the control that had the focus when the window was left
  // The client area that Place fixed, which a new DPI keeps.
  int FWidth = 0;
  int FHeight = 0;
};

}  // namespace

TControlPeer* NewWin32Window(TForm& form) { return new Win32Window(form); }

bool PreTranslateWin32Message(MSG& message) {
  if (message.hwnd == nullptr) return false;
  auto* window = dynamic_cast<Win32Window*>(Win32PeerOf(GetAncestor(message.hwnd, GA_ROOT)));
  return window != nullptr && window->PreTranslate(message);
}

}  // namespace platform
