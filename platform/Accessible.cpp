// Qt accessibility for the controls' widgets: one interface per widget that asks its control
// for the facts each time, so that what assistive technologies read is always current.
#include "platform/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>

#include "platform/ControlWidget.h"
#include "platform/Controls.h"

namespace platform {
namespace {

// The widget property that carries a control's orientation (a Qt::Orientation), where
// assistive technologies look for it: Qt's accessibility interfaces have no orientation of
// their own.
constexpr const char* kOrientationProperty = "orientation";

// Window and Label have no case of their own: they leave the switch and read as Client, as Client
// itself does.
QAccessible::Role RoleOf(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::Graphic:
      return QAccessible::Graphic;
    case TAccessibleRole::Slider:
      return QAccessible::Slider;
    case TAccessibleRole::Client:
      break;
  }
  return QAccessible::Client;
}

// The orientation is kept as a dynamic property of the widget, so it stays as last written until
// this runs again. Factory writes it when an interface is made, NotifyAccessibleOrientation after
// a change.
void SetOrientationProperty(QWidget& widget, TAccessibleOrientation orientation) {
  switch (orientation) {
    case TAccessibleOrientation::Horizontal:
      widget.setProperty(kOrientationProperty, QVariant::fromValue(Qt::Horizontal));
      return;
    case TAccessibleOrientation::Vertical:
      widget.setProperty(kOrientationProperty, QVariant::fromValue(Qt::Vertical));
      return;
    case TAccessibleOrientation::None:
      // Setting an invalid QVariant removes a dynamic property, so a control that no longer has an
      // orientation does not go on showing its old one.
      if (widget.property(kOrientationProperty).isValid()) widget.setProperty(kOrientationProperty, QVariant());
      return;
  }
}

class AccessibleControl : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleControl(ControlWidget* widget) : QAccessibleWidget(widget) {}

  QAccessible::Role role() const override { return RoleOf(Facts().Role); }

  // An empty name or description falls back to what Qt finds for the widget itself. A value is
  // given as decimal text: 3 reads as "3".
  QString text(QAccessible::Text t) const override {
    const TAccessibleFacts facts = Facts();
    if (t == QAccessible::Name && !facts.Name.empty()) return QString::fromStdString(facts.Name);
    if (t == QAccessible::Description && !facts.Description.empty()) {
      return QString::fromStdString(facts.Description);
    }
    if (t == QAccessible::Value && facts.HasValue) return QString::number(facts.Value);
    return QAccessibleWidget::text(t);
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    // The cast must come before the conversion to void*: the value interface is the second base
    // class, so its address inside the object is not that of this.
    if (t == QAccessible::ValueInterface && Facts().HasValue) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QVariant currentValue() const override { return Facts().Value; }
  // The value follows the pointer alone: assistive technologies read it but cannot set it.
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return Facts().Maximum; }
  QVariant minimumValue() const override { return Facts().Minimum; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  // Without a widget or a control the answer is the default facts: role Client, no texts, no
  // value. The static_cast holds because Factory makes this interface for a ControlWidget and
  // nothing else.
  TAccessibleFacts Facts() const {
    const auto* w = static_cast<const ControlWidget*>(widget());
    const TControl* control = w != nullptr ? w->Control() : nullptr;
    return control != nullptr ? control->AccessibleFacts() : TAccessibleFacts{};
  }
};

// Qt calls this with objects of every kind; nullptr declines one and leaves it to Qt's other
// factories. An interface returned here belongs to Qt from then on.
QAccessibleInterface* Factory(const QString&, QObject* object) {
  auto* widget = dynamic_cast<ControlWidget*>(object);
  if (widget == nullptr || widget->Control() == nullptr) return nullptr;
  SetOrientationProperty(*widget, widget->Control()->AccessibleFacts().Orientation);
  return new AccessibleControl(widget);
}

}  // namespace

void InstallAccessibility() {
  // The initializer of a local static runs once, so later calls do not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

void NotifyAccessibleValue(const TControl& control) {
  QWidget* widget = control.Widget();
  // With no assistive technology listening, the facts are not even gathered.
  if (widget == nullptr || !QAccessible::isActive()) return;
  QAccessibleValueChangeEvent event(widget, control.AccessibleFacts().Value);
  QAccessible::updateAccessibility(&event);
}

void NotifyAccessibleOrientation(const TControl& control) {
  // Unlike the value, this does not depend on isActive: the property stays on the widget for
  // whoever reads it later.
  if (QWidget* widget = control.Widget()) SetOrientationProperty(*widget, control.AccessibleFacts().Orientation);
}

}  // namespace platform
