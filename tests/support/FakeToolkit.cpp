// The test's own toolkit over the fake backend, and the tests' toolkit (Toolkit.h) on it.
#include "tests/support/FakeToolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/core/Form.h"

namespace testsupport {

using namespace platform;

namespace {

// Plays a windowing toolkit in memory: peers form a tree that is painted into pixel buffers and
// receives the mouse by hit test or grab. Peers enter FPeers when built and leave it when freed,
// and the searches for shown windows and dirty controls go through that list. Turn runs posted
// calls and wakes, then paints; Settle repeats it until nothing is left to do, and WaitFor also
// moves the fake clock from one due time to the next. The free functions at the end reach the
// toolkit through GCurrent, so one has to exist before they are called.
FakeToolkit* GCurrent = nullptr;

// The background a render starts on, as Qt's renders in the tests start on magenta.
constexpr std::uint32_t kRenderGround = 0xFFFF00FFu;

TShiftState ButtonBit(TMouseButton b) {
  switch (b) {
    case mbLeft:
      return ssLeft;
    case mbRight:
      return ssRight;
    case mbMiddle:
      return ssMiddle;
  }
  // A value that is none of the three buttons sets no bit, so it leaves the held buttons as they
  // are.
  return 0;
}

// Swaps red and blue and drops the top byte: the word 0xFFFF0000 becomes the colour 0x0000FF.
TColor FromWord(std::uint32_t w) { return (w >> 16 & 0xFF) | (w & 0xFF00) | (w & 0xFF) << 16; }

// A pixel of pixels as a plain colour, 5-bit channels widened by repeating their top bits.
TColor ReadPixel(const TPixels& pixels, int x, int y) {
  const std::uint8_t* row = pixels.Bits + static_cast<std::ptrdiff_t>(y) * pixels.Stride;
  if (pixels.Format == pf15bit) {
    std::uint16_t v = 0;
    std::memcpy(&v, row + 2 * x, sizeof v);
    // Repeating the top bits keeps both ends exact: 0 stays 0, 31 becomes 248 | 7 = 255, and 16
    // becomes 128 | 4 = 132.
    const auto widen = [](unsigned c) { return (c << 3) | (c >> 2); };
    return widen(v >> 10 & 31) | widen(v >> 5 & 31) << 8 | widen(v & 31) << 16;
  }
  std::uint32_t w = 0;
  std::memcpy(&w, row + 4 * x, sizeof w);
  return FromWord(w);
}

// The fake backend's painter, which also copies pixels, scaled to the nearest pixel as Qt's
// unsmoothed drawing does.
class ToolkitPainter : public TPaintPeer {
 public:
  explicit ToolkitPainter(std::unique_ptr<TPaintPeer> inner) : FInner(std::move(inner)) {}
  TPoint Size() const override { return FInner->Size(); }
  void FillRect(const TRect& r, TColor c) override { FInner->FillRect(r, c); }
  void FrameRect(const TRect& r, TColor c, int width) override { FInner->FrameRect(r, c, width); }
  void DrawText(const TRect& r, const std::string& text, const TFont& font, TColor c, unsigned flags) override {
    FInner->DrawText(r, text, font, c, flags);
  }
  void DrawPixels(const TRect& dest, const TPixels& pixels, const TRect& src) override {
    const long dw = dest.Right - dest.Left, dh = dest.Bottom - dest.Top;
    const long sw = src.Right - src.Left, sh = src.Bottom - src.Top;
    // Besides skipping empty drawings, this keeps the divisions below from dividing by zero.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const TPoint size = Size();
    for (int y = std::max(dest.Top, 0); y < std::min(dest.Bottom, size.Y); ++y) {
      // Samples at the middle of each target pixel, hence the doubled terms. Two source rows drawn
      // over four give rows 0, 0, 1, 1; four drawn over two give rows 1 and 3.
      const auto sy = static_cast<int>(src.Top + (2 * (y - dest.Top) + 1) * sh / (2 * dh));
      // A source position outside the bitmap leaves the target pixel as it was.
      if (sy < 0 || sy >= pixels.Height) continue;
      for (int x = std::max(dest.Left, 0); x < std::min(dest.Right, size.X); ++x) {
        const auto sx = static_cast<int>(src.Left + (2 * (x - dest.Left) + 1) * sw / (2 * dw));
        if (sx < 0 || sx >= pixels.Width) continue;
        // Written through the inner painter, which knows the target's format, so copies between
        // 15-bit and 32-bit pixels need no code here.
        FInner->FillRect({x, y, x + 1, y + 1}, ReadPixel(pixels, sx, sy));
      }
    }
  }

 private:
  std::unique_ptr<TPaintPeer> FInner;
};

// A form's window: shown and closed by the form, deactivated by the toolkit.
struct ToolkitWindow : ToolkitControl, TWindowPeer {
  ToolkitWindow(FakeToolkit& toolkit, TForm& form) : ToolkitControl(toolkit), Form(form) {}
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void SetIcon(int, int, const TColor*, TColor) override {}
  void SetFont(const TFont&) override {}
  // The position is ignored, as a window's own corner is the origin for its children and for the
  // mouse. A width or height of zero or less keeps the present size.
  void Place(int, int, int width, int height) override {
    if (width > 0 && height > 0) Bounds = {0, 0, width, height};
  }
  void Show() override { Toolkit.ShowWindow(Form); }
  void Close() override { Toolkit.HideWindow(Form); }

  TForm& Form;
  std::string Caption;
};

// A push button: pressed by the test through Press, which the button's peer runs.
struct ToolkitButton : ToolkitControl, TButtonPeer {
  ToolkitButton(FakeToolkit& toolkit, std::function<void()> press) : ToolkitControl(toolkit), Pressed(std::move(press)) {}
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void SetFont(const TFont&) override {}
  void SetCloseGlyph() override {}
  // Climbs to the top peer and closes it only if it is a form's window; under another kind of top,
  // such as a TestHost, nothing happens.
  void CloseWindow() override {
    ToolkitControl* top = this;
    while (top->ParentPeer() != nullptr) top = top->ParentPeer();
    if (auto* window = dynamic_cast<ToolkitWindow*>(top)) window->Close();
  }

  std::function<void()> Pressed;
  std::string Caption;
};

}  // namespace

// ---- Control peers ---------------------------------------------------------------------------

ToolkitControl::ToolkitControl(FakeToolkit& toolkit) : Toolkit(toolkit) { Toolkit.FPeers.push_back(this); }

// FPeers and FGrab hold plain pointers, so a peer has to take itself out of both before it goes.
ToolkitControl::~ToolkitControl() {
  auto& peers = Toolkit.FPeers;
  peers.erase(std::remove(peers.begin(), peers.end(), this), peers.end());
  if (Toolkit.FGrab == this) Toolkit.FGrab = nullptr;
}

// Gives nullptr both for a peer with no parent and for a parent of another kind; the walks up the
// tree end there.
ToolkitControl* ToolkitControl::ParentPeer() const { return dynamic_cast<ToolkitControl*>(Parent); }

// Each peer below the top must be Shown, but the top is judged by WindowShown alone. A control
// that has not been given a parent is therefore off the screen.
bool ToolkitControl::OnShow() const {
  const ToolkitControl* p = this;
  for (; p->ParentPeer() != nullptr; p = p->ParentPeer()) {
    if (!p->Shown) return false;
  }
  return p->WindowShown;
}

void ToolkitControl::SetParent(TControlPeer* parent) {
  // Hidden first, while Parent is still the old one, so that the old parent is repainted and drags
  // are cancelled. The base call clears Shown without doing either.
  SetShown(false);
  FakeControl::SetParent(parent);
}

void ToolkitControl::SetBounds(const TRect& bounds) {
  // Setting the same bounds again asks for no repaint, which keeps repeated layouts from feeding
  // Settle with endless paints.
  if (bounds == Bounds) return;
  FakeControl::SetBounds(bounds);
  // What it left and where it went are painted anew.
  Dirty = true;
  if (ToolkitControl* parent = ParentPeer()) parent->Dirty = true;
}

void ToolkitControl::SetShown(bool shown) {
  const bool was = Shown;
  FakeControl::SetShown(shown);
  if (shown == was) return;
  Dirty = true;
  // The parent has to paint too, to fill the place that a hidden control leaves.
  if (ToolkitControl* parent = ParentPeer()) parent->Dirty = true;
  // A control that goes from the screen takes its drags and the grab with it.
  if (!shown && Control != nullptr) {
    // Covers the controls inside this one as well, since a grab held by a descendant must not
    // outlive its place on the screen.
    Toolkit.LoseGrab(this);
    TControl::CancelDragsWithin(Control);
  }
}

void ToolkitControl::Invalidate() {
  FakeControl::Invalidate();
  // Only a mark: the paint comes with the next Turn that finds the control on show, or earlier
  // through PaintNow.
  Dirty = true;
}

bool ToolkitControl::CanPaintNow() const { return OnShow(); }

void ToolkitControl::PaintNow() { Toolkit.PaintFrom(*this); }

// ---- The toolkit -----------------------------------------------------------------------------

FakeToolkit::FakeToolkit() { GCurrent = this; }

FakeToolkit::~FakeToolkit() {
  // Ended here and not just in the base destructor, so that the gone handlers run while this
  // class's members still exist. The base's own call then finds no wakes.
  EndApplication();
  // A toolkit built later may have taken the place, and it stays current.
  if (GCurrent == this) GCurrent = nullptr;
}

FakeToolkit* FakeToolkit::Current() { return GCurrent; }

TControlPeer* FakeToolkit::NewControl(TControl& control) {
  auto* peer = new ToolkitControl(*this);
  peer->Control = &control;
  return peer;
}

TControlPeer* FakeToolkit::NewWindow(TForm& form) {
  auto* peer = new ToolkitWindow(*this, form);
  peer->Control = &form;
  return peer;
}

// Unlike the base backend, this keeps press in the button's peer.
TControlPeer* FakeToolkit::NewButton(TControl& button, std::function<void()> press) {
  auto* peer = new ToolkitButton(*this, std::move(press));
  peer->Control = &button;
  return peer;
}

std::unique_ptr<TPaintPeer> FakeToolkit::NewPainter(TPixels& pixels) {
  // Wraps the base's painter, so texts drawn are still recorded in Texts.
  return std::make_unique<ToolkitPainter>(FakeBackend::NewPainter(pixels));
}

// A colour set by the test comes first; an index missing from Scheme falls back to the base's
// colour.
TColor FakeToolkit::SystemColor(unsigned index) const {
  const auto found = Scheme.find(index);
  return found != Scheme.end() ? found->second : TBackend::SystemColor(index);
}

void FakeToolkit::ShowWindow(TControl& top) {
  ToolkitControl* peer = PeerOf(top);
  if (peer == nullptr || peer->WindowShown) return;
  peer->WindowShown = true;
  // Marking the top is enough, since its paint goes on down through the shown children.
  peer->Dirty = true;
}

void FakeToolkit::HideWindow(TControl& top) {
  ToolkitControl* peer = PeerOf(top);
  if (peer == nullptr || !peer->WindowShown) return;
  // The children keep their Shown flags, so they are back on the screen once the window is shown
  // again.
  peer->WindowShown = false;
  LoseGrab(peer);
  TControl::CancelDragsWithin(&top);
}

void FakeToolkit::Deactivate() {
  // Grab and buttons are forgotten before the drags are cancelled, so the next press picks its
  // target anew.
  FGrab = nullptr;
  FButtons = 0;
  TControl::CancelDrags();
  // The forms are gathered first because HandleDeactivate may close or free windows, and that
  // would change FPeers during the loop.
  std::vector<TForm*> forms;
  for (ToolkitControl* peer : FPeers) {
    if (auto* window = dynamic_cast<ToolkitWindow*>(peer); window != nullptr && window->WindowShown) {
      forms.push_back(&window->Form);
    }
  }
  for (TForm* form : forms) form->HandleDeactivate();
}

int FakeToolkit::WindowsShown() const {
  return static_cast<int>(std::count_if(FPeers.begin(), FPeers.end(), [](const ToolkitControl* p) { return p->WindowShown; }));
}

// Lets go only if the grab is at within or beneath it; a grab elsewhere stays, with its buttons.
void FakeToolkit::LoseGrab(const ToolkitControl* within) {
  if (FGrab != nullptr && Within(FGrab, within)) {
    FGrab = nullptr;
    FButtons = 0;
  }
}

void FakeToolkit::ProcessEvents() {
  // What these calls post waits for the next round.
  std::vector<std::function<void()>> calls;
  // Swapping also keeps the loop below valid, since a call that posts another one appends to Later
  // and not to the list being walked.
  calls.swap(Later);
  for (auto& call : calls) call();
  TurnLoop();
}

bool FakeToolkit::Turn() {
  ProcessEvents();
  bool painted = false;
  // A paint may free controls and make others: the list is searched again after each.
  for (int paints = 0; paints < 1000; ++paints) {
    // A dirty control that is off the screen is passed over and keeps its mark until it is shown.
    const auto waiting = std::find_if(FPeers.begin(), FPeers.end(), [](const ToolkitControl* p) { return p->Dirty && p->OnShow(); });
    if (waiting == FPeers.end()) break;
    PaintFrom(**waiting);
    painted = true;
  }
  return painted;
}

// Settled means a turn without a paint and with no call left in Later. The clock does not move, so
// armed alarms neither go off nor count as unfinished work.
bool FakeToolkit::Settle() {
  constexpr int kRounds = 100;  // more than any chain of paints asking for paints takes
  for (int round = 0; round < kRounds; ++round) {
    if (!Turn() && Later.empty()) return true;
  }
  return false;
}

// The due time is on the fake clock, and the call runs from within WaitFor once that clock is
// brought to it.
void FakeToolkit::After(TClock::duration delay, std::function<void()> call) {
  FReferences.emplace_back(Now() + delay, std::move(call));
}

// The timeout is measured on two clocks: the fake one limits which alarms may go off, the real one
// how long to wait for worker threads. With 100 ms and an alarm re-armed every 30 ms, it goes off
// at 30, 60 and 90; the one due at 120 stays armed, and the fake clock stays at 90 on failure.
bool FakeToolkit::WaitFor(const std::function<bool()>& condition, TClock::duration timeout) {
  const TClock::time_point end = Now() + timeout;
  const auto realEnd = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Runs before the condition is asked, so the condition sees the effect of posted calls and
    // paints. It is asked at least once, even with a timeout of zero.
    Turn();
    if (condition()) return true;
    // What falls due first goes off first, alarms before references due at the same time.
    std::shared_ptr<Alarm> alarm;
    for (const auto& a : Alarms()) {
      // The strict comparison lets the older of two alarms with the same due time go first.
      // Holding the shared pointer keeps the alarm alive if its tick frees the timer.
      if (a->Due && *a->Due <= end && (alarm == nullptr || *a->Due < *alarm->Due)) alarm = a;
    }
    const auto reference = std::min_element(FReferences.begin(), FReferences.end(),
                                            [](const auto& a, const auto& b) { return a.first < b.first; });
    const bool referenceFirst = reference != FReferences.end() && reference->first <= end &&
                                (alarm == nullptr || reference->first < *alarm->Due);
    if (referenceFirst) {
      // A reference already overdue runs at the present time, as the clock must not go back.
      if (reference->first > Now()) Advance(reference->first - Now());
      // Moved out and erased before it runs, because the call may add references through After and
      // so invalidate the iterator.
      const std::function<void()> call = std::move(reference->second);
      FReferences.erase(reference);
      call();
    } else if (alarm != nullptr) {
      GoOff(*alarm);
    } else if (std::chrono::steady_clock::now() >= realEnd) {
      return false;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a decode on a worker thread
    }
  }
}

// A control that is not opaque shows what lies beneath, so painting starts at its nearest opaque
// ancestor, or at the top. The pixels are thrown away: what matters is that the paint handlers run
// and the paints are counted.
void FakeToolkit::PaintFrom(ToolkitControl& peer) {
  ToolkitControl* from = &peer;
  while (!from->IsOpaque && from->ParentPeer() != nullptr) from = from->ParentPeer();
  const int width = from->Bounds.Right - from->Bounds.Left;
  const int height = from->Bounds.Bottom - from->Bounds.Top;
  // A negative size is taken as zero, since it would turn into a huge count once cast to size_t.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)),
                                    kRenderGround);
  PaintTree(*from, pixels, width, height);
}

void FakeToolkit::PaintTree(ToolkitControl& peer, std::vector<std::uint32_t>& pixels, int width, int height) {
  // A control of no size gets no paint, as on Qt, and waits for none.
  peer.Dirty = false;
  if (peer.Control == nullptr || width <= 0 || height <= 0) return;
  // A handler of the paint may free controls: the peer's children are taken before and looked
  // up again after.
  const std::weak_ptr<const void> alive = peer.Control->Alive();
  ++peer.Paints;
  {
    // The buffer has one 32-bit word per pixel and no padding between rows, hence a stride of 4 *
    // width bytes.
    TPixels surface{reinterpret_cast<std::uint8_t*>(pixels.data()), width, height, 4 * width, pfDevice};
    const std::unique_ptr<TPaintPeer> painter = NewPainter(surface);
    peer.Control->HandlePaint(*painter);
  }
  // The order matters: the peer may have gone with its control, so it is read only once the
  // control is known to live.
  if (alive.expired() || peer.Control == nullptr) return;
  const auto* holder = dynamic_cast<const TWinControl*>(peer.Control);
  if (holder == nullptr) return;
  const std::vector<TControl*> children = holder->Controls();
  for (TControl* child : children) {
    ToolkitControl* c = PeerOf(*child);
    // A hidden child keeps its Dirty mark, and so is painted when it is shown.
    if (c == nullptr || !c->Shown) continue;
    const TRect b = c->Bounds;
    const int w = b.Right - b.Left, h = b.Bottom - b.Top;
    if (w <= 0 || h <= 0) {
      c->Dirty = false;
      continue;
    }
    // The child starts on what lies beneath it, and what it paints goes back within the parent.
    std::vector<std::uint32_t> own(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kRenderGround);
    const auto copy = [&](bool back) {
      // Both loops take only the part of the child that lies within the parent. A child 10 wide at
      // Left -3 in a wide enough parent copies its columns 3 to 9 to the parent's columns 0 to 6.
      for (int y = std::max(0, -b.Top); y < h && b.Top + y < height; ++y) {
        for (int x = std::max(0, -b.Left); x < w && b.Left + x < width; ++x) {
          std::uint32_t& mine = own[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
          std::uint32_t& theirs = pixels[static_cast<std::size_t>(b.Top + y) * static_cast<std::size_t>(width) +
                                         static_cast<std::size_t>(b.Left + x)];
          if (back) {
            theirs = mine;
          } else {
            mine = theirs;
          }
        }
      }
    };
    // Taken afresh for each child, so a later child starts on what its earlier siblings painted
    // and ends up on top of them.
    copy(false);
    PaintTree(*c, own, w, h);
    copy(true);
  }
}

// Works for a control that is not on show as well, and gives an empty shot if it has no peer here.
// It is a real paint: it clears Dirty marks and raises the count that PaintCounter reads.
testing_support::ui::Shot FakeToolkit::Render(const TControl& control) {
  testing_support::ui::Shot shot;
  ToolkitControl* peer = PeerOf(control);
  if (peer == nullptr) return shot;
  // The peer's size: a window's is its client area.
  shot.Width = peer->Bounds.Right - peer->Bounds.Left;
  shot.Height = peer->Bounds.Bottom - peer->Bounds.Top;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(shot.Width) * static_cast<std::size_t>(shot.Height), kRenderGround);
  PaintTree(*peer, pixels, shot.Width, shot.Height);
  shot.Pixels.reserve(pixels.size());
  for (std::uint32_t w : pixels) shot.Pixels.push_back(FromWord(w));
  return shot;
}

// Sums the offsets up to the top but leaves out the top's own: a control at (10, 5) in a panel at
// (20, 30) in a window gives (30, 35).
TPoint FakeToolkit::Origin(const ToolkitControl& peer) {
  TPoint at;
  for (const ToolkitControl* p = &peer; p->ParentPeer() != nullptr; p = p->ParentPeer()) {
    at.X += p->Bounds.Left;
    at.Y += p->Bounds.Top;
  }
  return at;
}

ToolkitControl& FakeToolkit::Top(ToolkitControl& peer) {
  ToolkitControl* p = &peer;
  while (p->ParentPeer() != nullptr) p = p->ParentPeer();
  return *p;
}

ToolkitControl* FakeToolkit::PeerOf(const TControl& c) { return dynamic_cast<ToolkitControl*>(c.Peer()); }

// A peer counts as within itself; a null peer or ancestor gives false.
bool FakeToolkit::Within(const ToolkitControl* peer, const ToolkitControl* ancestor) {
  for (; peer != nullptr; peer = peer->ParentPeer()) {
    if (peer == ancestor) return true;
  }
  return false;
}

// Goes down one level at a time to the deepest control under the point. A child is found only
// inside its parent's bounds, and one that is transparent to the mouse is passed over together
// with its children.
ToolkitControl* FakeToolkit::At(ToolkitControl& top, TPoint inTop) const {
  ToolkitControl* found = &top;
  TPoint local = inTop;
  for (bool deeper = true; deeper;) {
    deeper = false;
    const auto* holder = dynamic_cast<const TWinControl*>(found->Control);
    if (holder == nullptr) break;
    const auto& children = holder->Controls();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {  // the last one on top
      ToolkitControl* c = PeerOf(**it);
      if (c == nullptr || !c->Shown || c->MouseTransparent) continue;
      const TRect& b = c->Bounds;
      if (local.X >= b.Left && local.X < b.Right && local.Y >= b.Top && local.Y < b.Bottom) {
        found = c;
        // The point becomes relative to the child before the next level: (35, 40) over a child at
        // (20, 30) becomes (15, 10).
        local = {local.X - b.Left, local.Y - b.Top};
        deeper = true;
        break;
      }
    }
  }
  return found;
}

// The control given only says where the pointer is: a child or sibling lying over that point gets
// the press instead. The point goes from c's coordinates to the top's, and then to the target's.
void FakeToolkit::Press(const TControl& c, TPoint at, TMouseButton b, bool doubleClick) {
  ToolkitControl* peer = PeerOf(c);
  if (peer == nullptr || !peer->OnShow()) return;
  const TPoint origin = Origin(*peer);
  const TPoint inTop{origin.X + at.X, origin.Y + at.Y};
  // While one button is held, a second one goes to the same control, wherever the pointer is.
  ToolkitControl* target = FGrab != nullptr ? FGrab : At(Top(*peer), inTop);
  FButtons |= ButtonBit(b);
  // Set before the handler runs, so a handler that hides the control can still drop the grab
  // through LoseGrab.
  FGrab = target;
  const TPoint to = Origin(*target);
  if (target->Control != nullptr) {
    target->Control->HandleMousePress(b, FButtons, {inTop.X - to.X, inTop.Y - to.Y}, doubleClick);
  }
}

void FakeToolkit::Release(const TControl& c, TPoint at, TMouseButton b) {
  ToolkitControl* peer = PeerOf(c);
  if (peer == nullptr) return;
  const TPoint origin = Origin(*peer);
  const TPoint inTop{origin.X + at.X, origin.Y + at.Y};
  ToolkitControl* target = FGrab;
  // Without a grab the release goes to whatever lies under the pointer, and c must be on the
  // screen. With one, c only supplies the position.
  if (target == nullptr) {
    if (!peer->OnShow()) return;
    target = At(Top(*peer), inTop);
  }
  // The handler sees the buttons still held after this release, whereas a press includes the new
  // button.
  FButtons &= ~ButtonBit(b);
  if (FButtons == 0) FGrab = nullptr;  // the last button up lets the pointer go
  const TPoint to = Origin(*target);
  if (target->Control != nullptr) target->Control->HandleMouseRelease(b, FButtons, {inTop.X - to.X, inTop.Y - to.Y});
}

void FakeToolkit::Move(const TControl& c, TPoint at, TShiftState held) {
  ToolkitControl* peer = PeerOf(c);
  if (peer == nullptr) return;
  const TPoint origin = Origin(*peer);
  const TPoint inTop{origin.X + at.X, origin.Y + at.Y};
  // The held buttons are taken from the caller and not from earlier presses. Other shift bits are
  // left out here but still reach the handler.
  FButtons = held & (ssLeft | ssRight | ssMiddle);
  ToolkitControl* target = FGrab;
  if (target == nullptr) {
    if (!peer->OnShow()) return;
    target = At(Top(*peer), inTop);
  }
  const TPoint to = Origin(*target);
  if (target->Control != nullptr) target->Control->HandleMouseMove(held, {inTop.X - to.X, inTop.Y - to.Y});
}

}  // namespace testsupport

// ---- The tests' toolkit on it ------------------------------------------------------------------

namespace testing_support {

using testsupport::FakeToolkit;

namespace {

FakeToolkit& Toolkit() {
  FakeToolkit* toolkit = FakeToolkit::Current();
  if (toolkit == nullptr) {
    ADD_FAILURE() << "no fake toolkit runs";
    // A recorded failure does not end the test, and there is no toolkit to return a reference to.
    std::abort();
  }
  return *toolkit;
}

}  // namespace

// Has no parent, so it is the top of its peer tree, and ShowWindow alone puts it and its shown
// children on the screen.
TestHost::TestHost(int width, int height) : TWinControl(nullptr) {
  SetBounds(0, 0, width, height);
  Toolkit().ShowWindow(*this);
}

TestHost::~TestHost() = default;

// A top-level window: shown by the toolkit, not by having a parent.
void TestHost::UpdateWidget() {
  // Passes on the size only, with the corner at zero, and leaves the peer's Shown flag alone.
  if (platform::TControlPeer* peer = Peer()) peer->SetBounds({0, 0, Width(), Height()});
}

void TestHost::PaintControl(platform::TPaintPeer& peer) { peer.FillRect(ClientRect(), platform::clWhite); }

namespace ui {

Shot Render(const platform::TControl& control) { return Toolkit().Render(control); }

// Renders the parent and cuts out the control's place, so the parent's ground and overlapping
// siblings show, which Render on the control alone leaves out. Parts beyond the parent's edge come
// out as clInvalidColor.
Shot RenderAsShown(const platform::TControl& control) {
  if (control.Parent() == nullptr) return Render(control);
  const Shot parent = Render(*control.Parent());
  Shot shot{control.Width(), control.Height(), {}};
  for (int y = 0; y < shot.Height; ++y) {
    for (int x = 0; x < shot.Width; ++x) shot.Pixels.push_back(PixelOf(parent, control.Left() + x, control.Top() + y));
  }
  return shot;
}

platform::TColor PixelOf(const Shot& shot, int x, int y) {
  // A point outside the shot gives an invalid colour instead of reading past the pixels.
  if (x < 0 || y < 0 || x >= shot.Width || y >= shot.Height) return platform::clInvalidColor;
  return shot.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.Width) + static_cast<std::size_t>(x)];
}

void Settle() {
  if (!Toolkit().Settle()) ADD_FAILURE() << "repaints were still asked for after many rounds of events";
}

// Makes one turn, and if that painted nothing it sleeps for 1 ms at most, even when upTo is 50 ms.
// Callers who wait for something have to call it in a loop.
void ProcessEvents(std::chrono::milliseconds upTo) {
  if (!Toolkit().Turn() && upTo.count() > 0) {
    // Nothing came: a worker thread's ring is given a moment, as a toolkit's wait would.
    std::this_thread::sleep_for(std::min(upTo, std::chrono::milliseconds(1)));
  }
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  return Toolkit().WaitFor(condition, timeout);
}

void After(std::chrono::milliseconds delay, std::function<void()> call) { Toolkit().After(delay, std::move(call)); }

bool ShowWindow(platform::TForm& form) {
  form.Show();
  // One turn gives the window its first paint before the test goes on.
  Toolkit().Turn();
  const auto* peer = dynamic_cast<const testsupport::ToolkitControl*>(form.Peer());
  return peer != nullptr && peer->WindowShown;
}

struct PaintCounter::TState {
  // Peer is a plain pointer and may be read only while Alive has not expired.
  std::weak_ptr<const void> Alive;
  const testsupport::ToolkitControl* Peer;
  int From;
};

PaintCounter::PaintCounter(const platform::TControl& control) {
  const auto* peer = dynamic_cast<const testsupport::ToolkitControl*>(control.Peer());
  // Counts from now on: a control with 7 paints behind it starts at 7, and after two more Paints
  // gives 2.
  FState = std::make_unique<TState>(TState{control.Alive(), peer, peer != nullptr ? peer->Paints : 0});
}

PaintCounter::~PaintCounter() = default;

int PaintCounter::Paints() const {
  // A control that has been freed gives 0, not the count it had reached.
  if (FState->Alive.expired() || FState->Peer == nullptr) return 0;
  return FState->Peer->Paints - FState->From;
}

void Press(const platform::TControl& c, platform::TPoint at, platform::TMouseButton b) { Toolkit().Press(c, at, b); }

void Release(const platform::TControl& c, platform::TPoint at, platform::TMouseButton b) { Toolkit().Release(c, at, b); }

void Move(const platform::TControl& c, platform::TPoint at, platform::TShiftState held) { Toolkit().Move(c, at, held); }

void DragTo(const platform::TControl& c, platform::TPoint at) { Toolkit().DragTo(c, at); }

// Sends the whole sequence, so the control first sees a plain click and then a press marked as
// double. The release between them drops the grab, so the second press looks for its target again.
void DoubleClick(const platform::TControl& c, platform::TPoint at) {
  Toolkit().Press(c, at, platform::mbLeft);
  Toolkit().Release(c, at, platform::mbLeft);
  Toolkit().Press(c, at, platform::mbLeft, /*doubleClick=*/true);
  Toolkit().Release(c, at, platform::mbLeft);
}

void HideWindow(platform::TControl& top) { Toolkit().HideWindow(top); }

void ActivateAnotherWindow() { Toolkit().Deactivate(); }

void SetSchemeColor(platform::TColor systemColour, platform::TColor colour) {
  // The low byte is the key that SystemColor looks up. No repaint is asked for, so controls
  // already painted keep the old colour until their next paint.
  Toolkit().Scheme[systemColour & 0xFF] = colour;
}

// Empties the whole scheme and does not bring back earlier overrides. The toolkit must still exist
// then, so this object has to be destroyed before it.
SchemeRestorer::~SchemeRestorer() { Toolkit().Scheme.clear(); }

}  // namespace ui
}  // namespace testing_support
