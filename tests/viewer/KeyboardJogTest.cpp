// The keyboard jog in the viewer's window, with real key events through the window: the jog
// keys deflect the slider as a drag does and letting go springs it back, an auto-repeat is no
// release, a lost keyboard springs it back, and the mouse and the keys do not fight.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>

#include <ostream>
#include <string>

#include "tests/support/Grab.h"
#include "tests/support/Toolkit.h"
#include "tests/support/Listening.h"
#include "tests/viewer/ViewerFixture.h"
#include "platform/qt/QtWidget.h"

namespace {

using viewer::Form1;
using viewer::FrameStep;

class KeyJog : public viewertest::ShownSliderTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShownSliderTest::SetUp());
    window = platform::QtWidget(*Form1)->windowHandle();
  }
  void TearDown() override {
    platform::QtWidget(*Form1)->hide();
    ShownSliderTest::TearDown();
  }

  void Key(bool press, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false) {
    QTest::simulateEvent(window, press, key, mods, QString(), autoRepeat);
  }
  void ExpectAtRest() {
    EXPECT_EQ(slider->Position(), 3);
    EXPECT_EQ(FrameStep, 0);
    EXPECT_FALSE(slider->Dragging());
  }

  QWindow* window = nullptr;
};

struct KeyRow {
  const char* Name;
  Qt::Key Key;
  Qt::KeyboardModifiers Mods;
  int Position;
  int ThumbTop;
  int Step;
  unsigned Interval;
};

void PrintTo(const KeyRow& r, std::ostream* out) { *out << r.Name; }

class JogKey : public KeyJog, public testing::WithParamInterface<KeyRow> {};

TEST_P(JogKey, HoldingDeflectsTheJogAndLettingGoSpringsItBack) {
  const KeyRow& r = GetParam();
  Key(true, r.Key, r.Mods);
  EXPECT_EQ(slider->Position(), r.Position);
  EXPECT_EQ(slider->Thumb()->Top(), r.ThumbTop);
  EXPECT_EQ(FrameStep, r.Step);
  EXPECT_EQ(Form1->Timer1->Interval(), r.Interval);
  EXPECT_TRUE(slider->Dragging());
  EXPECT_EQ(QApplication::focusWidget(), platform::QtWidget(*Form1->BitBtn1)) << "the jog keys moved the focus";

  Key(false, r.Key, r.Mods);
  ExpectAtRest();
  EXPECT_EQ(Form1->Timer1->Interval(), r.Interval) << "the timer keeps its last interval";
  Settle();
  EXPECT_EQ(slider->Thumb()->Top(), 56) << "the thumb is back at the centre";
  EXPECT_EQ(QApplication::focusWidget(), platform::QtWidget(*Form1->BitBtn1));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, JogKey,
    testing::Values(KeyRow{"Up", Qt::Key_Up, Qt::NoModifier, 4, 39, +1, 700},
                    KeyRow{"ShiftUp", Qt::Key_Up, Qt::ShiftModifier, 5, 23, +1, 500},
                    KeyRow{"PageUp", Qt::Key_PageUp, Qt::NoModifier, 6, 6, +1, 300},
                    KeyRow{"Down", Qt::Key_Down, Qt::NoModifier, 2, 73, -1, 700},
                    KeyRow{"ShiftDown", Qt::Key_Down, Qt::ShiftModifier, 1, 89, -1, 500},
                    KeyRow{"PageDown", Qt::Key_PageDown, Qt::NoModifier, 0, 106, -1, 300},
                    KeyRow{"KeypadUp", Qt::Key_Up, Qt::KeypadModifier, 4, 39, +1, 700}),
    [](const testing::TestParamInfo<KeyRow>& info) { return std::string(info.param.Name); });

TEST_F(KeyJog, AnAutoRepeatIsNoRelease) {
  Key(true, Qt::Key_Up);
  // An auto-repeat comes as a release and a press, both flagged, or as a press alone.
  Key(false, Qt::Key_Up, Qt::NoModifier, true);
  Key(true, Qt::Key_Up, Qt::NoModifier, true);
  Key(true, Qt::Key_Up);
  EXPECT_EQ(slider->Position(), 4);
  EXPECT_EQ(FrameStep, +1);
  Key(false, Qt::Key_Up);
  ExpectAtRest();
}

// With a screen reader the keys reach the window through the accessibility bus, which loses
// the repeat flags: a release followed by a press of the same key is a repeat, flagged or
// not, and a release that no press follows is a release, flagged or not.
TEST_F(KeyJog, WithAScreenReaderAReleaseThatAPressFollowsIsARepeat) {
  ASSERT_NE(QGuiApplicationPrivate::platformIntegration()->accessibility(), nullptr);
  const testsupport::Listening reader;
  ASSERT_TRUE(QAccessible::isActive());
  Key(true, Qt::Key_Up);
  Key(false, Qt::Key_Up);  // a repeat, unflagged
  Key(true, Qt::Key_Up);
  EXPECT_EQ(slider->Position(), 4);
  EXPECT_TRUE(slider->Dragging());
  Key(false, Qt::Key_Up, Qt::NoModifier, true);  // the last release, flagged as a repeat
  EXPECT_TRUE(QTest::qWaitFor([&] { return !slider->Dragging(); }, 1000)) << "the jog never sprang back";
  ExpectAtRest();
}

TEST_F(KeyJog, LosingTheKeyboardSpringsTheJogBack) {
  Key(true, Qt::Key_PageDown);
  ASSERT_EQ(FrameStep, -1);
  QWidget other;
  other.setGeometry(700, 100, 100, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ExpectAtRest();
  other.hide();
  // Back in the window, a jog key works again.
  platform::QtWidget(*Form1)->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(platform::QtWidget(*Form1)));
  Key(true, Qt::Key_PageDown);
  EXPECT_EQ(slider->Position(), 0);
  Key(false, Qt::Key_PageDown);
  ExpectAtRest();
}

TEST_F(KeyJog, AKeyDuringAMouseDragIsIgnored) {
  testing_support::ui::Press(*slider->Thumb(), ThumbCentre());
  testing_support::ui::Move(*slider, {25, 43});  // Position 5
  ASSERT_EQ(slider->Position(), 5);
  Key(true, Qt::Key_PageDown);
  Key(true, Qt::Key_PageDown);  // it repeats
  EXPECT_EQ(slider->Position(), 5);
  EXPECT_EQ(FrameStep, +1);
  EXPECT_EQ(Form1->Timer1->Interval(), 500u);
  testing_support::ui::Release(*slider, {25, 43});
  ExpectAtRest();
  // Still held after the mouse let go, its repeats and its release change nothing.
  Key(true, Qt::Key_PageDown);
  Key(false, Qt::Key_PageDown);
  ExpectAtRest();
  EXPECT_EQ(Form1->Timer1->Interval(), 500u);
}

TEST_F(KeyJog, AMousePressOnTheThumbEndsTheKeyJogFirst) {
  Key(true, Qt::Key_PageUp);
  ASSERT_EQ(slider->Thumb()->Top(), 6);
  int ups = 0;
  auto up = slider->OnCurseurUp();
  slider->SetOnCurseurUp([&ups, up](platform::TObject* s, platform::TMouseButton b) {
    ++ups;
    up(s, b);
  });
  testing_support::ui::Press(*slider->Thumb(), ThumbCentre());
  EXPECT_EQ(ups, 1) << "the key jog did not end at the press";
  EXPECT_EQ(FrameStep, 0);
  EXPECT_TRUE(slider->Dragging());
  testing_support::ui::Move(*slider, {25, 101});  // Position 2
  EXPECT_EQ(FrameStep, -1);
  // The key's own release and Shift no longer move the jog: the mouse has it.
  Key(true, Qt::Key_Shift, Qt::ShiftModifier);
  Key(false, Qt::Key_PageUp, Qt::ShiftModifier);
  EXPECT_EQ(slider->Position(), 2);
  EXPECT_EQ(ups, 1);
  testing_support::ui::Release(*slider, {25, 101});
  EXPECT_EQ(ups, 2);
  ExpectAtRest();
}

}  // namespace
