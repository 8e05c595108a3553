// The one accessible interface of the component layer's Qt widgets: it asks its face for the
// facts each time, so that what assistive technologies read is always current. A control's
// widget and a plain Qt widget that hosts a control are two faces of the same interface.
#pragma once

#include <QAccessibleInterface>
#include <functional>
#include <string>

#include "platform/a11y/Accessible.h"

class QWidget;

namespace platform {

/// What the interface asks of the face it stands for.
struct TAccessibleFace {
  /// The facts, asked for at every read.
  std::function<TAccessibleFacts()> Facts;
  /// Sets the value that the facts offer as settable; runs guarded.
  std::function<void(int)> SetValue;
  /// The name when neither the facts nor the widget give one.
  std::string DefaultName;
};

/// A new interface for widget, which face describes.
QAccessibleInterface* NewAccessibleInterface(QWidget* widget, TAccessibleFace face);

}  // namespace platform
