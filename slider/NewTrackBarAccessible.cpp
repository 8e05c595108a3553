// The accessible slider of NewTrackBarWidget, made by a factory that Qt asks for each widget.
#include "slider/NewTrackBarAccessible.h"

#include <QAccessible>
#include <QPointer>

#include "platform/a11y/AccessibleInterface.h"
#include "slider/NewTrackBarWidget.h"

namespace slider {
namespace {

// Qt asks with the class name of the object and then of its base classes, so a class derived from
// the widget is still served once its base's name comes up. A nullptr leaves the object to other
// factories.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className != QLatin1String(NewTrackBarWidget::staticMetaObject.className())) return nullptr;
  auto* widget = qobject_cast<NewTrackBarWidget*>(object);
  if (widget == nullptr) return nullptr;
  // The callbacks hold a QPointer, not the raw pointer, because the interface may be asked after
  // the widget is destroyed: a read then gives default facts and a write does nothing.
  const QPointer<NewTrackBarWidget> guard(widget);
  return platform::NewAccessibleInterface(
      widget, {[guard] { return guard ? NewTrackBarAccessible::Facts(*guard) : platform::TAccessibleFacts{}; },
               [guard](int value) {
                 if (guard) NewTrackBarAccessible::SetValue(*guard, value);
               },
               // As for the control.
               "Curseur"});
}

}  // namespace

platform::TAccessibleFacts NewTrackBarAccessible::Facts(const NewTrackBarWidget& widget) {
  platform::TAccessibleFacts facts;
  facts.Role = platform::TAccessibleRole::Slider;
  facts.Name = widget.accessibleName().toStdString();
  facts.Description = widget.accessibleDescription().toStdString();
  facts.HasValue = true;
  facts.ValueSettable = widget.accessibleValueSettable();
  // Value and limits go out unscaled: position 15 with range 100 reads as 15 between 0 and 100.
  facts.Value = widget.position();
  facts.Minimum = 0;
  facts.Maximum = widget.range();
  facts.ChildrenArePartsOfIt = true;
  return facts;
}

void NewTrackBarAccessible::SetValue(NewTrackBarWidget& widget, int value) {
  widget.SetValueFromAssistiveTechnology(value);
}

void InstallNewTrackBarAccessible() {
  // Registration happens in the static's initialiser, which the language runs once even when
  // threads race here.
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace slider
