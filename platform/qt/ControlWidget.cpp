// Forwarding from Qt's widget events to the control, in the control's terms.
#include "platform/qt/ControlWidget.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <unordered_map>
#include <utility>

#include "platform/qt/QtPaint.h"

namespace platform {
namespace {

// The widgets whose accessible texts changed while no assistive technology listened, with the
// texts they wait for. When one starts listening, they are all given their texts before it
// reads anything.
class AccessibleTexts : public QAccessible::ActivationObserver {
 public:
  static AccessibleTexts& Get() {
    // Never destroyed: widgets may outlive the statics of this file.
    static auto* texts = new AccessibleTexts;
    return *texts;
  }
  void Behind(QWidget* widget, QString name, QString description) {
    if (!FObserving) {
      QAccessible::installActivationObserver(this);
      FObserving = true;
    }
    FBehind[widget] = {std::move(name), std::move(description)};
  }
  void Gone(QWidget* widget) { FBehind.erase(widget); }
  void accessibilityActiveChanged(bool active) override {
    if (!active) return;
    for (const auto& [widget, texts] : std::exchange(FBehind, {})) Publish(*widget, texts.first, texts.second);
  }
  // Qt announces every change of a text; an unchanged text is no change.
  static void Publish(QWidget& widget, const QString& name, const QString& description) {
    if (name != widget.accessibleName()) widget.setAccessibleName(name);
    if (description != widget.accessibleDescription()) widget.setAccessibleDescription(description);
  }

 private:
  std::unordered_map<QWidget*, std::pair<QString, QString>> FBehind;
  bool FObserving = false;
};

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

}  // namespace

void PublishAccessibleTexts(QWidget& widget, const std::string& name, const std::string& description) {
  if (!QAccessible::isActive()) {
    AccessibleTexts::Get().Behind(&widget, QString::fromStdString(name), QString::fromStdString(description));
    return;
  }
  AccessibleTexts::Publish(widget, QString::fromStdString(name), QString::fromStdString(description));
}

void ForgetAccessibleTexts(QWidget& widget) { AccessibleTexts::Get().Gone(&widget); }

QWidget* QtWidget(const TControl& control) { return dynamic_cast<QWidget*>(control.Peer()); }

ControlWidget::ControlWidget(TControl* control) : QtPeerOf<QWidget>(control) { setMouseTracking(true); }

void ControlWidget::paintEvent(QPaintEvent*) {
  if (Control() == nullptr) return;
  QPainter painter(this);
  QtPaintPeer peer(painter);
  Control()->HandlePaint(peer);
}

void ControlWidget::mousePressEvent(QMouseEvent* event) {
  if (Control() && IsHandledButton(event->button())) {
    Control()->HandleMousePress(ButtonOf(event->button()), ShiftOf(*event), PosOf(*event), false);
  }
}

void ControlWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (Control() && IsHandledButton(event->button())) {
    Control()->HandleMousePress(ButtonOf(event->button()), ShiftOf(*event), PosOf(*event), true);
  }
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (Control() && IsHandledButton(event->button())) {
    Control()->HandleMouseRelease(ButtonOf(event->button()), ShiftOf(*event), PosOf(*event));
  }
}

void ControlWidget::mouseMoveEvent(QMouseEvent* event) {
  if (Control()) Control()->HandleMouseMove(ShiftOf(*event), PosOf(*event));
}

void ControlWidget::hideEvent(QHideEvent* event) {
  // Hidden, this control and those on it lose the pointer; a drag elsewhere goes on.
  if (Control()) TControl::CancelDragsWithin(Control());
  QWidget::hideEvent(event);
}

void ControlWidget::changeEvent(QEvent* event) {
  // The window lost the keyboard to another, or was minimised: the pointer grab went with it.
  const bool deactivated = event->type() == QEvent::ActivationChange && !isActiveWindow();
  const bool minimised = event->type() == QEvent::WindowStateChange && window()->isMinimized();
  if (Control() && (deactivated || minimised)) TControl::CancelDrags();
  QWidget::changeEvent(event);
}

bool ControlWidget::event(QEvent* event) {
  // A grab taken elsewhere in the program, or a modal window opening, ends a drag.
  const auto type = event->type();
  if (Control() && (type == QEvent::UngrabMouse || type == QEvent::WindowBlocked ||
                    type == QEvent::WindowDeactivate)) {
    TControl::CancelDrags();
  }
  return QWidget::event(event);
}

}  // namespace platform
