// Qt accessibility for the controls' widgets, and for the Qt widgets that host a control: one
// interface over the facts of its face.
#include "platform/a11y/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "platform/a11y/AccessibleInterface.h"
#include "platform/core/Controls.h"
#include "platform/core/Guard.h"
#include "platform/qt/ControlWidget.h"

namespace platform {
namespace {

// The widget property that carries a control's orientation (a Qt::Orientation), where
// assistive technologies look for it: Qt's accessibility interfaces have no orientation of
// their own.
constexpr const char* kOrientationProperty = "orientation";

QAccessible::Role RoleOf(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::Window:
      return QAccessible::Window;
    case TAccessibleRole::Label:
      return QAccessible::StaticText;
    case TAccessibleRole::Graphic:
      return QAccessible::Graphic;
    case TAccessibleRole::Slider:
      return QAccessible::Slider;
    case TAccessibleRole::Notification:
      return QAccessible::Notification;
    case TAccessibleRole::Client:
      break;
  }
  return QAccessible::Client;
}

void SetOrientationProperty(QWidget& widget, TAccessibleOrientation orientation) {
  switch (orientation) {
    case TAccessibleOrientation::Horizontal:
      widget.setProperty(kOrientationProperty, QVariant::fromValue(Qt::Horizontal));
      return;
    case TAccessibleOrientation::Vertical:
      widget.setProperty(kOrientationProperty, QVariant::fromValue(Qt::Vertical));
      return;
    case TAccessibleOrientation::None:
      if (widget.property(kOrientationProperty).isValid()) widget.setProperty(kOrientationProperty, QVariant());
      return;
  }
}

class AccessibleFace : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  AccessibleFace(QWidget* widget, TAccessibleFace face) : QAccessibleWidget(widget), FFace(std::move(face)) {}

  QAccessible::Role role() const override { return RoleOf(Facts().Role); }

  QString text(QAccessible::Text t) const override {
    const TAccessibleFacts facts = Facts();
    if (t == QAccessible::Name && !facts.Name.empty()) return QString::fromStdString(facts.Name);
    if (t == QAccessible::Description && !facts.Description.empty()) {
      return QString::fromStdString(facts.Description);
    }
    if (t == QAccessible::Value && facts.HasValue) return QString::number(facts.Value);
    const QString own = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && own.isEmpty()) return QString::fromStdString(FFace.DefaultName);
    return own;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    // The bus adds Increase and Decrease to every value it offers, so a value that cannot be
    // set is not offered.
    if (t == QAccessible::ValueInterface && Facts().HasValue && Facts().ValueSettable) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
  }

  // The children an assistive technology sees: those on show that are objects of their own.
  int childCount() const override { return static_cast<int>(Children().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> children = Children();
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
  }

  QVariant currentValue() const override { return Facts().Value; }
  void setCurrentValue(const QVariant& value) override {
    bool ok = false;
    const double v = value.toDouble(&ok);
    // A value that is no number sets nothing; one beyond an int is taken as the nearest end.
    if (!ok || std::isnan(v) || !FFace.SetValue || !Facts().ValueSettable) return;
    const int target = static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9)));
    // The value runs the face's handlers: what they throw goes to the error box, not Qt.
    Guarded([this, target] { FFace.SetValue(target); });
  }
  QVariant maximumValue() const override { return Facts().Maximum; }
  QVariant minimumValue() const override { return Facts().Minimum; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  TAccessibleFacts Facts() const { return FFace.Facts ? FFace.Facts() : TAccessibleFacts{}; }

  QList<QWidget*> Children() const {
    QList<QWidget*> shown;
    const QWidget* w = widget();
    if (w == nullptr || Facts().ChildrenArePartsOfIt) return shown;
    for (QObject* o : w->children()) {
      auto* child = qobject_cast<QWidget*>(o);
      if (child == nullptr || child->isWindow() || child->isHidden()) continue;
      const auto* control = dynamic_cast<ControlWidget*>(child);
      if (control != nullptr && control->Control() != nullptr && control->Control()->AccessibleFacts().Decorative) {
        continue;
      }
      shown.push_back(child);
    }
    return shown;
  }

  TAccessibleFace FFace;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  auto* widget = dynamic_cast<ControlWidget*>(object);
  if (widget == nullptr || widget->Control() == nullptr) return nullptr;
  SetOrientationProperty(*widget, widget->Control()->AccessibleFacts().Orientation);
  // A widget detached from its control, or gone, has no facts.
  auto control = [guard = QPointer<ControlWidget>(widget)] { return guard ? guard->Control() : nullptr; };
  return NewAccessibleInterface(
      widget, {[control] { return control() != nullptr ? control()->AccessibleFacts() : TAccessibleFacts{}; },
               [control](int v) {
                 if (TControl* c = control()) c->SetAccessibleValueTo(v);
               },
               {}});
}

}  // namespace

QAccessibleInterface* NewAccessibleInterface(QWidget* widget, TAccessibleFace face) {
  return new AccessibleFace(widget, std::move(face));
}

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

void NotifyAccessibleChange(QWidget& widget, const TControl& control, TAccessibleChange change) {
  const TAccessibleFacts facts = control.AccessibleFacts();
  switch (change) {
    case TAccessibleChange::Value: {
      // A value that is not offered is not announced either.
      if (!QAccessible::isActive() || !facts.HasValue || !facts.ValueSettable) return;
      QAccessibleValueChangeEvent event(&widget, facts.Value);
      QAccessible::updateAccessibility(&event);
      return;
    }
    case TAccessibleChange::Orientation:
      SetOrientationProperty(widget, facts.Orientation);
      return;
  }
}

}  // namespace platform
