// What the tests of the slider's Qt face share: the viewer's grip picture, a shown window that
// holds the widget, and the widget rendered as it stands.
#pragma once

#include <QImage>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "slider/NewTrackBarWidget.h"
#include "tests/support/Settle.h"

namespace testing_support {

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

// The viewer's slider: 50 × 151, the grip, range 6 at 3, so the thumb is 32 × 40 at (9, 56).
inline void LikeTheViewers(slider::NewTrackBarWidget& w) {
  w.resize(50, 151);
  w.setGlyph(Grip());
  w.setRange(6);
  w.setPosition(3);
}

using SignalLog = std::vector<std::string>;

// Records the slider's signals in log as they come: "position 4", "down L", "move 4", "click",
// "up L", and, when asked, "held" and "let go" for sliderDownChanged.
inline void RecordSignals(slider::NewTrackBarWidget& w, SignalLog& log, bool sliderDown = false) {
  using slider::NewTrackBarWidget;
  const auto name = [](Qt::MouseButton b) -> std::string {
    return b == Qt::LeftButton ? "L" : b == Qt::RightButton ? "R" : b == Qt::MiddleButton ? "M" : "?";
  };
  QObject::connect(&w, &NewTrackBarWidget::positionChanged, [&log](int p) { log.push_back("position " + std::to_string(p)); });
  if (sliderDown) {
    QObject::connect(&w, &NewTrackBarWidget::sliderDownChanged, [&log](bool d) { log.push_back(d ? "held" : "let go"); });
  }
  QObject::connect(&w, &NewTrackBarWidget::curseurDown, [&log, name](Qt::MouseButton b) { log.push_back("down " + name(b)); });
  QObject::connect(&w, &NewTrackBarWidget::curseurMove, [&log](int p) { log.push_back("move " + std::to_string(p)); });
  QObject::connect(&w, &NewTrackBarWidget::curseurClick, [&log] { log.push_back("click"); });
  QObject::connect(&w, &NewTrackBarWidget::curseurUp, [&log, name](Qt::MouseButton b) { log.push_back("up " + name(b)); });
}

inline QImage RenderWidget(QWidget& w) {
  QImage image(w.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  w.render(&image);
  return image;
}

}  // namespace testing_support
