// What a control tells assistive technologies: its role, name, description, orientation and
// value. Controls describe themselves with plain facts; Qt's accessibility interfaces are made
// from them in Accessible.cpp.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <string>

namespace platform {

class TControl;

enum class TAccessibleRole { Client, Window, Label, Graphic, Slider };
enum class TAccessibleOrientation { None, Horizontal, Vertical };

struct TAccessibleFacts {
  TAccessibleRole Role = TAccessibleRole::Client;
  std::string Name;
  std::string Description;
  TAccessibleOrientation Orientation = TAccessibleOrientation::None;
  // A control with a value reports it between Minimum and Maximum, both included. Assistive
  // technologies are offered the value only when they may also set it (ValueSettable), since
  // the desktop's bus gives every offered value actions that change it; setting it goes to
  // the control's SetAccessibleValueTo.
  bool HasValue = false;
  bool ValueSettable = false;
  int Value = 0;
  int Minimum = 0;
  int Maximum = 0;
  // The control's child controls are parts of it (a slider's thumb), not objects of their own.
  bool ChildrenArePartsOfIt = false;
  // The control only decorates (an outline): it is left out of what assistive technologies see.
  bool Decorative = false;
};

// Registers the interface factory for the controls' widgets with Qt; only the first call acts.
NEWTRACKBAR_EXPORT void InstallAccessibility();

// Tell assistive technologies that a control's value, or its orientation, has changed.
NEWTRACKBAR_EXPORT void NotifyAccessibleValue(const TControl& control);
NEWTRACKBAR_EXPORT void NotifyAccessibleOrientation(const TControl& control);

}  // namespace platform
