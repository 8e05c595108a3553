// Puts a slider on a window, sets its range and value, and checks what it reads back; then
// does the same with the slider's Qt widget, and with one that a Designer form holds.
// Exits 0 when all is as the control's rules say.
#include <QApplication>
#include <cstdio>
#include <newtrackbar/NewTrackBarWidget.h>
#include <newtrackbar/platform/core/Form.h>
#include <newtrackbar/slider/UNewTrackBar.h>

#include <newtrackbar/platform/qt/QtWidget.h>

#include "platform/core/Types.h"
#include "ui_JogForm.h"

static_assert(CONSUMER_OWN_PLATFORM_TYPES == 1);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::TForm window(nullptr);
  window.SetClientSize(200, 220);

  auto* slider = new slider::TNewTrackBar(&window);
  slider->SetParent(&window);
  slider->SetRange(6);    // Position 15 of 100 becomes Round(0.9) = 1
  const bool rescaled = slider->Position() == 1;
  slider->SetPosition(200);  // capped at Range
  const bool capped = slider->Position() == 6;
  slider->SetPosition(3);
  window.Show();
  QApplication::processEvents();

  const bool ok = rescaled && capped && slider->Range() == 6 && slider->Position() == 3 &&
                  slider->Width() == 50 && slider->Height() == 185 && platform::QtWidget(*slider)->isVisible();
  std::printf("Range %u, Position %u: %s\n", static_cast<unsigned>(slider->Range()),
              static_cast<unsigned>(slider->Position()), ok ? "ok" : "wrong");
  window.Close();

  slider::NewTrackBarWidget jog;
  jog.setRange(6);
  jog.setPosition(200);
  const bool widgetOk = jog.position() == 6 && jog.sizeHint() == QSize(50, 185);
  std::printf("%s widget: %s\n", consumer::PlatformName(), widgetOk ? "ok" : "wrong");

  // The form's slider has the properties the .ui file gives.
  QWidget form;
  Ui::JogForm ui;
  ui.setupUi(&form);
  const bool formOk = ui.jog->range() == 6 && ui.jog->position() == 3 && ui.jog->scale() == 10 &&
                      ui.jog->parentWidget() == &form;
  std::printf("form: %s\n", formOk ? "ok" : "wrong");
  return ok && widgetOk && formOk ? 0 : 1;
}
