// As when an assistive technology listens, or stops listening: Qt's platform accessibility is
// switched on or off, as the desktop's bus switches it when a screen reader starts or ends. On
// Qt then passes its accessibility events on (to an update handler a test installs), and the
// controls give Qt their texts.
#pragma once

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace testsupport {

inline void SetAccessibilityActive(bool active) {
  if (QPlatformAccessibility* a = QGuiApplicationPrivate::platformIntegration()->accessibility()) a->setActive(active);
}

// An assistive technology that listens for the span of a scope.
class Listening {
 public:
  Listening() { SetAccessibilityActive(true); }
  ~Listening() { SetAccessibilityActive(false); }
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;
};

}  // namespace testsupport
