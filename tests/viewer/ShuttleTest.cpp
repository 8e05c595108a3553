// The shuttle (J, K, L) and the frame keys (Left, Right, Home, End) in the viewer's window with
// real key events, where the shuttle latches the jog with no key held, ends at the end of the
// sequence, gives way to the pointer and the held jog keys, and outlives the window's loss of
// the keyboard. ShuttleRulesTest has the shuttle's rules on their own.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <ostream>
#include <string>
#include <vector>

#include "platform/qt/QtWidget.h"
#include "tests/support/Grab.h"
#include "tests/support/Listening.h"
#include "tests/support/Toolkit.h"
#include "tests/viewer/ViewerFixture.h"
#include "viewer/Shuttle.h"

namespace {

using namespace platform;
using viewer::Form1;
using viewer::FrameIndex;
using viewer::FrameStep;

constexpr int kCentreTop = 56;
constexpr int kThumbTop[7] = {106, 89, 73, 56, 39, 23, 6};

class ShuttleInWindow : public viewertest::ShownSliderTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShownSliderTest::SetUp());
    window = platform::QtWidget(*Form1)->windowHandle();
    Tick();  // frame 1 on show
  }
  void TearDown() override {
    platform::QtWidget(*Form1)->hide();
    ShownSliderTest::TearDown();
  }

  void Key(bool press, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::simulateEvent(window, press, key, mods, QString(), false);
  }
  void Tap(Qt::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      Key(true, key);
      Key(false, key);
    }
  }
  // Shows frame at once, as a step would have.
  void StandAt(int frame) {
    FrameIndex = frame;
    Tick();
    ASSERT_TRUE(ShowsFrame(frame));
  }
  int AccessibleValue() const {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(platform::QtWidget(*slider));
    return iface != nullptr && iface->valueInterface() != nullptr ? iface->valueInterface()->currentValue().toInt()
                                                                   : -1;
  }
  bool ThumbBackAtTheCentre() {
    slider->Invalidate();
    return QTest::qWaitFor(
        [&] {
          (void)testing_support::Render(*slider);
          return slider->Thumb()->Top() == kCentreTop;
        },
        1000);
  }
  void ExpectAtRest() {
    EXPECT_EQ(slider->Position(), 3);
    EXPECT_EQ(FrameStep, 0);
    EXPECT_FALSE(slider->Dragging());
    EXPECT_FALSE(Form1->Shuttle().Running());
  }

  QWindow* window = nullptr;
};

struct LatchRow {
  const char* Name;
  int StartFrame;
  std::vector<Qt::Key> Taps;
  int Position;
  int Step;
  unsigned Interval;
};

void PrintTo(const LatchRow& r, std::ostream* out) { *out << r.Name; }

class Latch : public ShuttleInWindow, public testing::WithParamInterface<LatchRow> {};

// With every key up, the jog stays at the notch, the thumb stands there and the slider's value
// reads it; the frames step at the notch's pace and the focus stays on the close button.
TEST_P(Latch, TheJogStaysAtTheNotchWithNoKeyHeld) {
  const LatchRow& r = GetParam();
  ASSERT_NO_FATAL_FAILURE(StandAt(r.StartFrame));
  for (Qt::Key k : r.Taps) Tap(k);
  EXPECT_EQ(slider->Position(), r.Position);
  EXPECT_EQ(slider->Thumb()->Top(), kThumbTop[r.Position]);
  EXPECT_EQ(AccessibleValue(), r.Position);
  EXPECT_EQ(FrameStep, r.Step);
  EXPECT_EQ(Form1->Timer1->Interval(), r.Interval);
  EXPECT_TRUE(slider->Dragging());
  EXPECT_EQ(QApplication::focusWidget(), platform::QtWidget(*Form1->BitBtn1)) << "the shuttle's keys moved the focus";
  Tick();
  EXPECT_EQ(FrameIndex, r.StartFrame + r.Step);
  EXPECT_EQ(slider->Position(), r.Position) << "a step does not end the shuttle";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Latch,
    testing::Values(LatchRow{"L", 1, {Qt::Key_L}, 4, +1, 700},
                    LatchRow{"LL", 1, {Qt::Key_L, Qt::Key_L}, 5, +1, 500},
                    LatchRow{"LLL", 1, {Qt::Key_L, Qt::Key_L, Qt::Key_L}, 6, +1, 300},
                    LatchRow{"J", 6, {Qt::Key_J}, 2, -1, 700},
                    LatchRow{"JJJ", 6, {Qt::Key_J, Qt::Key_J, Qt::Key_J}, 0, -1, 300},
                    LatchRow{"LLThenJ", 4, {Qt::Key_L, Qt::Key_L, Qt::Key_J}, 2, -1, 700}),
    [](const testing::TestParamInfo<LatchRow>& info) { return std::string(info.param.Name); });

TEST_F(ShuttleInWindow, KStopsAndTheThumbSpringsBack) {
  const testsupport::Listening reader;
  Tap(Qt::Key_L, 2);
  Tick(2);
  Tap(Qt::Key_K);
  ExpectAtRest();
  EXPECT_TRUE(ThumbBackAtTheCentre()) << "the thumb stands at " << slider->Thumb()->Top();
  EXPECT_EQ(Form1->Announcer()->Said(), "Image 3 sur 8") << "the frame the shuttle stopped on is said";
  Tick();
  EXPECT_EQ(FrameIndex, 3);
}

struct EndRow {
  const char* Name;
  int StartFrame;
  Qt::Key Key;
  int Taps;
  int EndFrame;
  const char* Said;
};

void PrintTo(const EndRow& r, std::ostream* out) { *out << r.Name; }

class ShuttleEnd : public ShuttleInWindow, public testing::WithParamInterface<EndRow> {};

// Arriving at the end it runs to, the shuttle ends by itself, and the end is said once: the
// step onto it is the announcement, at once even when a faster notch left it waiting.
TEST_P(ShuttleEnd, EndsAtTheEndOfTheSequenceAndSaysItOnce) {
  const EndRow& r = GetParam();
  const testsupport::Listening reader;
  ASSERT_NO_FATAL_FAILURE(StandAt(r.StartFrame));
  std::vector<std::string> said;
  Tap(r.Key, r.Taps);
  int ticks = 0;
  while (Form1->Shuttle().Running() && ticks++ < 10) {
    Tick();
    if (said.empty() || said.back() != Form1->Announcer()->Said()) said.push_back(Form1->Announcer()->Said());
  }
  ExpectAtRest();
  EXPECT_EQ(FrameIndex, r.EndFrame);
  EXPECT_EQ(ticks, std::abs(r.EndFrame - r.StartFrame)) << "the shuttle did not end on arriving";
  EXPECT_TRUE(ThumbBackAtTheCentre()) << "the thumb stands at " << slider->Thumb()->Top();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), r.Said);
  EXPECT_EQ(Form1->Announcer()->Waiting(), "");
  Tick();
  EXPECT_EQ(Form1->Announcer()->Said(), r.Said);
  EXPECT_EQ(FrameIndex, r.EndFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ShuttleEnd,
    testing::Values(EndRow{"ForwardToTheLast", 6, Qt::Key_L, 1, 8, "Image 8 sur 8, dernière image"},
                    EndRow{"FastestForwardToTheLast", 5, Qt::Key_L, 3, 8, "Image 8 sur 8, dernière image"},
                    EndRow{"BackToTheFirst", 3, Qt::Key_J, 2, 1, "Image 1 sur 8, première image"}),
    [](const testing::TestParamInfo<EndRow>& info) { return std::string(info.param.Name); });

// At the end it would run to, the shuttle does not start: the thumb stays at the centre and
// the end is said at once.
TEST_F(ShuttleInWindow, AtTheEndItWouldRunToItSaysTheEndAndRests) {
  const testsupport::Listening reader;
  Tap(Qt::Key_J);
  ExpectAtRest();
  EXPECT_EQ(Form1->Announcer()->Said(), "Image 1 sur 8, première image");
  ASSERT_NO_FATAL_FAILURE(StandAt(8));
  Tap(Qt::Key_L);
  ExpectAtRest();
  EXPECT_EQ(Form1->Announcer()->Said(), "Image 8 sur 8, dernière image");
}

TEST_F(ShuttleInWindow, APressOnTheThumbEndsItAndTheMouseJogs) {
  Tap(Qt::Key_L, 3);
  ASSERT_EQ(slider->Position(), 6);
  testing_support::ui::Press(*slider->Thumb(), ThumbCentre());
  EXPECT_FALSE(Form1->Shuttle().Running());
  EXPECT_EQ(FrameStep, 0) << "the shuttle did not end at the press";
  testing_support::ui::Move(*slider, {25, 101});  // Position 2
  EXPECT_EQ(FrameStep, -1);
  // The shuttle's keys wait while the mouse has the thumb.
  Tap(Qt::Key_L);
  EXPECT_EQ(slider->Position(), 2);
  EXPECT_FALSE(Form1->Shuttle().Running());
  testing_support::ui::Release(*slider, {25, 101});
  ExpectAtRest();
}

TEST_F(ShuttleInWindow, AHeldJogKeyEndsItAndJogsUntilLetGo) {
  Tap(Qt::Key_L, 3);
  ASSERT_EQ(slider->Position(), 6);
  Key(true, Qt::Key_Down);
  EXPECT_FALSE(Form1->Shuttle().Running());
  EXPECT_EQ(slider->Position(), 2);
  EXPECT_EQ(FrameStep, -1);
  EXPECT_EQ(Form1->Timer1->Interval(), 700u);
  // While the key is held, the shuttle and the frame keys wait.
  Tap(Qt::Key_L);
  Tap(Qt::Key_End);
  EXPECT_EQ(slider->Position(), 2);
  EXPECT_EQ(FrameIndex, 1);
  Key(false, Qt::Key_Down);
  ExpectAtRest();
}

// As a player does, the shuttle goes on when another window takes the keyboard.
TEST_F(ShuttleInWindow, GoesOnWhenTheWindowLosesTheKeyboard) {
  Key(true, Qt::Key_L);  // its release goes to the other window
  QWidget other;
  other.setGeometry(700, 100, 100, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(slider->Position(), 4);
  EXPECT_EQ(FrameStep, +1);
  Tick();
  EXPECT_EQ(FrameIndex, 2);
  other.hide();
  platform::QtWidget(*Form1)->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(platform::QtWidget(*Form1)));
  // The L held when the keyboard went is up by now: a new tap is a new tap.
  Tap(Qt::Key_L);
  EXPECT_EQ(slider->Position(), 5);
  Tap(Qt::Key_K);
  ExpectAtRest();
}

struct FrameKeyRow {
  const char* Name;
  int StartFrame;
  Qt::Key Key;
  int Frame;
};

void PrintTo(const FrameKeyRow& r, std::ostream* out) { *out << r.Name; }

class FrameKey : public ShuttleInWindow, public testing::WithParamInterface<FrameKeyRow> {};

// A frame key shows its frame at once, at rest or stopping a shuttle, and the jog stays at rest.
TEST_P(FrameKey, ShowsItsFrameAtOnceAndStopsAnyShuttle) {
  const FrameKeyRow& r = GetParam();
  for (const bool shuttling : {false, true}) {
    SCOPED_TRACE(shuttling ? "during a shuttle" : "at rest");
    ASSERT_NO_FATAL_FAILURE(StandAt(r.StartFrame));
    if (shuttling) Tap(r.StartFrame < 8 ? Qt::Key_L : Qt::Key_J);
    ASSERT_EQ(Form1->Shuttle().Running(), shuttling);
    Tap(r.Key);
    ASSERT_TRUE(CatchUp());
    EXPECT_TRUE(ShowsFrame(r.Frame)) << "the view shows frame " << FrameIndex;
    EXPECT_EQ(FrameIndex, r.Frame);
    ExpectAtRest();
    EXPECT_EQ(QApplication::focusWidget(), platform::QtWidget(*Form1->BitBtn1));
    Tick();
    EXPECT_EQ(FrameIndex, r.Frame) << "the view stepped on";
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, FrameKey,
                         testing::Values(FrameKeyRow{"RightOneForward", 4, Qt::Key_Right, 5},
                                         FrameKeyRow{"LeftOneBack", 4, Qt::Key_Left, 3},
                                         FrameKeyRow{"RightAtTheLastStays", 8, Qt::Key_Right, 8},
                                         FrameKeyRow{"LeftAtTheFirstStays", 1, Qt::Key_Left, 1},
                                         FrameKeyRow{"HomeToTheFirst", 6, Qt::Key_Home, 1},
                                         FrameKeyRow{"EndToTheLast", 2, Qt::Key_End, 8}),
                         [](const testing::TestParamInfo<FrameKeyRow>& info) { return std::string(info.param.Name); });

}  // namespace
