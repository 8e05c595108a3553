// The Qt widget behind a control, for Qt code that works with the control's widget: the one
// header of the library that brings Qt in beside the widget's face.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

class QWidget;

namespace platform {

class TControl;

/// The widget that stands for control on Qt; nullptr once Qt has destroyed it.
NEWTRACKBAR_EXPORT QWidget* QtWidget(const TControl& control);

}  // namespace platform
