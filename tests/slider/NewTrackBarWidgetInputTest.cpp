// The slider's Qt face under the keyboard and the wheel: it takes the focus as QSlider does,
// the arrows move the thumb in their own direction, and keys and wheel notches act as drags
// of the thumb, so that a handler which springs the thumb back on release works unchanged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <string>
#include <vector>

#include "slider/NewTrackBarWidget.h"
#include "tests/support/WidgetFixture.h"

namespace {

using slider::NewTrackBarWidget;
using testing_support::Settle;
using testing_support::WidgetHost;
using Log = testing_support::SignalLog;

// The slider with every signal recorded in order, focused, at the viewer's size and range.
class Input : public testing::Test {
 protected:
  Input() {
    testing_support::LikeTheViewers(w);
    testing_support::RecordSignals(w, log, true);
    w.setFocus();
    Settle();
  }

  // sendEvent hands the event straight to the slider and returns once it is handled, whether or
  // not the slider has the focus. A key can therefore be delivered after the focus has moved on,
  // and the log can be read without a Settle.
  void Key(QEvent::Type type, int key, bool autoRepeat = false) {
    QKeyEvent e(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(&w, &e);
  }
  void Tap(int key) {
    Key(QEvent::KeyPress, key);
    Key(QEvent::KeyRelease, key);
  }
  // The delta goes into the vertical angle, where Qt counts 120 for one notch; the pixel delta
  // stays empty.
  void Roll(int delta) {
    const QPointF at(25, 76);
    QWheelEvent e(at, w.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(&w, &e);
  }
  // The thumb's widget: the one grandchild of the slider.
  QWidget* Thumb() {
    // findChildren also goes below the direct children, so the first one whose parent is not the
    // slider is the thumb.
    for (QWidget* c : w.findChildren<QWidget*>()) {
      if (c->parentWidget() != &w) return c;
    }
    return nullptr;
  }
  // Pointer events are sent to the window, not to the slider, so Qt itself decides which widget
  // gets them.
  QWindow* Window() { return qt.window.windowHandle(); }
  QPoint At(int x, int y) { return w.mapTo(&qt.window, QPoint(x, y)); }

  WidgetHost qt;
  // Refers into qt, which must be declared first because members are initialised in order of
  // declaration.
  NewTrackBarWidget& w = *qt.widget;
  Log log;
};

TEST_F(Input, TakesTheFocusByTabAndByClickAsQSliderDoes) {
  EXPECT_EQ(w.focusPolicy(), QSlider().focusPolicy());
  auto* button = new QPushButton("before", &qt.window);
  button->move(100, 10);
  button->show();
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Tab);
  EXPECT_TRUE(w.hasFocus());
  button->setFocus();
  QTest::mouseClick(Window(), Qt::LeftButton, {}, At(25, 76));  // on the thumb
  EXPECT_TRUE(w.hasFocus());
}

// One key tapped on a slider at the given value, and where the value and the thumb went.
struct KeyRow {
  const char* name;
  Qt::Orientation orientation;
  int range, start, key, expected;
  int thumbMoves;  // along the track: -1 towards its start (top, left), +1 towards its end, 0 not
};

class Keys : public Input, public testing::WithParamInterface<KeyRow> {};

// Raising the value moves the thumb towards the track's start in both orientations, so a
// horizontal slider has its high values on the left. Left and Right follow the thumb there: Right
// lowers 3 to 2. On a vertical slider Right raises the value.
TEST_P(Keys, KeyMovesTheThumbAsADragDoes) {
  const KeyRow& r = GetParam();
  if (r.orientation == Qt::Horizontal) {
    w.setOrientation(Qt::Horizontal);
    w.resize(151, 50);
  }
  w.setRange(r.range);
  w.setPosition(r.start);
  Settle();
  const QPoint before = Thumb()->pos();
  log.clear();
  Tap(r.key);
  Settle();
  EXPECT_EQ(w.position(), r.expected);
  const std::string moved = r.expected != r.start ? "position " + std::to_string(r.expected) : "";
  // A tap is a whole drag. The position entry is there only if the value changes, while the move
  // entry comes even when the thumb is already at its end.
  Log expected{"held", "down L"};
  if (!moved.empty()) expected.push_back(moved);
  expected.insert(expected.end(), {"move " + std::to_string(r.expected), "let go", "up L"});
  EXPECT_EQ(log, expected);
  const QPoint after = Thumb()->pos();
  const int along = r.orientation == Qt::Vertical ? after.y() - before.y() : after.x() - before.x();
  // Reduces the distance to its sign: −17 pixels gives 0 − 1 = −1, and no movement gives 0.
  EXPECT_EQ((along > 0) - (along < 0), r.thumbMoves);
  EXPECT_EQ(r.orientation == Qt::Vertical ? after.x() : after.y(), r.orientation == Qt::Vertical ? before.x() : before.y());
}

// For the page keys, a tenth of 100 is 10, so 50 goes to 60, 95 stops at 100 instead of 105, and 5
// stops at 0. A tenth of 6 is less than one, so the step is raised to 1.
INSTANTIATE_TEST_SUITE_P(
    NewTrackBarWidget, Keys,
    testing::Values(KeyRow{"up_raises_a_vertical_slider", Qt::Vertical, 6, 3, Qt::Key_Up, 4, -1},
                    KeyRow{"down_lowers_it", Qt::Vertical, 6, 3, Qt::Key_Down, 2, +1},
                    KeyRow{"right_raises_it_as_on_a_qslider", Qt::Vertical, 6, 3, Qt::Key_Right, 4, -1},
                    KeyRow{"left_lowers_it", Qt::Vertical, 6, 3, Qt::Key_Left, 2, +1},
                    KeyRow{"right_moves_a_horizontal_thumb_right", Qt::Horizontal, 6, 3, Qt::Key_Right, 2, +1},
                    KeyRow{"left_moves_it_left", Qt::Horizontal, 6, 3, Qt::Key_Left, 4, -1},
                    KeyRow{"up_raises_a_horizontal_slider", Qt::Horizontal, 6, 3, Qt::Key_Up, 4, -1},
                    KeyRow{"down_lowers_a_horizontal_slider", Qt::Horizontal, 6, 3, Qt::Key_Down, 2, +1},
                    KeyRow{"page_up_is_a_tenth_of_the_range", Qt::Vertical, 100, 50, Qt::Key_PageUp, 60, -1},
                    KeyRow{"page_down_is_a_tenth_of_the_range", Qt::Vertical, 100, 50, Qt::Key_PageDown, 40, +1},
                    KeyRow{"page_is_at_least_one", Qt::Vertical, 6, 3, Qt::Key_PageUp, 4, -1},
                    KeyRow{"page_stops_at_the_end", Qt::Vertical, 100, 95, Qt::Key_PageUp, 100, -1},
                    KeyRow{"page_stops_at_zero", Qt::Vertical, 100, 5, Qt::Key_PageDown, 0, +1},
                    KeyRow{"home_is_zero", Qt::Vertical, 6, 3, Qt::Key_Home, 0, +1},
                    KeyRow{"end_is_the_range", Qt::Vertical, 6, 3, Qt::Key_End, 6, -1},
                    KeyRow{"up_at_the_range_moves_nothing_but_is_a_drag", Qt::Vertical, 6, 6, Qt::Key_Up, 6, 0},
                    KeyRow{"down_at_zero_moves_nothing_but_is_a_drag", Qt::Vertical, 6, 0, Qt::Key_Down, 0, 0}),
    [](const testing::TestParamInfo<KeyRow>& info) { return info.param.name; });

// Three presses take 3 to 6, and only the release without the auto-repeat mark ends the drag. If
// marked releases counted, a handler that springs the thumb back would reset the value while the
// key is still held.
TEST_F(Input, HeldKeyRepeatsAndEndsTheDragOnlyWhenReallyReleased) {
  Key(QEvent::KeyPress, Qt::Key_Up);
  EXPECT_TRUE(w.isSliderDown());
  for (int i = 0; i < 2; ++i) {  // auto-repeat comes as a release and a press, both marked
    Key(QEvent::KeyRelease, Qt::Key_Up, true);
    Key(QEvent::KeyPress, Qt::Key_Up, true);
  }
  EXPECT_TRUE(w.isSliderDown());
  Key(QEvent::KeyRelease, Qt::Key_Up);
  EXPECT_FALSE(w.isSliderDown());
  EXPECT_EQ(log, (Log{"held", "down L", "position 4", "move 4", "position 5", "move 5", "position 6", "move 6",
                      "let go", "up L"}));
}

// The second press joins the running drag, so there is no second held entry. Letting go of Up
// leaves End down, and the slider stays held until that is released too.
TEST_F(Input, TwoKeysMakeOneDragThatEndsWithTheLastRelease) {
  Key(QEvent::KeyPress, Qt::Key_Up);
  Key(QEvent::KeyPress, Qt::Key_End);
  Key(QEvent::KeyRelease, Qt::Key_Up);
  EXPECT_TRUE(w.isSliderDown());
  Key(QEvent::KeyRelease, Qt::Key_End);
  EXPECT_EQ(log, (Log{"held", "down L", "position 4", "move 4", "position 6", "move 6", "let go", "up L"}));
}

// The press moves 3 to 2 and leaves it there; curseurUp comes only with the release, and the
// handler's own write then takes effect.
TEST_F(Input, ASpringBackHandlerWorksForKeysUnchanged) {
  QObject::connect(&w, &NewTrackBarWidget::curseurUp, &w, [this] { w.setPosition(3); });
  Key(QEvent::KeyPress, Qt::Key_Down);
  EXPECT_EQ(w.position(), 2);
  Key(QEvent::KeyRelease, Qt::Key_Down);
  EXPECT_EQ(w.position(), 3);
}

// Once the focus has moved, the key's release normally goes to another widget, so the slider has
// to end the drag itself. The late release must not add a second end.
TEST_F(Input, LosingTheFocusEndsTheDragOfAHeldKey) {
  Key(QEvent::KeyPress, Qt::Key_Up);
  auto* other = new QPushButton("other", &qt.window);
  other->show();
  other->setFocus();
  EXPECT_EQ(log, (Log{"held", "down L", "position 4", "move 4", "let go", "up L"}));
  Key(QEvent::KeyRelease, Qt::Key_Up);  // comes late, to the slider: ends nothing again
  EXPECT_EQ(log.size(), 6u);
}

// The pointer's drag owns the thumb, so neither tap moves it or adds an entry, and the release of
// a tapped key does not end the pointer's hold.
TEST_F(Input, KeysDoNothingWhileThePointerHoldsTheThumb) {
  QTest::mousePress(Window(), Qt::LeftButton, {}, At(25, 76));
  Tap(Qt::Key_Up);
  Tap(Qt::Key_Home);
  QTest::mouseRelease(Window(), Qt::LeftButton, {}, At(25, 76));
  EXPECT_EQ(log, (Log{"held", "down L", "click", "let go", "up L"}));
  EXPECT_EQ(w.position(), 3);
}

TEST_F(Input, OtherKeysAreLeftToTheParent) {
  QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(&w, &e);
  // Qt passes a key event on to the parent widget only while it is not accepted.
  EXPECT_FALSE(e.isAccepted());
  EXPECT_TRUE(log.empty());
}

struct WheelRow {
  const char* name;
  std::vector<int> deltas;
  Log expected;
};

class Wheel : public Input, public testing::WithParamInterface<WheelRow> {};

// Angles are summed until they reach 120: 60 + 30 + 30 makes one tap, and 240 makes two complete
// ones, so a handler that springs the thumb back runs between them. 100 followed by −100 never
// fills a notch.
TEST_P(Wheel, EachNotchIsATap) {
  for (int d : GetParam().deltas) Roll(d);
  EXPECT_EQ(log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    NewTrackBarWidget, Wheel,
    testing::Values(WheelRow{"notch_up_raises_one", {120}, {"held", "down L", "position 4", "move 4", "let go", "up L"}},
                    WheelRow{"notch_down_lowers_one", {-120}, {"held", "down L", "position 2", "move 2", "let go", "up L"}},
                    WheelRow{"two_notches_at_once_are_two_taps",
                             {240},
                             {"held", "down L", "position 4", "move 4", "let go", "up L", "held", "down L",
                              "position 5", "move 5", "let go", "up L"}},
                    WheelRow{"half_notches_add_up", {60, 30, 30}, {"held", "down L", "position 4", "move 4", "let go", "up L"}},
                    WheelRow{"less_than_a_notch_does_nothing", {100, -100}, {}}),
    [](const testing::TestParamInfo<WheelRow>& info) { return info.param.name; });

// A wheel event as a mouse or a touchpad sends it.
struct WheelTurn {
  const char* name;
  QPoint angle;
  bool inverted;
};

class WheelDirection : public Input, public testing::WithParamInterface<WheelTurn> {};

// Only the direction is taken from QSlider, whose step per notch may be larger; the size of the
// step is checked on its own.
TEST_P(WheelDirection, TurnsTheValueTheWayAQSliderTurns) {
  const WheelTurn& t = GetParam();
  QSlider reference(Qt::Vertical);
  reference.setRange(0, 6);
  reference.setValue(3);
  for (QWidget* target : {static_cast<QWidget*>(&reference), static_cast<QWidget*>(&w)}) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), t.angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  t.inverted);
    QApplication::sendEvent(target, &e);
  }
  // If the reference had not moved, the comparison below would prove nothing.
  ASSERT_NE(reference.value(), 3);
  EXPECT_EQ(w.position() > 3, reference.value() > 3);
  EXPECT_EQ(std::abs(w.position() - 3), 1);  // one value a notch
}

INSTANTIATE_TEST_SUITE_P(NewTrackBarWidget, WheelDirection,
                         testing::Values(WheelTurn{"away", QPoint(0, 120), false},
                                         WheelTurn{"towards", QPoint(0, -120), false},
                                         WheelTurn{"tilt_left", QPoint(120, 0), false},
                                         WheelTurn{"tilt_right", QPoint(-120, 0), false},
                                         WheelTurn{"natural_away", QPoint(0, 120), true}),
                         [](const testing::TestParamInfo<WheelTurn>& info) { return info.param.name; });

// The pointer events form a drag from the thumb upwards, which would raise the value on an enabled
// slider.
TEST_F(Input, DisabledTakesNoKeysWheelOrPointer) {
  w.setEnabled(false);
  Tap(Qt::Key_Up);
  Roll(120);
  QTest::mousePress(Window(), Qt::LeftButton, {}, At(25, 76));
  QTest::mouseMove(Window(), At(25, 30));
  QTest::mouseRelease(Window(), Qt::LeftButton, {}, At(25, 30));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(w.position(), 3);
}

// Checked without a Settle: the drag has to end inside setEnabled, since a disabled widget takes
// no key release that could end it later.
TEST_F(Input, DisablingEndsTheDragOfAHeldKey) {
  Key(QEvent::KeyPress, Qt::Key_Up);
  w.setEnabled(false);
  EXPECT_FALSE(w.isSliderDown());
  EXPECT_EQ(log, (Log{"held", "down L", "position 4", "move 4", "let go", "up L"}));
}

TEST_F(Input, PointerDragHoldsTheSliderDown) {
  QTest::mousePress(Window(), Qt::LeftButton, {}, At(25, 76));
  EXPECT_TRUE(w.isSliderDown());
  EXPECT_TRUE(w.property("sliderDown").toBool());
  QTest::mouseMove(Window(), At(25, 51));
  QTest::mouseRelease(Window(), Qt::LeftButton, {}, At(25, 51));
  EXPECT_FALSE(w.isSliderDown());
  // The click is reported even though the thumb was moved, after the last move and before the drag
  // ends.
  EXPECT_EQ(log, (Log{"held", "down L", "position 4", "move 4", "click", "let go", "up L"}));
}

// The right button reports its press and release, but starts no drag and gives no click.
TEST_F(Input, RightButtonDoesNotHoldTheSliderDown) {
  QTest::mousePress(Window(), Qt::RightButton, {}, At(25, 76));
  EXPECT_FALSE(w.isSliderDown());
  QTest::mouseRelease(Window(), Qt::RightButton, {}, At(25, 76));
  EXPECT_EQ(log, (Log{"down R", "up R"}));
}

// The handler destroys the slider in the middle of its own event handling, so the code that
// emitted the signal must not touch the object after it returns.
TEST_F(Input, AHandlerMayDeleteTheSliderDuringAKeyOrWheelDrag) {
  for (auto signal : {&NewTrackBarWidget::curseurDown, &NewTrackBarWidget::curseurUp}) {
    auto* doomed = new NewTrackBarWidget(&qt.window);
    doomed->show();
    doomed->setFocus();
    QObject::connect(doomed, signal, doomed, [doomed] { delete doomed; });
    QPointer<NewTrackBarWidget> alive(doomed);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(doomed, &press);
    // With curseurDown the press has already destroyed the slider, so the release may be sent only
    // while the QPointer still holds it. With curseurUp it is the release that destroys it.
    if (alive) {
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
      QApplication::sendEvent(doomed, &release);
    }
    EXPECT_TRUE(alive.isNull());
  }
  auto* doomed = new NewTrackBarWidget(&qt.window);
  QObject::connect(doomed, &NewTrackBarWidget::curseurMove, doomed, [doomed] { delete doomed; });
  QPointer<NewTrackBarWidget> alive(doomed);
  // 360 is three notches. The slider is deleted during the first one's move, so the other two must
  // not be carried out.
  QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 360), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(doomed, &e);
  EXPECT_TRUE(alive.isNull());
}

}  // namespace
