// What a control tells assistive technologies: its role, name, description, orientation and
// value. Controls describe themselves with plain facts; Qt's accessibility interfaces are made
// from them in Accessible.cpp.
#pragma once

#include <string>

namespace platform {

class TControl;

enum class TAccessibleRole { Client, Graphic, Slider };
enum class TAccessibleOrientation { None, Horizontal, Vertical };

struct TAccessibleFacts {
  TAccessibleRole Role = TAccessibleRole::Client;
  std::string Name;
  std::string Description;
  TAccessibleOrientation Orientation = TAccessibleOrientation::None;
  // A control with a value reports it between Minimum and Maximum, both included.
  bool HasValue = false;
  int Value = 0;
  int Minimum = 0;
  int Maximum = 0;
};

// Registers the interface factory for the controls' widgets with Qt; only the first call acts.
void InstallAccessibility();

// Tell assistive technologies that a control's value, or its orientation, has changed.
void NotifyAccessibleValue(const TControl& control);
void NotifyAccessibleOrientation(const TControl& control);

}  // namespace platform
