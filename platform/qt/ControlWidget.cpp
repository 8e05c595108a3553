// Forwarding from Qt's widget events to the control.
#include "platform/qt/ControlWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/a11y/Accessible.h"
#include "platform/core/Controls.h"
#include "platform/qt/QtPaint.h"

namespace platform {

ControlWidget::ControlWidget(TControl* control) : FControl(control) {
  InstallAccessibility();
  setMouseTracking(true);
}

void ControlWidget::paintEvent(QPaintEvent*) {
  if (FControl == nullptr) return;
  QPainter painter(this);
  QtPaintPeer peer(painter);
  FControl->HandlePaint(peer);
}

void ControlWidget::mousePressEvent(QMouseEvent* event) {
  if (FControl) FControl->HandleMousePress(*event, false);
}

void ControlWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (FControl) FControl->HandleMousePress(*event, true);
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (FControl) FControl->HandleMouseRelease(*event);
}

void ControlWidget::mouseMoveEvent(QMouseEvent* event) {
  if (FControl) FControl->HandleMouseMove(*event);
}

void ControlWidget::hideEvent(QHideEvent* event) {
  // Hidden, this control and those on it lose the pointer; a drag elsewhere goes on.
  if (FControl) TControl::CancelDragsWithin(this);
  QWidget::hideEvent(event);
}

void ControlWidget::changeEvent(QEvent* event) {
  // The window lost the keyboard to another, or was minimised: the pointer grab went with it.
  const bool deactivated = event->type() == QEvent::ActivationChange && !isActiveWindow();
  const bool minimised = event->type() == QEvent::WindowStateChange && window()->isMinimized();
  if (FControl && (deactivated || minimised)) TControl::CancelDrags();
  QWidget::changeEvent(event);
}

bool ControlWidget::event(QEvent* event) {
  // A grab taken elsewhere in the program, or a modal window opening, ends a drag.
  const auto type = event->type();
  if (FControl && (type == QEvent::UngrabMouse || type == QEvent::WindowBlocked ||
                   type == QEvent::WindowDeactivate)) {
    TControl::CancelDrags();
  }
  return QWidget::event(event);
}

}  // namespace platform
