// The accessible slider of NewTrackBarWidget, made by a factory that Qt asks for each widget.
#include "slider/NewTrackBarAccessible.h"

#include <QAccessible>
#include <algorithm>
#include <cmath>

#include "platform/core/Guard.h"
#include "slider/NewTrackBarWidget.h"

namespace slider {
namespace {

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className != QLatin1String(NewTrackBarWidget::staticMetaObject.className())) return nullptr;
  auto* widget = qobject_cast<NewTrackBarWidget*>(object);
  return widget != nullptr ? new NewTrackBarAccessible(widget) : nullptr;
}

}  // namespace

NewTrackBarAccessible::NewTrackBarAccessible(NewTrackBarWidget* widget)
    : QAccessibleWidget(widget, QAccessible::Slider) {}

NewTrackBarWidget* NewTrackBarAccessible::Slider() const { return static_cast<NewTrackBarWidget*>(widget()); }

QString NewTrackBarAccessible::text(QAccessible::Text t) const {
  const QString text = QAccessibleWidget::text(t);
  if (t == QAccessible::Name && text.isEmpty()) return QStringLiteral("Curseur");
  if (t == QAccessible::Value) return QString::number(Slider()->position());
  return text;
}

void* NewTrackBarAccessible::interface_cast(QAccessible::InterfaceType t) {
  if (t == QAccessible::ValueInterface && Slider()->accessibleValueSettable()) {
    return static_cast<QAccessibleValueInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(t);
}

QVariant NewTrackBarAccessible::currentValue() const { return Slider()->position(); }
QVariant NewTrackBarAccessible::maximumValue() const { return Slider()->range(); }
QVariant NewTrackBarAccessible::minimumValue() const { return 0; }

void NewTrackBarAccessible::setCurrentValue(const QVariant& value) {
  bool ok = false;
  const double v = value.toDouble(&ok);
  if (!ok || std::isnan(v)) return;
  NewTrackBarWidget* slider = Slider();
  const int target = static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9)));
  // The value runs the slider's handlers: what they throw is reported, and does not reach Qt.
  platform::Guarded([slider, target] { slider->SetValueFromAssistiveTechnology(target); });
}

void InstallNewTrackBarAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace slider
