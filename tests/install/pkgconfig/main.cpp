// A program built with nothing but a compiler command and pkg-config, as a Make, Meson or
// qmake user builds one, and without moc: the Qt widget and the control from libnewtrackbar.
// Exits 0 when both keep the rules of their values and the widget is its own class to Qt.
#include <QApplication>
#include <cstdio>
#include <newtrackbar/NewTrackBarWidget.h>
#include <newtrackbar/platform/core/Form.h>
#include <newtrackbar/slider/UNewTrackBar.h>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  auto* jog = new slider::NewTrackBarWidget(&window);
  jog->setObjectName("jog");
  jog->setRange(6);
  jog->setPosition(200);  // capped at the range
  QWidget* found = window.findChild<QWidget*>("jog");
  const bool widgetOk = jog->position() == 6 && qobject_cast<slider::NewTrackBarWidget*>(found) == jog &&
                        window.findChild<slider::NewTrackBarWidget*>() == jog;

  platform::TForm form(nullptr);
  auto* control = new slider::TNewTrackBar(&form);
  control->SetParent(&form);
  control->SetRange(6);  // position 15 of 100 becomes 1
  const bool controlOk = control->Position() == 1;
  std::printf("widget %s, control %s\n", widgetOk ? "ok" : "wrong", controlOk ? "ok" : "wrong");
  return widgetOk && controlOk ? 0 : 1;
}
