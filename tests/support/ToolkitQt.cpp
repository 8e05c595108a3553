// The tests' toolkit on Qt: Grab.cpp's real input and renders, Settle's event rounds, and the
// application palette as the desktop scheme.
#include "tests/support/Toolkit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/qt/QtColors.h"
#include "platform/qt/QtWidget.h"
#include "tests/support/Grab.h"
#include "tests/support/Settle.h"

namespace testing_support::ui {

using namespace platform;

namespace {

QPoint ToQPoint(TPoint p) { return {p.X, p.Y}; }

// A value outside the three enumerators falls past the switch and becomes NoButton.
Qt::MouseButton ToQt(TMouseButton b) {
  switch (b) {
    case mbLeft:
      return Qt::LeftButton;
    case mbRight:
      return Qt::RightButton;
    case mbMiddle:
      return Qt::MiddleButton;
  }
  return Qt::NoButton;
}

// Each flag is tested on its own, so ssLeft with ssRight gives LeftButton | RightButton. Other
// bits in the set are dropped, and an empty set gives a move with no button held.
Qt::MouseButtons ButtonsOf(TShiftState held) {
  Qt::MouseButtons buttons;
  if (held & ssLeft) buttons |= Qt::LeftButton;
  if (held & ssRight) buttons |= Qt::RightButton;
  if (held & ssMiddle) buttons |= Qt::MiddleButton;
  return buttons;
}

}  // namespace

namespace {

// Stores pixel (x, y) at index y * Width + x, the layout PixelOf reads back. An image of no size
// gives a Shot without pixels.
Shot ShotOf(const QImage& image) {
  Shot shot{image.width(), image.height(), {}};
  shot.Pixels.reserve(static_cast<std::size_t>(shot.Width) * static_cast<std::size_t>(shot.Height));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) shot.Pixels.push_back(FromQRgb(image.pixel(x, y)));
  }
  return shot;
}

}  // namespace

Shot Render(const TControl& control) { return ShotOf(testing_support::Render(control)); }

// Grabs the parent, cut to the control's geometry, because a grab of the control alone would lack
// what lies behind it. The control must have a parent widget.
Shot RenderAsShown(const TControl& control) {
  QWidget* w = QtWidget(control);
  return ShotOf(w->parentWidget()->grab(w->geometry()).toImage());
}

TColor PixelOf(const Shot& shot, int x, int y) {
  // Checked before the casts below, which would turn a negative coordinate into a huge index. In a
  // shot 4 wide, (1, 2) reads index 2 * 4 + 1 = 9.
  if (x < 0 || y < 0 || x >= shot.Width || y >= shot.Height) return clInvalidColor;
  return shot.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.Width) + static_cast<std::size_t>(x)];
}

// The qualification matters: a plain Settle() here would name this function and recurse.
void Settle() { testing_support::Settle(); }

void ProcessEvents(std::chrono::milliseconds upTo) {
  if (upTo.count() > 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(upTo.count()));
  } else {
    QCoreApplication::processEvents();
  }
}

// The condition is tried before any event is processed, so one that already holds returns true at
// once.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

void After(std::chrono::milliseconds delay, std::function<void()> call) {
  // A coarse timer may be some percent off, too loose for a reference clock. The call runs from
  // the event loop, so what it captures must live until then.
  QTimer::singleShot(static_cast<int>(delay.count()), Qt::PreciseTimer, std::move(call));
}

struct PaintCounter::TState {
  explicit TState(QWidget* w) : Counter(w) {}
  testing_support::PaintCounter Counter;
};

PaintCounter::PaintCounter(const TControl& control) : FState(std::make_unique<TState>(QtWidget(control))) {}
// Defaulted here rather than in the header, since unique_ptr needs the complete TState to delete
// it; that also takes the event filter off the widget.
PaintCounter::~PaintCounter() = default;
int PaintCounter::Paints() const { return FState->Counter.paints; }

void Press(const TControl& c, TPoint at, TMouseButton b) { testing_support::Press(c, ToQPoint(at), ToQt(b)); }

void Release(const TControl& c, TPoint at, TMouseButton b) { testing_support::Release(c, ToQPoint(at), ToQt(b)); }

void Move(const TControl& c, TPoint at, TShiftState held) { testing_support::Move(c, ToQPoint(at), ButtonsOf(held)); }

void DragTo(const TControl& c, TPoint at) {
  // Through Qt's own record of the pointer, which keeps the buttons of the last press.
  QWidget* top = QtWidget(c)->window();
  // The point is mapped to the top-level window's coordinates: (5, 5) in a control at (10, 10) of
  // the window becomes (15, 15). The window must already have its native handle.
  QTest::mouseMove(top->windowHandle(), QtWidget(c)->mapTo(top, ToQPoint(at)));
}

void DoubleClick(const TControl& c, TPoint at) { testing_support::DoubleClick(c, ToQPoint(at)); }

bool ShowWindow(TForm& form) {
  QWidget* w = QtWidget(form);
  form.Show();
  w->activateWindow();
  // Activation is waited for only once the window is exposed.
  const bool shown = QTest::qWaitForWindowExposed(w) && QTest::qWaitForWindowActive(w);
  QCoreApplication::processEvents();
  return shown;
}

void HideWindow(TControl& top) {
  QtWidget(top)->hide();
  QCoreApplication::processEvents();
}

void ActivateAnotherWindow() {
  QWidget other;
  other.setGeometry(500, 500, 50, 50);
  other.show();
  other.activateWindow();
  (void)QTest::qWaitForWindowActive(&other);
}

void SetSchemeColor(TColor systemColour, TColor colour) {
  QPalette::ColorRole role = QPalette::NoRole;
  if (systemColour == clBtnFace) role = QPalette::Button;
  if (systemColour == clBtnShadow) role = QPalette::Dark;
  if (systemColour == clBtnHighlight) role = QPalette::Light;
  if (systemColour == clWindowText) role = QPalette::WindowText;
  if (role == QPalette::NoRole) {
    ADD_FAILURE() << "no palette role for system colour " << std::hex << systemColour;
    return;
  }
  // Works on a copy of the current palette, so colours set by earlier calls stay.
  QPalette p = QApplication::palette();
  p.setColor(role, ToQColor(colour));
  QApplication::setPalette(p);
}

// Takes the style's palette afresh, so one restorer undoes any number of SetSchemeColor calls.
SchemeRestorer::~SchemeRestorer() { QApplication::setPalette(QApplication::style()->standardPalette()); }

}  // namespace testing_support::ui
