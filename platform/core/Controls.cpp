// Controls over QWidget, with the mouse rules controls rely on: a left press holds the grab,
// a click is a left release inside the control, reported before the button-up, and a lost
// grab ends a left drag at once.
#include "platform/core/Controls.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "platform/qt/ControlWidget.h"
#include "platform/core/Guard.h"

namespace platform {
namespace {

TMouseButton ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    default:
      return mbLeft;
  }
}

TShiftState ShiftOf(const QMouseEvent& e) {
  TShiftState s = 0;
  const auto mods = e.modifiers();
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  const auto buttons = e.buttons();
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TPoint PosOf(const QMouseEvent& e) {
  const QPoint p = e.position().toPoint();
  return {p.x(), p.y()};
}

bool IsHandledButton(Qt::MouseButton b) {
  return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton;
}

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

// The controls whose widgets lag behind their accessible texts, which changed while no
// assistive technology listened: Qt would have made an interface for each change only to pass
// it to no one, work a viewer that renames its view at every step would pay for at every step.
// When one starts listening, they are all given their texts before it reads anything.
struct TAccessibleTexts : QAccessible::ActivationObserver {
  static TAccessibleTexts& Get() {
    // Never destroyed: controls may outlive the statics of this file.
    static auto* texts = new TAccessibleTexts;
    return *texts;
  }
  void Behind(TControl* control) {
    if (!FObserving) {
      QAccessible::installActivationObserver(this);
      FObserving = true;
    }
    FBehind.insert(control);
  }
  void Gone(TControl* control) { FBehind.erase(control); }
  void accessibilityActiveChanged(bool active) override {
    if (!active) return;
    for (TControl* control : std::exchange(FBehind, {})) control->PublishAccessibleTexts();
  }

 private:
  std::unordered_set<TControl*> FBehind;
  bool FObserving = false;
};

TControl::TControl(TComponent* AOwner) : TControl(AOwner, new ControlWidget(this)) {}

TControl::TControl(TComponent* AOwner, QWidget* widget) : TComponent(AOwner), FWidget(widget) {
  FWidget->hide();
}

TControl::~TControl() {
  TAccessibleTexts::Get().Gone(this);
  EndDrag(this);
  if (auto* w = dynamic_cast<ControlWidget*>(FWidget.data())) w->Detach();
  DestroyComponents();
  SetParent(nullptr);
  delete FWidget.data();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent != nullptr) {
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FParent = parent;
  if (FParent != nullptr) FParent->FControls.push_back(this);
  if (FWidget) {
    FWidget->setParent(FParent != nullptr ? FParent->Widget() : nullptr);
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
  if (!FWidget) return;
  FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
  const bool show = FVisible && FParent != nullptr;
  if (FWidget->isHidden() == show) FWidget->setVisible(show);
}

void TControl::Invalidate() {
  if (FWidget) FWidget->update();
}

void TControl::Repaint() {
  QWidget* w = FWidget;
  const QWindow* window = w && w->isVisible() ? w->window()->windowHandle() : nullptr;
  // A paint under way holds the window's backing store: a repaint now would paint into it
  // from the middle of another control's painting.
  if (GPaintDepth == 0 && window != nullptr && window->isExposed()) {
    w->repaint();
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

void TControl::SetAccessibleName(const std::string& v) {
  if (v == FAccessibleName) return;
  FAccessibleName = v;
  PublishAccessibleTexts();
}

void TControl::SetAccessibleDescription(const std::string& v) {
  if (v == FAccessibleDescription) return;
  FAccessibleDescription = v;
  PublishAccessibleTexts();
}

void TControl::PublishAccessibleTexts() {
  if (!FWidget) return;
  if (!QAccessible::isActive()) {
    TAccessibleTexts::Get().Behind(this);
    return;
  }
  // Qt announces every change of a text; an unchanged text is no change.
  const QString name = QString::fromStdString(FAccessibleName);
  if (name != FWidget->accessibleName()) FWidget->setAccessibleName(name);
  const QString description = QString::fromStdString(FAccessibleDescription);
  if (description != FWidget->accessibleDescription()) FWidget->setAccessibleDescription(description);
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

void TControl::HandleMousePress(QMouseEvent& event, bool doubleClick) {
  if (!IsHandledButton(event.button())) return;
  Guarded([&] {
    const TMouseButton button = ButtonOf(event.button());
    FLastPos = PosOf(event);
    if (button == mbLeft) {
      FLeftDown = true;
      FLeftDouble = doubleClick;
      StartDrag(this);
    }
    MouseDown(button, ShiftOf(event) | (doubleClick ? TShiftState{ssDouble} : TShiftState{0}), FLastPos.X, FLastPos.Y);
  });
}

void TControl::HandleMouseRelease(QMouseEvent& event) {
  if (!IsHandledButton(event.button())) return;
  Guarded([&] {
    const TMouseButton button = ButtonOf(event.button());
    const TPoint pos = PosOf(event);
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
        const QPointer<QWidget> alive = FWidget;
        Click();
        if (!alive) return;
      }
      MouseUp(mbLeft, ShiftOf(event), pos.X, pos.Y);
      return;
    }
    // Right and middle buttons are not captured: their release counts only over the control,
    // unless a left drag holds the grab.
    if (inside || FLeftDown) MouseUp(button, ShiftOf(event), pos.X, pos.Y);
  });
}

void TControl::HandleMouseMove(QMouseEvent& event) {
  Guarded([&] {
    const TPoint pos = PosOf(event);
    const auto buttons = event.buttons();
    if (FLeftDown && !(buttons & Qt::LeftButton)) {
      // The left button came up where we could not see it: the grab is gone.
      CancelMode();
    }
    const bool inside = pos.X >= 0 && pos.Y >= 0 && pos.X < FWidth && pos.Y < FHeight;
    if (!FLeftDown && !inside) return;  // only a left drag captures the pointer
    FLastPos = pos;
    MouseMove(ShiftOf(event), pos.X, pos.Y);
  });
}

void TControl::CancelDrags() {
  // Each cancel leaves the list before its handlers run, which may free other controls.
  while (!Dragging().empty()) Dragging().front()->CancelMode();
}

void TControl::CancelDragsWithin(const QWidget* widget) {
  // Each cancel leaves the list before its handlers run, which may free other controls: the
  // list is searched again after each.
  for (;;) {
    const auto& list = Dragging();
    const auto found = std::find_if(list.begin(), list.end(), [widget](TControl* c) {
      const QWidget* w = c->Widget();
      return w != nullptr && (w == widget || widget->isAncestorOf(w));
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
