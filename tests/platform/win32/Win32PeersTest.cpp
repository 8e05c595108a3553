// The USER32 peers on real windows (under Wine on a private X server with a window manager):
// the system's own input (SendInput, SetCursorPos) reaches the core in the control's
// coordinates, a left drag holds the pointer until it is lost, the window's keys come first,
// the dialog keys press the button, a colour scheme change repaints, and the accessible objects
// answer oleacc's questions.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/a11y/Announcer.h"
#include "platform/core/BitBtn.h"
#include "platform/core/Form.h"
#include "platform/core/Panel.h"
#include "platform/core/Shape.h"
#include "platform/core/SystemColors.h"
#include "platform/win32/Win32Peers.h"
#include "slider/NewTrackBarDefinition.h"
#include "slider/UNewTrackBar.h"

#include <oleacc.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Turns the event loop as the backend's does, until done holds or the time is up.
template <class F>
bool TurnUntil(F done, std::chrono::milliseconds limit = 3s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) continue;
      if (PreTranslateWin32Message(m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// What a control's mouse handlers saw.
struct TMouseRecord {
  std::string What;  // "down", "up", "move", "click"
  TMouseButton Button = mbLeft;
  TShiftState Shift = 0;
  int X = 0;
  int Y = 0;
  friend bool operator==(const TMouseRecord&, const TMouseRecord&) = default;
};

std::ostream& operator<<(std::ostream& out, const TMouseRecord& r) {
  return out << r.What << " b" << r.Button << " s" << r.Shift << " (" << r.X << ", " << r.Y << ")";
}

// A control that logs its mouse, paints a square of one colour, and has facts of its own.
class Probe : public TControl {
 public:
  using TControl::TControl;
  std::vector<TMouseRecord> Log;
  TRect Square{0, 0, 0, 0};
  TColor Colour = clBlack;
  TAccessibleFacts Facts;
  int ValueSet = -1;

  TAccessibleFacts AccessibleFacts() const override { return Facts; }
  void SetAccessibleValueTo(int v) override { ValueSet = v; }

  std::vector<TMouseRecord> Taken(const std::string& what) const {
    std::vector<TMouseRecord> out;
    for (const auto& r : Log) {
      if (r.What == what) out.push_back(r);
    }
    return out;
  }

 protected:
  // The peer takes plain colours: a system colour resolves in the scheme of the moment.
  void PaintControl(TPaintPeer& peer) override { peer.FillRect(Square, ColorToRGB(Colour)); }
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override { Log.push_back({"down", b, s, x, y}); }
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override { Log.push_back({"up", b, s, x, y}); }
  void MouseMove(TShiftState s, int x, int y) override { Log.push_back({"move", mbLeft, s, x, y}); }
  void Click() override { Log.push_back({"click", mbLeft, 0, 0, 0}); }
};

HWND WindowOf(const TControl& c) { return Win32WindowOf(c.Peer()); }

POINT ScreenPoint(const TControl& c, int x, int y) {
  POINT p{x, y};
  ClientToScreen(WindowOf(c), &p);
  return p;
}

void Send(std::vector<INPUT> inputs) {
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
}

INPUT Mouse(DWORD flags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  return in;
}

INPUT Key(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

// The pointer onto the control's (x, y), the move seen by the window under it.
void MoveTo(const TControl& c, int x, int y) {
  const POINT p = ScreenPoint(c, x, y);
  SetCursorPos(p.x, p.y);
}

// A form with a panel on it, a probe on the panel and a button on the form; shown and active.
class Win32PeersTest : public ::testing::Test {
 public:
  void SetUp() override {
    if (!FApplication) {
      int argc = 1;
      static char name[] = "peers";
      static char* argv[] = {name, nullptr};
      FApplication = Backend().StartApplication(argc, argv);
    }
    Form = std::make_unique<TForm>(nullptr);
    Form->SetCaption("Peers");
    Form->SetLeft(40);
    Form->SetTop(40);
    Form->SetClientSize(320, 200);
    Form->OnKeyDown = [this](TObject*, Word& key, TShiftState) {
      Keys.push_back("down " + std::to_string(key));
      if (key == TakenKey) key = 0;
    };
    Form->OnKeyUp = [this](TObject*, Word& key, TShiftState) { Keys.push_back("up " + std::to_string(key)); };
    Form->OnDeactivate = [this](TObject*) { ++Deactivations; };
    Panel = new TCustomPanel(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(10, 10, 200, 150);
    Panel->SetBevelOuter(bvNone);
    Item = new Probe(Form.get());
    Item->SetParent(Panel);
    Item->SetBounds(20, 30, 100, 60);
    Button = new TBitBtn(Form.get());
    Button->SetParent(Form.get());
    Button->SetBounds(220, 160, 90, 30);
    Button->SetCaption("&Fermer");
    Button->OnClick = [this](TObject*) { ++Clicks; };
    Form->Show();
    ASSERT_TRUE(TurnUntil([&] { return GetForegroundWindow() == WindowOf(*Form) && IsWindowVisible(WindowOf(*Item)); }));
  }
  void TearDown() override {
    ReleaseCapture();
    Form.reset();
    TurnUntil([] { return false; }, 20ms);
  }

  static std::shared_ptr<void> FApplication;
  std::unique_ptr<TForm> Form;
  TCustomPanel* Panel = nullptr;
  Probe* Item = nullptr;
  TBitBtn* Button = nullptr;
  std::vector<std::string> Keys;
  Word TakenKey = 0;
  int Deactivations = 0;
  int Clicks = 0;
};

std::shared_ptr<void> Win32PeersTest::FApplication;

TEST_F(Win32PeersTest, WindowHasAFixedFrameAroundItsClientArea) {
  HWND window = WindowOf(*Form);
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  struct Bit {
    const char* Name;
    LONG_PTR Mask;
    bool Set;
  };
  const Bit bits[] = {{"caption", WS_CAPTION, true},          {"system menu", WS_SYSMENU, true},
                      {"minimise box", WS_MINIMIZEBOX, true},  {"maximise box", WS_MAXIMIZEBOX, false},
                      {"sizing border", WS_THICKFRAME, false}};
  for (const Bit& b : bits) EXPECT_EQ((style & b.Mask) == b.Mask, b.Set) << b.Name;
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 200);
  wchar_t caption[16] = {};
  GetWindowTextW(window, caption, 16);
  EXPECT_STREQ(caption, L"Peers");
  // A new place keeps the client area.
  Form->SetLeft(60);
  RECT frame{};
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  EXPECT_EQ(frame.left, 60);
  EXPECT_EQ(client.right, 320);
}

TEST_F(Win32PeersTest, IconLeavesItsTransparentColourOut) {
  // 16 × 16: red, with a transparent column on the left.
  const TColor clear = RGB(0xFF, 0x00, 0xFF);
  TBitmapData icon;
  icon.Width = 16;
  icon.Height = 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) icon.Pixels.push_back(x == 0 ? clear : RGB(0xFF, 0x00, 0x00));
  }
  Form->SetIcon(icon, clear);
  auto handle = reinterpret_cast<HICON>(SendMessageW(WindowOf(*Form), WM_GETICON, ICON_SMALL, 0));
  ASSERT_NE(handle, nullptr);
  // Drawn on white: the transparent column shows the white, the rest is red.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 16, 16};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(dc, 0, 0, handle, 16, 16, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(GetPixel(dc, 0, 8), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(GetPixel(dc, 8, 8), RGB(0xFF, 0x00, 0x00));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(Win32PeersTest, ButtonWritesInTheWindowsFontUntilItHasItsOwn) {
  auto fontOf = [](HWND w) { return SendMessageW(w, WM_GETFONT, 0, 0); };
  TFont big;
  big.Name = "Tahoma";
  big.Height = -16;
  Form->SetFont(big);
  EXPECT_NE(fontOf(WindowOf(*Form)), 0);
  EXPECT_EQ(fontOf(WindowOf(*Button)), fontOf(WindowOf(*Form)));
  TFont own = big;
  own.Bold = true;
  Button->SetFont(own);
  const LRESULT buttons = fontOf(WindowOf(*Button));
  EXPECT_NE(buttons, fontOf(WindowOf(*Form)));
  TFont other = big;
  other.Height = -20;
  Form->SetFont(other);
  EXPECT_EQ(fontOf(WindowOf(*Button)), buttons);
}

// The window destroyed by the system before the form is freed: each control is told its peer
// went, and freeing the form afterwards touches no window.
TEST_F(Win32PeersTest, WindowDestroyedFirstLeavesTheControlsWithoutPeers) {
  DestroyWindow(WindowOf(*Form));
  EXPECT_EQ(Form->Peer(), nullptr);
  EXPECT_EQ(Panel->Peer(), nullptr);
  EXPECT_EQ(Item->Peer(), nullptr);
  EXPECT_EQ(Button->Peer(), nullptr);
  Item->Invalidate();
  Form.reset();
}

TEST_F(Win32PeersTest, LeftDragHoldsThePointerAndReportsInTheControl) {
  MoveTo(*Item, 5, 6);
  ASSERT_TRUE(TurnUntil([&] { return !Item->Taken("move").empty(); }));
  Send({Mouse(MOUSEEVENTF_LEFTDOWN)});
  ASSERT_TRUE(TurnUntil([&] { return !Item->Taken("down").empty(); }));
  EXPECT_EQ(GetCapture(), WindowOf(*Item));
  // Outside the control, above and left of it: the captured move comes in negative numbers.
  MoveTo(*Item, -15, -8);
  ASSERT_TRUE(TurnUntil([&] { return Item->Log.back().What == "move" && Item->Log.back().X == -15; }));
  Send({Mouse(MOUSEEVENTF_LEFTUP)});
  ASSERT_TRUE(TurnUntil([&] { return !Item->Taken("up").empty(); }));
  EXPECT_EQ(GetCapture(), nullptr);
  const std::vector<TMouseRecord> want = {
      {"down", mbLeft, ssLeft, 5, 6}, {"move", mbLeft, ssLeft, -15, -8}, {"up", mbLeft, 0, -15, -8}};
  std::vector<TMouseRecord> seen;
  for (const auto& r : Item->Log) {
    if (r.What != "move" || r.Shift != 0) seen.push_back(r);
  }
  EXPECT_EQ(seen, want);  // released outside: no click
}

TEST_F(Win32PeersTest, ClickAndTheOtherButtons) {
  struct Case {
    DWORD Down, Up;
    TMouseButton Button;
    TShiftState Held;
    bool Captures;
  };
  const Case cases[] = {
      {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, mbLeft, ssLeft, true},
      {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, mbRight, ssRight, false},
      {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, mbMiddle, ssMiddle, false},
  };
  int y = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Button);
    Item->Log.clear();
    y += 10;
    MoveTo(*Item, 30, y);
    ASSERT_TRUE(TurnUntil([&] { return !Item->Taken("move").empty(); }));
    Send({Mouse(c.Down)});
    ASSERT_TRUE(TurnUntil([&] { return !Item->Taken("down").empty(); }));
    EXPECT_EQ(GetCapture() == WindowOf(*Item), c.Captures);
    Send({Mouse(c.Up)});
    ASSERT_TRUE(TurnUntil([&] { return !Item->Taken("up").empty(); }));
    EXPECT_EQ(Item->Taken("down").front(), (TMouseRecord{"down", c.Button, c.Held, 30, y}));
    EXPECT_EQ(Item->Taken("up").front(), (TMouseRecord{"up", c.Button, 0, 30, y}));
    EXPECT_EQ(Item->Taken("click").size(), c.Button == mbLeft ? 1u : 0u);
  }
}

// A control that lets the pointer through (a label, an outline): the press is the panel's
// beneath it, in the panel's coordinates.
TEST_F(Win32PeersTest, MouseTransparentControlLetsThePressThrough) {
  std::vector<TPoint> panelDowns;
  Panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { panelDowns.push_back({x, y}); };
  Item->Peer()->SetMouseTransparent(true);
  MoveTo(*Item, 7, 9);
  Send({Mouse(MOUSEEVENTF_LEFTDOWN), Mouse(MOUSEEVENTF_LEFTUP)});
  ASSERT_TRUE(TurnUntil([&] { return !panelDowns.empty(); }));
  EXPECT_EQ(panelDowns.front().X, 20 + 7);
  EXPECT_EQ(panelDowns.front().Y, 30 + 9);
  EXPECT_TRUE(Item->Taken("down").empty());
}

TEST_F(Win32PeersTest, ShiftAndCtrlComeWithTheButton) {
  MoveTo(*Item, 12, 13);
  ASSERT_TRUE(TurnUntil([&] { return !Item->Taken("move").empty(); }));
  Send({Key(VK_SHIFT, false), Key(VK_CONTROL, false), Mouse(MOUSEEVENTF_LEFTDOWN), Mouse(MOUSEEVENTF_LEFTUP),
        Key(VK_CONTROL, true), Key(VK_SHIFT, true)});
  ASSERT_TRUE(TurnUntil([&] { return !Item->Taken("up").empty(); }));
  EXPECT_EQ(Item->Taken("down").front().Shift, ssShift | ssCtrl | ssLeft);
  EXPECT_EQ(Item->Taken("up").front().Shift, ssShift | ssCtrl);
}

// Each way the grab goes during a left drag ends it at once with a left release and no click.
TEST_F(Win32PeersTest, LostGrabEndsTheDrag) {
  // Hidden until a case shows it: on show, the window manager may give it the keyboard.
  HWND other = CreateWindowExW(0, L"STATIC", L"Other", WS_OVERLAPPEDWINDOW, 500, 400, 200, 100, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  struct Case {
    const char* Name;
    void (*Lose)(Win32PeersTest&, HWND other);
    bool Deactivates;
  };
  const Case cases[] = {
      {"another window takes the pointer", [](Win32PeersTest&, HWND w) { SetCapture(w); }, false},
      {"the control is hidden", [](Win32PeersTest& t, HWND) { t.Item->SetVisible(false); }, false},
      {"its panel is hidden", [](Win32PeersTest& t, HWND) { t.Panel->SetVisible(false); }, false},
      {"the window is minimised", [](Win32PeersTest& t, HWND) { ShowWindow(WindowOf(*t.Form), SW_MINIMIZE); }, true},
      {"the window is deactivated",
       [](Win32PeersTest&, HWND w) {
         ShowWindow(w, SW_SHOW);
         SetForegroundWindow(w);
       },
       true},
  };
  int x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(TurnUntil([&] { return GetForegroundWindow() == WindowOf(*Form) && IsWindowVisible(WindowOf(*Item)); }));
    Item->Log.clear();
    Deactivations = 0;
    // Each case somewhere else: two presses in one place would make a double click.
    x += 15;
    MoveTo(*Item, x, 20);
    ASSERT_TRUE(TurnUntil([&] { return !Item->Taken("move").empty(); }));
    Send({Mouse(MOUSEEVENTF_LEFTDOWN)});
    ASSERT_TRUE(TurnUntil([&] { return !Item->Taken("down").empty(); }));
    ASSERT_TRUE(Item->Taken("up").empty());
    c.Lose(*this, other);
    EXPECT_TRUE(TurnUntil([&] { return !Item->Taken("up").empty(); }));
    if (c.Deactivates) {
      EXPECT_TRUE(TurnUntil([&] { return Deactivations > 0; }));
    }
    Send({Mouse(MOUSEEVENTF_LEFTUP)});
    TurnUntil([&] { return GetAsyncKeyState(VK_LBUTTON) >= 0; });
    ReleaseCapture();
    EXPECT_EQ(Item->Taken("up"), (std::vector<TMouseRecord>{{"up", mbLeft, 0, x, 20}}));
    EXPECT_TRUE(Item->Taken("click").empty());
    Item->SetVisible(true);
    Panel->SetVisible(true);
    if (IsIconic(WindowOf(*Form))) {
      // Minimised, nothing can paint now; restored, the window has the keyboard back.
      EXPECT_FALSE(Item->Peer()->CanPaintNow());
      ShowWindow(WindowOf(*Form), SW_RESTORE);
      SetForegroundWindow(WindowOf(*Form));
    }
    EXPECT_TRUE(TurnUntil([&] { return !IsIconic(WindowOf(*Form)); }));
    EXPECT_TRUE(Item->Peer()->CanPaintNow());
  }
  DestroyWindow(other);
}

TEST_F(Win32PeersTest, HeldKeyRepeatsItsPressButComesUpOnce) {
  // Three presses without a release are a held key: the form sees each press, one release.
  Send({Key('J', false), Key('J', false), Key('J', false), Key('J', true)});
  ASSERT_TRUE(TurnUntil([&] { return Keys.size() >= 4; }));
  EXPECT_EQ(Keys, (std::vector<std::string>{"down 74", "down 74", "down 74", "up 74"}));
}

// Enter, Space and the access key, alone or with Alt, press the button that has the focus,
// unless the window's own keys take them first.
TEST_F(Win32PeersTest, DialogKeysPressTheButton) {
  struct Case {
    const char* Name;
    std::vector<INPUT> Keys;
    Word Taken;
    int Presses;
  };
  const Case cases[] = {
      {"Enter", {Key(VK_RETURN, false), Key(VK_RETURN, true)}, 0, 1},
      {"Space", {Key(VK_SPACE, false), Key(VK_SPACE, true)}, 0, 1},
      {"Alt+F", {Key(VK_MENU, false), Key('F', false), Key('F', true), Key(VK_MENU, true)}, 0, 1},
      {"F", {Key('F', false), Key('F', true)}, 0, 1},
      {"Enter taken by the window", {Key(VK_RETURN, false), Key(VK_RETURN, true)}, VK_RETURN, 0},
      {"G, no access key", {Key('G', false), Key('G', true)}, 0, 0},
  };
  ASSERT_EQ(GetFocus(), WindowOf(*Button));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Clicks = 0;
    TakenKey = c.Taken;
    Keys.clear();
    Send(c.Keys);
    // A last key that nothing takes tells that every key before it went through.
    Send({Key(VK_F2, false), Key(VK_F2, true)});
    ASSERT_TRUE(TurnUntil([&] { return !Keys.empty() && Keys.back() == "up " + std::to_string(VK_F2); }));
    TurnUntil([] { return false; }, 20ms);
    EXPECT_EQ(Clicks, c.Presses);
  }
}

TEST_F(Win32PeersTest, CloseButtonClosesItsWindow) {
  Button->SetKind(bkClose);
  Send({Key(VK_RETURN, false), Key(VK_RETURN, true)});
  EXPECT_TRUE(TurnUntil([&] { return !IsWindowVisible(WindowOf(*Form)); }));
  EXPECT_EQ(Clicks, 1);
}

COLORREF PixelAt(const TControl& c, int x, int y) {
  HDC dc = GetDC(WindowOf(c));
  const COLORREF p = GetPixel(dc, x, y);
  ReleaseDC(WindowOf(c), dc);
  return p;
}

// The probe paints a square only: what is around the square is the panel beneath it.
TEST_F(Win32PeersTest, ControlNotOpaqueShowsItsParentBeneath) {
  Panel->SetColor(RGB(0x20, 0x40, 0x60));
  Item->Square = {10, 10, 20, 20};
  Item->Colour = RGB(0xC0, 0x10, 0x10);
  Item->Repaint();
  ASSERT_TRUE(TurnUntil([&] { return PixelAt(*Item, 15, 15) == RGB(0xC0, 0x10, 0x10); }));
  EXPECT_EQ(PixelAt(*Item, 5, 5), RGB(0x20, 0x40, 0x60));
  EXPECT_EQ(PixelAt(*Item, 50, 50), RGB(0x20, 0x40, 0x60));
}

TEST_F(Win32PeersTest, SchemeChangeRepaintsInTheNewColours) {
  Item->Square = {0, 0, 100, 60};
  Item->Colour = clBtnFace;
  Item->Repaint();
  const int index = COLOR_BTNFACE;
  const COLORREF before = GetSysColor(index);
  ASSERT_TRUE(TurnUntil([&] { return PixelAt(*Item, 50, 30) == before && PixelAt(*Form, 5, 5) == before; }))
      << std::hex << before << " " << PixelAt(*Item, 50, 30) << " " << PixelAt(*Form, 5, 5);
  const COLORREF after = RGB(0x12, 0x9A, 0x56);
  ASSERT_TRUE(SetSysColors(1, &index, &after));
  const bool repainted =
      TurnUntil([&] { return PixelAt(*Item, 50, 30) == after && PixelAt(*Form, 5, 5) == after; });
  SetSysColors(1, &index, &before);
  EXPECT_TRUE(repainted) << std::hex << PixelAt(*Item, 50, 30) << " " << PixelAt(*Form, 5, 5);
}

// SetSysColors repaints every window itself; a scheme's notice may come alone (another program
// changed the colours while this one's windows were hidden or blocked): every control on the
// window paints anew at the notice.
TEST_F(Win32PeersTest, SchemeNoticeRepaintsEveryControl) {
  Item->Square = {0, 0, 100, 60};
  Item->Colour = RGB(0x30, 0x30, 0x30);
  Item->Repaint();
  ASSERT_TRUE(TurnUntil([&] { return PixelAt(*Item, 50, 30) == RGB(0x30, 0x30, 0x30); }));
  Item->Colour = RGB(0x70, 0x20, 0x90);  // what it paints from now on, with nothing invalid yet
  SendMessageW(WindowOf(*Form), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_TRUE(TurnUntil([&] { return PixelAt(*Item, 50, 30) == RGB(0x70, 0x20, 0x90); }));
}

struct TComReleaser {
  void operator()(IUnknown* p) const {
    if (p != nullptr) p->Release();
  }
};
using TAccessiblePtr = std::unique_ptr<IAccessible, TComReleaser>;

TAccessiblePtr AccessibleOf(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object)))) {
    return nullptr;
  }
  return TAccessiblePtr(object);
}

std::wstring Take(BSTR text) {
  std::wstring s = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return s;
}

TEST_F(Win32PeersTest, SliderAnswersWithItsFacts) {
  Item->Facts.Role = TAccessibleRole::Slider;
  Item->Facts.Name = "Curseur";
  Item->Facts.Description = "Fait défiler les images";
  Item->Facts.HasValue = true;
  Item->Facts.ValueSettable = true;
  Item->Facts.Value = 3;
  Item->Facts.Minimum = 0;
  Item->Facts.Maximum = 7;
  TAccessiblePtr object = AccessibleOf(WindowOf(*Item));
  ASSERT_NE(object, nullptr);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role{};
  ASSERT_EQ(object->get_accRole(self, &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_SLIDER);
  BSTR text = nullptr;
  ASSERT_EQ(object->get_accName(self, &text), S_OK);
  EXPECT_EQ(Take(text), L"Curseur");
  ASSERT_EQ(object->get_accDescription(self, &text), S_OK);
  EXPECT_EQ(Take(text), L"Fait d\u00e9filer les images");
  ASSERT_EQ(object->get_accValue(self, &text), S_OK);
  EXPECT_EQ(Take(text), L"3");
  // Read anew at each question.
  Item->Facts.Value = 6;
  ASSERT_EQ(object->get_accValue(self, &text), S_OK);
  EXPECT_EQ(Take(text), L"6");
  BSTR five = SysAllocString(L"5");
  EXPECT_EQ(object->put_accValue(self, five), S_OK);
  SysFreeString(five);
  EXPECT_EQ(Item->ValueSet, 5);
  LONG left = 0, top = 0, width = 0, height = 0;
  ASSERT_EQ(object->accLocation(&left, &top, &width, &height, self), S_OK);
  const POINT origin = ScreenPoint(*Item, 0, 0);
  EXPECT_EQ(std::vector<LONG>({left, top, width, height}), std::vector<LONG>({origin.x, origin.y, 100, 60}));
  // Gone with its control: the object kept answers so, and reads nothing.
  delete Item;
  Item = nullptr;
  EXPECT_EQ(object->get_accName(self, &text), CO_E_OBJNOTCONNECTED);
}

// The value changes that reached an out-of-context event hook of this thread.
std::vector<HWND> GValueChanges;

void CALLBACK OnValueChange(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (event == EVENT_OBJECT_VALUECHANGE && object == OBJID_CLIENT && child == CHILDID_SELF) {
    GValueChanges.push_back(window);
  }
}

// The real slider, as the viewer has it: a slider named "Curseur" with its position as value,
// its thumb a part of it, and each new position told.
TEST_F(Win32PeersTest, SliderTellsItsPosition) {
  auto* jog = new slider::TNewTrackBar(Form.get());
  jog->SetParent(Form.get());
  slider::TNewTrackBarDefinition definition;
  definition.Left = 230;
  definition.Top = 5;
  definition.Width = 50;
  definition.Height = 150;
  definition.Range = 6;
  slider::ReadNewTrackBar(*jog, definition);
  jog->SetPosition(3);
  ASSERT_TRUE(TurnUntil([&] { return IsWindowVisible(WindowOf(*jog)); }));
  TAccessiblePtr object = AccessibleOf(WindowOf(*jog));
  ASSERT_NE(object, nullptr);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role{};
  ASSERT_EQ(object->get_accRole(self, &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_SLIDER);
  BSTR text = nullptr;
  ASSERT_EQ(object->get_accName(self, &text), S_OK);
  EXPECT_EQ(Take(text), L"Curseur");
  ASSERT_EQ(object->get_accValue(self, &text), S_OK);
  EXPECT_EQ(Take(text), L"3");
  LONG children = -1;
  ASSERT_EQ(object->get_accChildCount(&children), S_OK);
  EXPECT_EQ(children, 0);
  GValueChanges.clear();
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, OnValueChange,
                                       GetCurrentProcessId(), GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  jog->SetPosition(5);
  const bool told = TurnUntil([&] { return !GValueChanges.empty(); });
  UnhookWinEvent(hook);
  EXPECT_TRUE(told);
  EXPECT_EQ(GValueChanges, std::vector<HWND>{WindowOf(*jog)});
  ASSERT_EQ(object->get_accValue(self, &text), S_OK);
  EXPECT_EQ(Take(text), L"5");
}

std::vector<HWND> GAlerts;

void CALLBACK OnAlert(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD) {
  if (event == EVENT_SYSTEM_ALERT && object == OBJID_CLIENT) GAlerts.push_back(window);
}

// An announcement comes on show as an alert named by what it says, which screen readers speak
// when the alert's event comes.
TEST_F(Win32PeersTest, AnnouncementIsAnAlert) {
  auto* announcer = new TAnnouncer(Form.get());
  announcer->SetParent(Form.get());
  GAlerts.clear();
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, OnAlert, GetCurrentProcessId(),
                                       GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  announcer->AnnounceNow("Image 2 sur 8");
  const bool alerted = TurnUntil([&] { return !GAlerts.empty(); });
  UnhookWinEvent(hook);
  EXPECT_TRUE(alerted);
  EXPECT_EQ(GAlerts, std::vector<HWND>{WindowOf(*announcer)});
  TAccessiblePtr object = AccessibleOf(WindowOf(*announcer));
  ASSERT_NE(object, nullptr);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role{};
  ASSERT_EQ(object->get_accRole(self, &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_ALERT);
  BSTR text = nullptr;
  ASSERT_EQ(object->get_accName(self, &text), S_OK);
  EXPECT_EQ(Take(text), L"Image 2 sur 8");
}

TEST_F(Win32PeersTest, DecorativeControlsStayOutOfTheTree) {
  auto* outline = new TShape(Form.get());
  outline->SetParent(Panel);
  outline->SetBounds(130, 10, 40, 40);
  ASSERT_TRUE(TurnUntil([&] { return IsWindowVisible(WindowOf(*outline)); }));
  TAccessiblePtr panel = AccessibleOf(WindowOf(*Panel));
  ASSERT_NE(panel, nullptr);
  LONG count = 0;
  ASSERT_EQ(panel->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 1);  // the probe, not the outline
  VARIANT first{};
  first.vt = VT_I4;
  first.lVal = 1;
  IDispatch* child = nullptr;
  ASSERT_EQ(panel->get_accChild(first, &child), S_OK);
  ASSERT_NE(child, nullptr);
  // The child is the probe's window object, whose own client is the probe.
  IAccessible* window = nullptr;
  ASSERT_EQ(child->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&window)), S_OK);
  child->Release();
  HWND found = nullptr;
  EXPECT_EQ(WindowFromAccessibleObject(window, &found), S_OK);
  window->Release();
  EXPECT_EQ(found, WindowOf(*Item));
}

TEST_F(Win32PeersTest, ButtonAnswersAsAPushButton) {
  TAccessiblePtr object = AccessibleOf(WindowOf(*Button));
  ASSERT_NE(object, nullptr);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role{};
  ASSERT_EQ(object->get_accRole(self, &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_PUSHBUTTON);
  VARIANT state{};
  ASSERT_EQ(object->get_accState(self, &state), S_OK);
  EXPECT_EQ(state.lVal & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
  BSTR text = nullptr;
  ASSERT_EQ(object->get_accName(self, &text), S_OK);
  EXPECT_EQ(Take(text), L"Fermer");  // the caption as shown, without its "&"
  ASSERT_EQ(object->get_accKeyboardShortcut(self, &text), S_OK);
  EXPECT_EQ(Take(text), L"Alt+F");
  // An accessible name of the control's own comes before the caption.
  Button->SetAccessibleName("Fermer la visionneuse");
  ASSERT_EQ(object->get_accName(self, &text), S_OK);
  EXPECT_EQ(Take(text), L"Fermer la visionneuse");
  ASSERT_EQ(object->accDoDefaultAction(self), S_OK);
  EXPECT_TRUE(TurnUntil([&] { return Clicks == 1; }));
}

}  // namespace
}  // namespace platform
