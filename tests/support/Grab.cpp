// Test helpers for rendering controls and sending them real mouse events.
#include "tests/support/Grab.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include "platform/qt/QtColors.h"
#include "platform/qt/QtWidget.h"

namespace testing_support {

using namespace platform;

TestHost::TestHost(int width, int height) : TWinControl(nullptr) {
  SetBounds(0, 0, width, height);
  // Cleared before show(), since a widget with this attribute counts as shown without appearing on
  // screen, and the wait below would then run until its timeout. A timeout is ignored, so the
  // constructor still returns.
  platform::QtWidget(*this)->setAttribute(Qt::WA_DontShowOnScreen, false);
  platform::QtWidget(*this)->show();
  platform::QtWidget(*this)->activateWindow();
  (void)QTest::qWaitForWindowExposed(platform::QtWidget(*this));
}

TestHost::~TestHost() = default;

void TestHost::UpdateWidget() {
  // Does nothing while there is no widget. Only the size follows the control; the position on
  // screen is fixed.
  if (QWidget* w = platform::QtWidget(*this)) w->setGeometry(100, 100, Width(), Height());
}

void TestHost::PaintControl(TPaintPeer& peer) { peer.FillRect(ClientRect(), clWhite); }

QImage Render(const TControl& control) {
  QWidget* w = platform::QtWidget(control);
  QImage image(w->size(), QImage::Format_RGB32);
  // Magenta marks what no widget painted, so a gap can't pass for a background colour.
  image.fill(Qt::magenta);
  w->render(&image);
  return image;
}

TColor PixelOf(const QImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return clInvalidColor;
  return FromQRgb(image.pixel(x, y));
}

namespace {

struct Target {
  QWindow* window;
  QPoint local;
};

// Maps to the top-level widget, because a child usually has no QWindow of its own. For a child at
// (10, 20) in the window, point (5, 5) becomes (15, 25).
Target Locate(const TControl& c, QPoint at) {
  QWidget* w = platform::QtWidget(c);
  QWidget* top = w->window();
  return {top->windowHandle(), w->mapTo(top, at)};
}

}  // namespace

void Press(const TControl& c, QPoint at, Qt::MouseButton b) {
  const Target t = Locate(c, at);
  QTest::mousePress(t.window, b, Qt::NoModifier, t.local);
}

void Release(const TControl& c, QPoint at, Qt::MouseButton b) {
  const Target t = Locate(c, at);
  QTest::mouseRelease(t.window, b, Qt::NoModifier, t.local);
}

void Move(const TControl& c, QPoint at, Qt::MouseButtons held) {
  const Target t = Locate(c, at);
  // QTest::mouseMove on a window keeps the buttons of the last press; send the event directly
  // so that the held buttons are exactly the given ones.
  const QPointF local(t.local);
  const QPointF global(t.window->mapToGlobal(t.local));
  // The window is the scene here, so local serves as both positions. No button changes in a move,
  // hence NoButton; held carries those that are down.
  QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, held, Qt::NoModifier);
  QGuiApplication::sendEvent(t.window, &move);
  // sendEvent has already delivered the move; this runs what its handlers posted.
  QCoreApplication::processEvents();
}

void DoubleClick(const TControl& c, QPoint at) {
  const Target t = Locate(c, at);
  QTest::mouseDClick(t.window, Qt::LeftButton, Qt::NoModifier, t.local);
}

}  // namespace testing_support
