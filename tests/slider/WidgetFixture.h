// What the tests of the slider's Qt face share: the viewer's grip picture, a shown window that
// holds the widget, and the widget rendered as it stands.
#pragma once

#include <QImage>
#include <QTest>
#include <QWidget>

#include "slider/NewTrackBarWidget.h"

namespace testing_support {

inline void Settle() { QTest::qWait(30); }

// A 32 × 41 grip: an olive ground with a black bar and a white dot, over an olive key row,
// so the ground takes the slider's background and the rest stays as drawn.
inline QImage Grip() {
  QImage g(32, 41, QImage::Format_RGB32);
  g.fill(QColor(123, 123, 0));
  for (int y = 16; y < 24; ++y) {
    for (int x = 2; x < 30; ++x) g.setPixel(x, y, qRgb(0, 0, 0));
  }
  g.setPixel(5, 5, qRgb(255, 255, 255));
  return g;
}

// A shown top-level window holding the widget at (10, 10).
struct WidgetHost {
  WidgetHost() {
    window.setGeometry(100, 100, 300, 300);
    widget = new slider::NewTrackBarWidget(&window);
    widget->move(10, 10);
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowExposed(&window);
  }
  QWidget window;
  slider::NewTrackBarWidget* widget;
};

inline QImage RenderWidget(QWidget& w) {
  QImage image(w.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  w.render(&image);
  return image;
}

}  // namespace testing_support
