// The button over the standard BUTTON control: a click, Space, Enter while it has the focus,
// and its access key (the dialog keys of the window: alone or with Alt) press it.
#include <algorithm>
#include <utility>

#include "platform/win32/Win32Accessible.h"
#include "platform/win32/Win32Control.h"

#include <commctrl.h>

namespace platform {
namespace {

// Each button its own id, so that the dialog keys can name it.
int NextButtonId() {
  static int next = 1000;
  return next++;
}

class Win32Button : public Win32Peer, public TButtonPeer {
 public:
  Win32Button(TControl& button, std::function<void()> press) : Win32Peer(&button), FPress(std::move(press)) {
    HWND window = CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                                  ParkingWindow(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextButtonId())),
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) return;
    Attach(window);
    SetWindowSubclass(window, PeerSubclassProc, 1, reinterpret_cast<DWORD_PTR>(static_cast<Win32Peer*>(this)));
  }
  ~Win32Button() override {
    if (Handle() != nullptr) RemoveWindowSubclass(Handle(), PeerSubclassProc, 1);
    DestroyNow();
    if (FGlyphs != nullptr) ImageList_Destroy(FGlyphs);
  }
  Win32Button(const Win32Button&) = delete;
  Win32Button& operator=(const Win32Button&) = delete;

  void SetParent(TControlPeer* parent) override {
    Win32Peer::SetParent(parent);
    // Until it has a font of its own, the button writes in its window's.
    if (!FOwnFont && Handle() != nullptr) {
      if (auto font = SendMessageW(GetAncestor(Handle(), GA_ROOT), WM_GETFONT, 0, 0)) {
        SendMessageW(Handle(), WM_SETFONT, static_cast<WPARAM>(font), TRUE);
      }
    }
  }

  // "&" marks the access key, as in every Windows caption.
  void SetCaption(const std::string& caption) override {
    if (Handle() != nullptr) SetWindowTextW(Handle(), Widen(caption).c_str());
  }
  void SetFont(const TFont& font) override {
    FOwnFont = true;
    if (Handle() != nullptr) SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(font)), TRUE);
  }
  void SetCloseGlyph() override;
  void CloseWindow() override {
    if (Handle() != nullptr) PostMessageW(GetAncestor(Handle(), GA_ROOT), WM_CLOSE, 0, 0);
  }

  void WindowFontChanged(HFONT font) override {
    if (!FOwnFont && Handle() != nullptr && font != nullptr) {
      SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
  }

  void Command(WORD code) override {
    if (code == BN_CLICKED && Control() != nullptr && FPress) FPress();
  }

 protected:
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = false;
    switch (message) {
      case WM_GETOBJECT:
        return AnswerButtonGetObject(Handle(), wParam, lParam, handled);
      case WM_SETFOCUS:
        // The button with the focus is the one Enter presses: it shows as the default.
        SendMessageW(Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        break;
      case WM_KILLFOCUS:
        SendMessageW(Handle(), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        break;
      default:
        break;
    }
    return 0;
  }

 private:
  std::function<void()> FPress;
  HIMAGELIST FGlyphs = nullptr;
  bool FOwnFont = false;
};

// The close glyph as the desktop draws it on a window's title bar: Marlett's "r", the font that
// Windows draws its caption buttons with; two crossed strokes where that font is missing.
void DrawCloseGlyph(HDC dc, int size, COLORREF ink) {
  HFONT marlett = CreateFontW(-size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Marlett");
  HGDIOBJ old = SelectObject(dc, marlett);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  if (marlett != nullptr && lstrcmpiW(face, L"Marlett") == 0) {
    RECT r{0, 0, size, size};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    DrawTextW(dc, L"r", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  } else {
    const int in = size / 4;
    const int width = std::max(1, size / 8);
    HPEN pen = CreatePen(PS_SOLID, width, ink);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, in, in, nullptr);
    LineTo(dc, size - in, size - in);
    MoveToEx(dc, size - in - 1, in, nullptr);
    LineTo(dc, in - 1, size - in);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  SelectObject(dc, old);
  if (marlett != nullptr) DeleteObject(marlett);
}

void Win32Button::SetCloseGlyph() {
  if (Handle() == nullptr || FGlyphs != nullptr) return;
  const int size = GetSystemMetrics(SM_CXSMICON);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP glyph = CreateCompatibleBitmap(screen, size, size);
  ReleaseDC(nullptr, screen);
  if (dc == nullptr || glyph == nullptr) {
    if (glyph != nullptr) DeleteObject(glyph);
    if (dc != nullptr) DeleteDC(dc);
    return;
  }
  // The glyph on a key colour that the image list's mask leaves out.
  constexpr COLORREF key = RGB(0xFF, 0x00, 0xFF);
  HGDIOBJ old = SelectObject(dc, glyph);
  RECT all{0, 0, size, size};
  HBRUSH keyBrush = CreateSolidBrush(key);
  FillRect(dc, &all, keyBrush);
  DeleteObject(keyBrush);
  DrawCloseGlyph(dc, size, GetSysColor(COLOR_BTNTEXT));
  SelectObject(dc, old);
  DeleteDC(dc);
  FGlyphs = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 1, 0);
  if (FGlyphs != nullptr) ImageList_AddMasked(FGlyphs, glyph, key);
  DeleteObject(glyph);
  BUTTON_IMAGELIST list{};
  list.himl = FGlyphs;
  list.margin = {2, 0, 2, 0};
  list.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
  // Version 6 of the common controls shows it beside the caption; an older button has no room
  // for a glyph and a caption both, and shows the caption alone.
  SendMessageW(Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
}

}  // namespace

TControlPeer* NewWin32Button(TControl& button, std::function<void()> press) {
  return new Win32Button(button, std::move(press));
}

}  // namespace platform
