// Programs may not raise their windows on Wayland, and not every compositor keeps a box above
// its parent: the box is mapped anew through Qt's platform window (a private header), which
// puts it on top with the keyboard where the compositor lets a new window have it. Once the
// box is back, the focus it then takes is awaited before another try, so that no two tries
// chase each other.
#include "platform/desktop/ErrorBoxFront.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <qpa/qplatformwindow.h>

namespace platform {

void KeepErrorBoxesInFront() {
  static QPointer<QCoreApplication> watched;
  if (qApp == nullptr || watched == qApp) return;
  watched = qApp;
  // The box on its way back to the front, until it has the keyboard.
  static QPointer<QWidget> comingBack;
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* focus) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->windowHandle() == nullptr) return;
    if (focus == box->windowHandle()) comingBack = nullptr;
    if (focus == nullptr || focus == box->windowHandle() || comingBack == box || !box->isVisible()) return;
    comingBack = box;
    box->raise();
    box->activateWindow();
    if (QPlatformWindow* native = box->windowHandle()->handle()) {
      native->setVisible(false);
      native->setVisible(true);
    }
  });
}

}  // namespace platform
