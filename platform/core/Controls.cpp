// Controls over the backend's peers, with the mouse rules controls rely on: a left press holds
// the grab, a click is a left release inside the control, reported before the button-up, and a
// lost grab ends a left drag at once.
#include "platform/core/Controls.h"

#include <algorithm>
#include <utility>

#include "platform/core/Guard.h"

namespace platform {
namespace {

// The controls that hold a left drag now; one at most in practice, as the pointer has one grab.
std::vector<TControl*>& Dragging() {
  static std::vector<TControl*> controls;
  return controls;
}

void StartDrag(TControl* c) {
  if (std::find(Dragging().begin(), Dragging().end(), c) == Dragging().end()) Dragging().push_back(c);
}

void EndDrag(TControl* c) {
  auto& list = Dragging();
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

// Paints of controls under way, nested ones counted.
int GPaintDepth = 0;

}  // namespace

TControl::TControl(TComponent* AOwner) : TControl(AOwner, Backend().NewControl(*this)) {}

TControl::TControl(TComponent* AOwner, TControlPeer* peer) : TComponent(AOwner), FPeer(peer) {
  FPeer->SetShown(false);
}

TControl::~TControl() {
  FAlive.reset();
  EndDrag(this);
  if (FPeer != nullptr) FPeer->Detach();
  DestroyComponents();
  SetParent(nullptr);
  delete FPeer;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent != nullptr) {
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FParent = parent;
  if (FParent != nullptr) FParent->FControls.push_back(this);
  if (FPeer != nullptr) {
    FPeer->SetParent(FParent != nullptr ? FParent->Peer() : nullptr);
    UpdateWidget();
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  UpdateWidget();
}

void TControl::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  UpdateWidget();
}

void TControl::UpdateWidget() {
  if (FPeer == nullptr) return;
  FPeer->SetBounds({FLeft, FTop, FLeft + FWidth, FTop + FHeight});
  FPeer->SetShown(FVisible && FParent != nullptr);
}

void TControl::Invalidate() {
  if (FPeer != nullptr) FPeer->Invalidate();
}

void TControl::Repaint() {
  // A paint under way holds the window's backing store: a repaint now would paint into it
  // from the middle of another control's painting.
  if (GPaintDepth == 0 && FPeer != nullptr && FPeer->CanPaintNow()) {
    FPeer->PaintNow();
  } else {
    Invalidate();
  }
}

TAccessibleFacts TControl::AccessibleFacts() const {
  TAccessibleFacts facts;
  facts.Name = AccessibleName();
  facts.Description = AccessibleDescription();
  return facts;
}

void TControl::NotifyAccessible(TAccessibleChange change) {
  if (FPeer != nullptr) FPeer->NotifyAccessible(change);
}

void TControl::SetAccessibleName(const std::string& v) {
  if (v == FAccessibleName) return;
  FAccessibleName = v;
  if (FPeer != nullptr) FPeer->SetAccessibleTexts(FAccessibleName, FAccessibleDescription);
}

void TControl::SetAccessibleDescription(const std::string& v) {
  if (v == FAccessibleDescription) return;
  FAccessibleDescription = v;
  if (FPeer != nullptr) FPeer->SetAccessibleTexts(FAccessibleName, FAccessibleDescription);
}

void TControl::HandlePaint(TPaintPeer& peer) {
  struct Depth {
    Depth() { ++GPaintDepth; }
    ~Depth() { --GPaintDepth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  } depth;
  Guarded(TReport::AfterPaint, [&] { PaintControl(peer); });
}

void TControl::HandleMousePress(TMouseButton button, TShiftState shift, TPoint pos, bool doubleClick) {
  Guarded([&] {
    FLastPos = pos;
    if (button == mbLeft) {
      FLeftDown = true;
      FLeftDouble = doubleClick;
      StartDrag(this);
    }
    MouseDown(button, shift | (doubleClick ? TShiftState{ssDouble} : TShiftState{0}), FLastPos.X, FLastPos.Y);
  });
}

void TControl::HandleMouseRelease(TMouseButton button, TShiftState shift, TPoint pos) {
  Guarded([&] {
    FLastPos = pos;
    const bool inside = pos.X >= 0 && pos.Y >= 0 && pos.X < FWidth && pos.Y < FHeight;
    if (button == mbLeft) {
      if (!FLeftDown) return;  // the drag already ended when the grab was lost
      FLeftDown = false;
      EndDrag(this);
      const bool click = inside && !FLeftDouble;
      FLeftDouble = false;
      if (click) {
        // A click handler may free this control; then there is nobody left to tell.
        const std::weak_ptr<const void> alive = Alive();
        Click();
        if (alive.expired()) return;
      }
      MouseUp(mbLeft, shift, pos.X, pos.Y);
      return;
    }
    // Right and middle buttons are not captured: their release counts only over the control,
    // unless a left drag holds the grab.
    if (inside || FLeftDown) MouseUp(button, shift, pos.X, pos.Y);
  });
}

void TControl::HandleMouseMove(TShiftState shift, TPoint pos) {
  Guarded([&] {
    if (FLeftDown && !(shift & ssLeft)) {
      // The left button came up where we could not see it: the grab is gone.
      CancelMode();
    }
    const bool inside = pos.X >= 0 && pos.Y >= 0 && pos.X < FWidth && pos.Y < FHeight;
    if (!FLeftDown && !inside) return;  // only a left drag captures the pointer
    FLastPos = pos;
    MouseMove(shift, pos.X, pos.Y);
  });
}

void TControl::CancelDrags() {
  // Each cancel leaves the list before its handlers run, which may free other controls.
  while (!Dragging().empty()) Dragging().front()->CancelMode();
}

void TControl::CancelDragsWithin(const TControl* control) {
  // Each cancel leaves the list before its handlers run, which may free other controls: the
  // list is searched again after each.
  for (;;) {
    const auto& list = Dragging();
    const auto found = std::find_if(list.begin(), list.end(), [control](const TControl* c) {
      for (; c != nullptr; c = c->Parent()) {
        if (c == control) return true;
      }
      return false;
    });
    if (found == list.end()) return;
    (*found)->CancelMode();
  }
}

void TControl::CancelMode() {
  if (!FLeftDown) return;
  FLeftDown = false;
  FLeftDouble = false;
  EndDrag(this);
  Guarded([&] { MouseUp(mbLeft, 0, FLastPos.X, FLastPos.Y); });
}

void TControl::PaintControl(TPaintPeer&) {}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

TWinControl::~TWinControl() {
  // Children owned elsewhere outlive this parent: they lose their parent, not their life.
  DestroyComponents();
  while (!FControls.empty()) FControls.back()->SetParent(nullptr);
}

}  // namespace platform
