// What a control tells assistive technologies: its role, name, description, orientation and
// value, as plain facts that each backend's accessibility bridge reads.
#pragma once

#include <string>

namespace platform {

/// What a control is to assistive technologies; a Notification is spoken when it comes on show.
enum class TAccessibleRole { Client, Window, Label, Graphic, Slider, Notification };
/// The orientation of a control that has one, such as a slider.
enum class TAccessibleOrientation { None, Horizontal, Vertical };

/// What assistive technologies are told about a control.
struct TAccessibleFacts {
  /// What the control is.
  TAccessibleRole Role = TAccessibleRole::Client;
  /// Its accessible name.
  std::string Name;
  /// Its accessible description.
  std::string Description;
  /// Its orientation, if it has one.
  TAccessibleOrientation Orientation = TAccessibleOrientation::None;
  /// A control with a value reports it between Minimum and Maximum, both included. Assistive
  /// technologies are offered the value only when they may also set it (ValueSettable), since
  /// the desktop's bus gives every offered value actions that change it; setting it goes to
  /// the control's SetAccessibleValueTo.
  bool HasValue = false;
  /// Whether assistive technologies may set the value (and are offered it).
  bool ValueSettable = false;
  /// The value.
  int Value = 0;
  /// The smallest value.
  int Minimum = 0;
  /// The largest value.
  int Maximum = 0;
  /// The control's child controls are parts of it (a slider's thumb), not objects of their own.
  bool ChildrenArePartsOfIt = false;
  /// The control only decorates (an outline): it is left out of what assistive technologies see.
  bool Decorative = false;
};

}  // namespace platform
