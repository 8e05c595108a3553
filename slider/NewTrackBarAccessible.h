// What assistive technologies read of a NewTrackBarWidget: the widget itself is the slider,
// with its name, description, orientation and value; the control it hosts is not seen.
#pragma once

#include <QAccessibleWidget>

namespace slider {

class NewTrackBarWidget;

class NewTrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit NewTrackBarAccessible(NewTrackBarWidget* widget);

  // "Curseur" when no accessible name is set, as for the control.
  QString text(QAccessible::Text t) const override;
  // The value is offered only when it may be set: the desktop's bus adds Increase and
  // Decrease to every value it offers.
  void* interface_cast(QAccessible::InterfaceType t) override;

  // The hosted control and its thumb are parts of the slider, not objects of their own.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QVariant currentValue() const override;
  // Acts as a drag of the thumb to the value and a release.
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override { return 1; }

 private:
  NewTrackBarWidget* Slider() const;
};

// Registers the interface with Qt; only the first call acts.
void InstallNewTrackBarAccessible();

}  // namespace slider
