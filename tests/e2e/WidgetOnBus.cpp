// A Qt program with two slider widgets, for reading through the desktop's accessibility bus:
// "Vitesse", whose value is settable, and "Jog", which springs back and offers none, beside a
// QSlider "Reference". It prints
// each thumb signal of "Vitesse" on a line of its own, and ends when its standard input does.
#include <QApplication>
#include <QSlider>
#include <QSocketNotifier>
#include <QHBoxLayout>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

#include "slider/NewTrackBarWidget.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("newtrackbar-widget");
  QWidget window;
  window.setWindowTitle("Sliders");
  auto* layout = new QHBoxLayout(&window);

  auto* speed = new slider::NewTrackBarWidget;
  speed->setAccessibleName("Vitesse");
  speed->setAccessibleDescription("Maintenir Haut ou Bas");
  speed->setRange(6);
  speed->setPosition(3);
  layout->addWidget(speed);
  const auto say = [](const char* what, int n) {
    std::printf(n < 0 ? "%s\n" : "%s %d\n", what, n);
    std::fflush(stdout);
  };
  QObject::connect(speed, &slider::NewTrackBarWidget::curseurDown, [say] { say("down", -1); });
  QObject::connect(speed, &slider::NewTrackBarWidget::curseurMove, [say](int p) { say("move", p); });
  QObject::connect(speed, &slider::NewTrackBarWidget::curseurUp, [say] { say("up", -1); });

  auto* jog = new slider::NewTrackBarWidget;
  jog->setAccessibleName("Jog");
  jog->setOrientation(Qt::Horizontal);
  jog->setAccessibleValueSettable(false);
  QObject::connect(jog, &slider::NewTrackBarWidget::curseurUp, jog, [jog] { jog->setPosition(15); });
  layout->addWidget(jog);

  // Qt's own slider, to compare with.
  auto* reference = new QSlider(Qt::Horizontal);
  reference->setAccessibleName("Reference");
  layout->addWidget(reference);

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[64];
    if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) QApplication::quit();
  });
  window.show();
  say("shown", -1);
  return QApplication::exec();
}
