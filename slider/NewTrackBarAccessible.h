// What assistive technologies read of a NewTrackBarWidget: the widget itself is the slider,
// with its name, description and value; the control it hosts is not seen. The interface is the
// component layer's own, over the facts the widget gives.
#pragma once

#include "platform/a11y/Accessible.h"

namespace slider {

class NewTrackBarWidget;

// The widget's face to its accessible interface.
class NewTrackBarAccessible {
 public:
  // A slider from 0 to range() at position(), whose value may be set when
  // accessibleValueSettable is true; its parts are not objects of their own.
  static platform::TAccessibleFacts Facts(const NewTrackBarWidget& widget);
  // Acts as a drag of the thumb to the value and a release.
  static void SetValue(NewTrackBarWidget& widget, int value);
};

// Registers the interface with Qt; only the first call acts.
void InstallNewTrackBarAccessible();

}  // namespace slider
