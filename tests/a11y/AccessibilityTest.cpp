// What assistive technologies read through Qt's accessibility interfaces: the slider as a
// slider with a name, an orientation and its value, a change event each time the value moves
// (set by code or dragged) and none otherwise; setting it as a drag and a release; the roles
// and names of labels, pictures, windows and the close button, and which children are seen.
// The slider still takes no keyboard input.
#include <gtest/gtest.h>

#include <limits>
#include <QAccessible>
#include <QElapsedTimer>
#include <QTest>
#include <QVariant>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/a11y/Announcer.h"
#include "platform/core/BitBtn.h"
#include "platform/core/Form.h"
#include "platform/core/Label.h"
#include "platform/core/Shape.h"
#include "platform/core/Image.h"
#include "slider/UNewTrackBar.h"
#include "tests/support/Grab.h"
#include "tests/support/Listening.h"
#include "platform/qt/QtWidget.h"
#include "tests/support/SliderOnHost.h"

namespace {

using slider::TNewTrackBar;
using testing_support::TestHost;

struct Event {
  QAccessible::Event type;
  QObject* object;
  QVariant value;
};

std::vector<Event>& Events() {
  static std::vector<Event> events;
  return events;
}

void Record(QAccessibleEvent* event) {
  QVariant value;
  if (event->type() == QAccessible::ValueChanged) value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
  // What a screen reader reads of an object that comes on show.
  if (event->type() == QAccessible::ObjectShow) value = event->accessibleInterface()->text(QAccessible::Name);
  Events().push_back({event->type(), event->object(), value});
}

// The values reported for the object, in order.
std::vector<int> ValueEvents(QObject* object) {
  std::vector<int> values;
  for (const Event& e : Events()) {
    if (e.type == QAccessible::ValueChanged && e.object == object) values.push_back(e.value.toInt());
  }
  return values;
}

class Accessibility : public testing::Test {
 protected:
  static void SetActive(bool active) { testsupport::SetAccessibilityActive(active); }

  void SetUp() override {
    // As when an assistive technology is listening: Qt then sends its events, here to Record.
    QAccessible::installUpdateHandler(Record);
    SetActive(true);
    ASSERT_TRUE(QAccessible::isActive());
    Events().clear();
    bar = new TNewTrackBar(host.get());
    bar->SetParent(host.get());
    bar->SetBounds(10, 10, 50, 185);
    bar->SetRange(6);
    bar->SetPosition(3);
    QCoreApplication::processEvents();
    Events().clear();
  }
  void TearDown() override {
    host.reset();
    SetActive(false);
    QAccessible::installUpdateHandler(nullptr);
  }

  QAccessibleInterface* Slider() const { return QAccessible::queryAccessibleInterface(platform::QtWidget(*bar)); }
  QAccessibleValueInterface* Value() const { return Slider()->valueInterface(); }

  std::unique_ptr<TestHost> host = std::make_unique<TestHost>(300, 500);
  TNewTrackBar* bar = nullptr;
};

TEST_F(Accessibility, SliderReportsRoleNameOrientationAndRange) {
  QAccessibleInterface* iface = Slider();
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Slider);
  EXPECT_EQ(iface->text(QAccessible::Name), "Curseur");
  EXPECT_EQ(iface->object()->property("orientation").value<Qt::Orientation>(), Qt::Vertical);
  ASSERT_NE(Value(), nullptr);
  EXPECT_EQ(Value()->currentValue().toInt(), 3);
  EXPECT_EQ(Value()->minimumValue().toInt(), 0);
  EXPECT_EQ(Value()->maximumValue().toInt(), 6);
  EXPECT_EQ(iface->text(QAccessible::Value), "3");

  bar->SetOrientation(slider::trHorizontal);
  EXPECT_EQ(iface->object()->property("orientation").value<Qt::Orientation>(), Qt::Horizontal);
  bar->SetAccessibleName("Vitesse");
  EXPECT_EQ(iface->text(QAccessible::Name), "Vitesse");
}

TEST_F(Accessibility, RangeChangeRescalesTheReportedValue) {
  bar->SetRange(100);  // Position 3 of 6 becomes 50 of 100
  EXPECT_EQ(Value()->maximumValue().toInt(), 100);
  EXPECT_EQ(Value()->currentValue().toInt(), 50);
  EXPECT_EQ(ValueEvents(platform::QtWidget(*bar)), std::vector<int>{50});
}

TEST_F(Accessibility, WritingPositionReportsEachChangeOnce) {
  bar->SetPosition(5);
  bar->SetPosition(5);   // unchanged: no event
  bar->SetPosition(200); // capped at Range
  EXPECT_EQ(ValueEvents(platform::QtWidget(*bar)), (std::vector<int>{5, 6}));
  EXPECT_EQ(Value()->currentValue().toInt(), 6);
}

TEST_F(Accessibility, DraggingReportsTheValuesTheThumbPasses) {
  platform::QtWidget(*host)->repaint();  // lays the thumb out
  platform::TImage* thumb = bar->Thumb();
  const QPoint grip(thumb->Width() / 2, thumb->Height() / 2);
  testing_support::Press(*thumb, grip);
  // Far above the track: the largest value; then the same place again: no new event.
  testing_support::Move(*thumb, QPoint(grip.x(), -400));
  testing_support::Move(*thumb, QPoint(grip.x(), -400));
  const int top = bar->Position();
  // Far below: value 0.
  testing_support::Move(*thumb, QPoint(grip.x(), 400 - thumb->Top()));
  testing_support::Release(*thumb, QPoint(grip.x(), 400 - thumb->Top()));
  EXPECT_EQ(top, 6);
  EXPECT_EQ(ValueEvents(platform::QtWidget(*bar)), (std::vector<int>{6, 0}));
}

TEST_F(Accessibility, SliderTakesNoKeyboardAndItsThumbIsPartOfIt) {
  EXPECT_EQ(platform::QtWidget(*bar)->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(Slider()->state().focusable);
  EXPECT_EQ(Slider()->childCount(), 0);
  EXPECT_EQ(Slider()->child(0), nullptr);
}

// Setting the value acts as a drag of the thumb to it followed by a release, so the value
// stays where it was set unless the slider's handlers move it.
TEST_F(Accessibility, SettingTheValueDragsThereAndReleases) {
  testing_support::EventRecorder events(*bar);
  Value()->setCurrentValue(5);
  EXPECT_EQ(bar->Position(), 5);
  EXPECT_FALSE(bar->Dragging());
  Value()->setCurrentValue(99.0);  // past the end: the end
  Value()->setCurrentValue(std::numeric_limits<double>::quiet_NaN());  // no value: nothing moves
  Value()->setCurrentValue(-4);
  Value()->setCurrentValue(QString("not a number"));
  EXPECT_EQ(events.log, (std::vector<std::string>{"Down L", "Move 5", "Up L", "Down L", "Move 6", "Up L", "Down L",
                                                  "Move 0", "Up L"}));
  EXPECT_EQ(ValueEvents(platform::QtWidget(*bar)), (std::vector<int>{5, 6, 0}));
}

// A slider that springs back to a rest value (a jog): each value set is held, as a thumb
// held there, until the rest value is set, which is released.
TEST_F(Accessibility, ASliderWithARestHoldsEachValueSetUntilTheRestIsSet) {
  testing_support::EventRecorder events(*bar);
  bar->SetAccessibleRest(3);
  ASSERT_NE(Value(), nullptr);
  Value()->setCurrentValue(5);
  EXPECT_EQ(bar->Position(), 5);
  EXPECT_TRUE(bar->Dragging()) << "the value set is held";
  // The desktop's Increase: the value plus the step.
  Value()->setCurrentValue(Value()->currentValue().toDouble() + Value()->minimumStepSize().toDouble());
  EXPECT_EQ(Value()->currentValue().toInt(), 6);
  Value()->setCurrentValue(99.0);  // past the end: held at the end
  EXPECT_TRUE(bar->Dragging());
  Value()->setCurrentValue(3);
  EXPECT_FALSE(bar->Dragging());
  EXPECT_EQ(Value()->currentValue().toInt(), 3);
  EXPECT_EQ(events.log, (std::vector<std::string>{"Down L", "Move 5", "Move 6", "Move 6", "Move 3", "Up L"}));
  EXPECT_EQ(ValueEvents(platform::QtWidget(*bar)), (std::vector<int>{5, 6, 3}));
}

// An announcement is an object of the role notification that comes on show named by it; one
// made within the announcer's gap after another waits, a newer one replacing it, and one made
// at once drops what waits.
TEST_F(Accessibility, AnnouncementsComeOnShowAtTheAnnouncersPace) {
  using namespace std::chrono_literals;
  auto* announcer = new platform::TAnnouncer(host.get());
  announcer->SetParent(host.get());
  announcer->SetMinimumGap(200ms);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(platform::QtWidget(*announcer));
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Notification);
  EXPECT_FALSE(platform::QtWidget(*announcer)->isVisible()) << "on show before it has anything to say";
  auto shown = [&] {
    std::vector<QString> names;
    for (const Event& e : Events())
      if (e.type == QAccessible::ObjectShow && e.object == platform::QtWidget(*announcer)) names.push_back(e.value.toString());
    return names;
  };
  Events().clear();
  QElapsedTimer clock;
  clock.start();
  announcer->Announce("Image 2 sur 8");
  announcer->Announce("Image 3 sur 8");
  announcer->Announce("Image 4 sur 8");
  EXPECT_EQ(shown(), std::vector<QString>{"Image 2 sur 8"});
  EXPECT_EQ(announcer->Waiting(), "Image 4 sur 8");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown().size() == 2; }, 2000));
  EXPECT_GE(clock.elapsed(), 190);
  EXPECT_EQ(shown(), (std::vector<QString>{"Image 2 sur 8", "Image 4 sur 8"}));
  EXPECT_TRUE(platform::QtWidget(*announcer)->isVisible());

  announcer->Announce("Image 5 sur 8");
  announcer->AnnounceNow("Image 6 sur 8");
  // A fixed time, past the 200 ms gap: the dropped announcement must not come on show after it,
  // an absence that no event marks.
  QTest::qWait(300);
  EXPECT_EQ(shown(), (std::vector<QString>{"Image 2 sur 8", "Image 4 sur 8", "Image 6 sur 8"}));
  EXPECT_EQ(announcer->Said(), "Image 6 sur 8");
}

// With no assistive technology listening, an announcement only renames the announcer, which
// stays on show, and at once, since no listener's queue needs the gap; one that starts
// listening reads the last one said, and hears the next.
TEST_F(Accessibility, AnnouncementsMadeWhileNoOneListensLeaveTheLastOneToRead) {
  auto* announcer = new platform::TAnnouncer(host.get());
  announcer->SetParent(host.get());
  announcer->SetMinimumGap(std::chrono::minutes(1));
  announcer->Announce("Image 1 sur 8");
  SetActive(false);
  ASSERT_FALSE(QAccessible::isActive());
  int hidden = 0;
  struct HideCounter : QObject {
    int* count;
    explicit HideCounter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide) ++*count;
      return false;
    }
  } counter(&hidden);
  platform::QtWidget(*announcer)->installEventFilter(&counter);
  for (const char* text : {"Image 2 sur 8", "Image 3 sur 8", "Image 4 sur 8"}) {
    announcer->Announce(text);
    EXPECT_EQ(announcer->AccessibleName(), text);
    EXPECT_EQ(announcer->Said(), text);
    EXPECT_EQ(announcer->Waiting(), "");
    EXPECT_TRUE(platform::QtWidget(*announcer)->isVisible());
  }
  EXPECT_EQ(hidden, 0);
  platform::QtWidget(*announcer)->removeEventFilter(&counter);

  SetActive(true);
  ASSERT_TRUE(QAccessible::isActive());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(platform::QtWidget(*announcer))->text(QAccessible::Name),
            "Image 4 sur 8");
  EXPECT_EQ(platform::QtWidget(*announcer)->accessibleName(), "Image 4 sur 8") << "Qt's widget kept an old name";
  Events().clear();
  // Listened to, the announcer keeps its pace again.
  announcer->Announce("Image 5 sur 8");
  EXPECT_EQ(announcer->Waiting(), "Image 5 sur 8");
  announcer->AnnounceNow("Image 6 sur 8");
  std::vector<QString> shown;
  for (const Event& e : Events())
    if (e.type == QAccessible::ObjectShow && e.object == platform::QtWidget(*announcer)) shown.push_back(e.value.toString());
  EXPECT_EQ(shown, std::vector<QString>{"Image 6 sur 8"});
}

TEST_F(Accessibility, ASliderWhoseValueIsNotOfferedHasNoValueToSet) {
  bar->SetAccessibleValue(false);
  EXPECT_EQ(Slider()->valueInterface(), nullptr);
  EXPECT_EQ(Slider()->text(QAccessible::Value), "3");
  bar->SetAccessibleValueTo(5);
  EXPECT_EQ(bar->Position(), 3);
  bar->SetPosition(4);
  EXPECT_TRUE(ValueEvents(platform::QtWidget(*bar)).empty()) << "a value not offered is announced";
}

TEST_F(Accessibility, ControlNameAndDescriptionAreSettableAndAnnounced) {
  auto* view = new platform::TImage(host.get());
  view->SetParent(host.get());
  view->SetAccessibleName("Vue");
  Events().clear();
  view->SetAccessibleDescription("Image 3 sur 8");
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(platform::QtWidget(*view));
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->text(QAccessible::Name), "Vue");
  EXPECT_EQ(iface->text(QAccessible::Description), "Image 3 sur 8");
  EXPECT_EQ(iface->valueInterface(), nullptr);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].type, QAccessible::DescriptionChanged);
  EXPECT_EQ(Events()[0].object, platform::QtWidget(*view));
}

TEST_F(Accessibility, CloseButtonIsAPushButtonNamedFermerThatOnlyPresses) {
  auto* button = new platform::TBitBtn(host.get());
  button->SetParent(host.get());
  button->SetKind(platform::bkClose);
  int pressed = 0;
  button->OnClick = [&](platform::TObject*) { ++pressed; };
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(platform::QtWidget(*button));
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Button);
  EXPECT_EQ(iface->text(QAccessible::Name), "Fermer");
  ASSERT_NE(iface->actionInterface(), nullptr);
  EXPECT_EQ(iface->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  EXPECT_EQ(iface->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
            QStringList{"Alt+F"});
  iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(QTest::qWaitFor([&] { return pressed == 1; }, 2000));
  EXPECT_FALSE(platform::QtWidget(*host)->isVisible()) << "the close button's press closes its window";
}

// What each kind of control is, and which children an assistive technology sees.
TEST_F(Accessibility, ControlsHaveRolesAndOnlyShownObjectsAreChildren) {
  auto* label = new platform::TLabel(host.get());
  label->SetParent(host.get());
  label->SetCaption("&Vitesse && sens");
  auto* outline = new platform::TShape(host.get());
  outline->SetParent(host.get());
  auto* hidden = new platform::TImage(host.get());
  hidden->SetParent(host.get());
  hidden->SetVisible(false);
  auto* view = new platform::TImage(host.get());
  view->SetParent(host.get());
  view->SetAccessibleName("Vue");

  QAccessibleInterface* l = QAccessible::queryAccessibleInterface(platform::QtWidget(*label));
  EXPECT_EQ(l->role(), QAccessible::StaticText);
  EXPECT_EQ(l->text(QAccessible::Name), "Vitesse & sens");
  QAccessibleInterface* v = QAccessible::queryAccessibleInterface(platform::QtWidget(*view));
  EXPECT_EQ(v->role(), QAccessible::Graphic);
  EXPECT_EQ(v->text(QAccessible::Name), "Vue");

  QAccessibleInterface* h = QAccessible::queryAccessibleInterface(platform::QtWidget(*host));
  std::vector<QObject*> children;
  for (int i = 0; i < h->childCount(); ++i) children.push_back(h->child(i)->object());
  EXPECT_EQ(children, (std::vector<QObject*>{platform::QtWidget(*bar), platform::QtWidget(*label), platform::QtWidget(*view)}));
  EXPECT_EQ(h->indexOfChild(v), 2);
  EXPECT_EQ(h->indexOfChild(QAccessible::queryAccessibleInterface(platform::QtWidget(*hidden))), -1);
  EXPECT_EQ(h->indexOfChild(QAccessible::queryAccessibleInterface(platform::QtWidget(*outline))), -1);
  hidden->SetVisible(true);
  EXPECT_EQ(h->childCount(), 4);
}

TEST_F(Accessibility, AWindowIsAFrameNamedByItsCaption) {
  platform::TForm form(nullptr);
  form.SetCaption("Zooming");
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(platform::QtWidget(form));
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Window);
  EXPECT_EQ(iface->text(QAccessible::Name), "Zooming");
}

}  // namespace
