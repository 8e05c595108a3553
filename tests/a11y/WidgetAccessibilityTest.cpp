// What assistive technologies read of the slider's Qt face: the widget itself is the slider,
// as a QSlider is, with no wrapper and no inner objects; it takes its name and description
// from the widget, offers its value only when it may be set, and setting it drags there and
// releases.
#include <gtest/gtest.h>

#include <limits>
#include <QAccessible>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "slider/NewTrackBarWidget.h"
#include "tests/support/Listening.h"

namespace {

using slider::NewTrackBarWidget;
using Log = std::vector<std::string>;

struct ValueEvent {
  QObject* object;
  int value;
};

std::vector<ValueEvent>& Events() {
  static std::vector<ValueEvent> events;
  return events;
}

void Record(QAccessibleEvent* event) {
  if (event->type() != QAccessible::ValueChanged) return;
  Events().push_back({event->object(), static_cast<QAccessibleValueChangeEvent*>(event)->value().toInt()});
}

class WidgetAccessibility : public testing::Test {
 protected:
  static void SetActive(bool active) { testsupport::SetAccessibilityActive(active); }

  WidgetAccessibility() {
    // As when an assistive technology is listening: Qt then sends its events, here to Record.
    QAccessible::installUpdateHandler(Record);
    SetActive(true);
    auto* layout = new QVBoxLayout(&window);
    slider = new NewTrackBarWidget;
    slider->setRange(6);
    slider->setPosition(3);
    layout->addWidget(slider);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    QObject::connect(slider, &NewTrackBarWidget::curseurDown, [this] { log.push_back("down"); });
    QObject::connect(slider, &NewTrackBarWidget::curseurMove, [this](int p) { log.push_back("move " + std::to_string(p)); });
    QObject::connect(slider, &NewTrackBarWidget::curseurUp, [this] { log.push_back("up"); });
    Events().clear();
  }
  ~WidgetAccessibility() override {
    SetActive(false);
    QAccessible::installUpdateHandler(nullptr);
  }

  QAccessibleInterface* Slider() const { return QAccessible::queryAccessibleInterface(slider); }
  // The values announced, and whether any was announced for an object other than the slider.
  std::vector<int> Announced() const {
    std::vector<int> values;
    for (const ValueEvent& e : Events()) {
      EXPECT_EQ(e.object, slider) << "a value announced for an object inside the slider";
      values.push_back(e.value);
    }
    return values;
  }

  QWidget window;
  NewTrackBarWidget* slider;
  Log log;
};

TEST_F(WidgetAccessibility, TheWidgetIsTheSliderAsAQSliderIs) {
  QAccessibleInterface* iface = Slider();
  ASSERT_NE(iface, nullptr);
  QSlider reference;
  EXPECT_EQ(iface->role(), QAccessible::queryAccessibleInterface(&reference)->role());
  EXPECT_EQ(iface->role(), QAccessible::Slider);
  EXPECT_EQ(iface->childCount(), 0);
  EXPECT_EQ(iface->child(0), nullptr);
  const QPoint centre = slider->mapToGlobal(slider->rect().center());
  EXPECT_EQ(iface->childAt(centre.x(), centre.y()), nullptr);
  // From the window down: the slider is one object, with no wrapper around it.
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&window);
  ASSERT_EQ(top->childCount(), 1);
  EXPECT_EQ(top->child(0)->object(), slider);
  EXPECT_EQ(top->indexOfChild(iface), 0);
  EXPECT_EQ(iface->parent()->object(), &window);
  EXPECT_TRUE(iface->state().focusable);
  EXPECT_EQ(slider->property("orientation").value<Qt::Orientation>(), Qt::Vertical);
}

TEST_F(WidgetAccessibility, NameAndDescriptionAreTheWidgets) {
  QAccessibleInterface* iface = Slider();
  EXPECT_EQ(iface->text(QAccessible::Name), "Curseur");
  slider->setAccessibleName("Vitesse");
  slider->setAccessibleDescription("Maintenir Haut ou Bas");
  EXPECT_EQ(iface->text(QAccessible::Name), "Vitesse");
  EXPECT_EQ(iface->text(QAccessible::Description), "Maintenir Haut ou Bas");
}

TEST_F(WidgetAccessibility, ValueIsThePositionOverTheRange) {
  QAccessibleValueInterface* value = Slider()->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toInt(), 3);
  EXPECT_EQ(value->minimumValue().toInt(), 0);
  EXPECT_EQ(value->maximumValue().toInt(), 6);
  EXPECT_EQ(value->minimumStepSize().toInt(), 1);
  EXPECT_EQ(Slider()->text(QAccessible::Value), "3");
  slider->setRange(100);  // 3 of 6 becomes 50 of 100
  EXPECT_EQ(value->maximumValue().toInt(), 100);
  EXPECT_EQ(value->currentValue().toInt(), 50);
}

TEST_F(WidgetAccessibility, EachChangeOfTheValueIsAnnouncedOnceForTheSlider) {
  slider->setPosition(5);
  slider->setPosition(5);
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Down);
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_EQ(Announced(), (std::vector<int>{5, 4, 6}));
}

TEST_F(WidgetAccessibility, SettingTheValueDragsThereAndReleases) {
  QAccessibleValueInterface* value = Slider()->valueInterface();
  value->setCurrentValue(5);
  EXPECT_EQ(slider->position(), 5);
  EXPECT_FALSE(slider->isSliderDown());
  value->setCurrentValue(99.0);  // past the end: the end
  value->setCurrentValue(std::numeric_limits<double>::quiet_NaN());  // no value: nothing moves
  value->setCurrentValue(-4);
  value->setCurrentValue(QString("not a number"));
  EXPECT_EQ(log, (Log{"down", "move 5", "up", "down", "move 6", "up", "down", "move 0", "up"}));
  EXPECT_EQ(Announced(), (std::vector<int>{5, 6, 0}));
}

TEST_F(WidgetAccessibility, ASpringBackSliderOffersNoValue) {
  QSignalSpy changed(slider, &NewTrackBarWidget::accessibleValueSettableChanged);
  slider->setProperty("accessibleValueSettable", false);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(Slider()->valueInterface(), nullptr);
  EXPECT_EQ(Slider()->text(QAccessible::Value), "3");
  slider->setPosition(4);
  EXPECT_TRUE(Announced().empty()) << "a value not offered is announced";
  slider->setAccessibleValueSettable(true);
  ASSERT_NE(Slider()->valueInterface(), nullptr);
  slider->setAccessibleValueSettable(false);
  // An interface fetched while it was offered sets nothing once it is withdrawn.
  slider->setAccessibleValueSettable(true);
  QAccessibleValueInterface* value = Slider()->valueInterface();
  slider->setAccessibleValueSettable(false);
  value->setCurrentValue(6);
  EXPECT_EQ(slider->position(), 4);
  EXPECT_TRUE(log.empty());
}

TEST_F(WidgetAccessibility, ADisabledSliderCannotBeSet) {
  slider->setEnabled(false);
  EXPECT_TRUE(Slider()->state().disabled);
  Slider()->valueInterface()->setCurrentValue(5);
  EXPECT_EQ(slider->position(), 3);
  EXPECT_TRUE(log.empty());
}

}  // namespace
