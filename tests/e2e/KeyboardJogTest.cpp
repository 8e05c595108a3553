// The keyboard jog on the real program: jog keys held down with xdotool step through the
// frames at the pace of their notch, as holding the thumb does, and letting go springs the
// jog back; judged only by what the screen shows.
#include <QKeyEvent>
#include <QWindow>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop/KeyRepeat.h"
#include "tests/e2e/ViewerOnScreen.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class KeyboardJog : public ViewerOnScreen {
 protected:
  void KeyDown(const QString& keys) {
    Xdo({"keydown", keys});
    FKeysHeld.push_back(keys);
  }
  void KeyUp(const QString& keys) {
    Xdo({"keyup", keys});
    FKeysHeld.removeAll(keys);
  }

  // Holds Page Up until the view shows frame 6 or later, and lets go.
  void GoNearTheEnd() {
    KeyDown("Prior");
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame() >= 6; }, 4s)) << "Page Up did not step forward";
    KeyUp("Prior");
    ASSERT_TRUE(ThumbReaches(kCentreTop));
  }
};

struct KeyCase {
  const char* Name;
  const char* Keys;  // as xdotool names them
  int Position;
  int Step;
  int IntervalMs;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.Name; }

class HeldKey : public KeyboardJog, public testing::WithParamInterface<KeyCase> {};

// Three steps are seen at the key's pace, so the key is held past the keyboard's auto-repeat
// delay: auto-repeat does not end the jog.
TEST_P(HeldKey, StepsAtItsNotchsPaceUntilReleased) {
  const KeyCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  unsigned intervalBefore = 500;  // the timer's interval at start
  if (c.Step < 0) {
    ASSERT_NO_FATAL_FAILURE(GoNearTheEnd());
    intervalBefore = 300;
  }

  const auto pressed = Clock::now();
  ASSERT_NO_FATAL_FAILURE(KeyDown(c.Keys));
  int last = 0;
  const std::vector<long> at = Steps(pressed, c.Step, 3, milliseconds(3 * c.IntervalMs + 1000), last);
  // Looked at once the steps are seen, so that the look cannot hide the first of them.
  EXPECT_TRUE(ThumbReaches(kThumbTop[c.Position])) << "the thumb stands at " << ThumbTop();
  ASSERT_EQ(at.size(), 3u) << "the view did not step three times";
  RecordProperty("steps_ms", std::to_string(at[0]) + " " + std::to_string(at[1]) + " " + std::to_string(at[2]));
  // A new interval restarts the countdown when the key goes down; the same one keeps it.
  EXPECT_LE(at[0], c.IntervalMs + kTolerance.count());
  if (static_cast<unsigned>(c.IntervalMs) != intervalBefore) {
    EXPECT_GE(at[0], c.IntervalMs - kTolerance.count());
  }
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], c.IntervalMs, kTolerance.count());

  ASSERT_NO_FATAL_FAILURE(KeyUp(c.Keys));
  ExpectSpringsBackAndStops();
  EXPECT_EQ(ShownFrame(), last);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HeldKey,
    testing::Values(KeyCase{"UpForwardEvery700ms", "Up", 4, +1, 700},
                    KeyCase{"ShiftUpForwardEvery500ms", "shift+Up", 5, +1, 500},
                    KeyCase{"PageUpForwardEvery300ms", "Prior", 6, +1, 300},
                    KeyCase{"DownBackEvery700ms", "Down", 2, -1, 700},
                    KeyCase{"ShiftDownBackEvery500ms", "shift+Down", 1, -1, 500},
                    KeyCase{"PageDownBackEvery300ms", "Next", 0, -1, 300}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.Name); });

// The held-key cases above rely on this: the X server repeats a key held down, so a key held
// for a few steps reaches the program as many presses. Asked, as the viewer asks, the server
// sends them as presses alone; else each repeat comes as a release too, which Qt tells from the
// key coming up only if the press after it already waits in its queue, and a busy machine can
// hand it the release first. Either way, letting go is one release.
struct RepeatCase {
  const char* Name;
  bool AsPresses;
};

void PrintTo(const RepeatCase& c, std::ostream* out) { *out << c.Name; }

class HeldKeyRepeats : public KeyboardJog, public testing::WithParamInterface<RepeatCase> {
 protected:
  void TearDown() override {
    platform::SetKeyRepeatsAsPresses(false);
    KeyboardJog::TearDown();
  }
};

TEST_P(HeldKeyRepeats, ReachAWindowAsAsked) {
  const RepeatCase& c = GetParam();
  ASSERT_TRUE(platform::SetKeyRepeatsAsPresses(c.AsPresses));
  class Counter : public QWindow {
   public:
    int Presses = 0;
    int Releases = 0;           // releases of every kind
    int RepeatReleases = 0;     // those Qt flags as a repeat's
    bool LastReleaseWasRepeat = false;

   protected:
    void keyPressEvent(QKeyEvent*) override { ++Presses; }
    void keyReleaseEvent(QKeyEvent* e) override {
      ++Releases;
      LastReleaseWasRepeat = e->isAutoRepeat();
      if (LastReleaseWasRepeat) ++RepeatReleases;
    }
  } probe;
  probe.setGeometry(20, 600, 160, 100);
  probe.show();
  ASSERT_TRUE(WaitUntil([&] { return probe.isExposed(); }, 3s));
  ASSERT_NO_FATAL_FAILURE(Xdo({"windowfocus", "--sync", QString::number(probe.winId())}));
  ASSERT_NO_FATAL_FAILURE(KeyDown("Up"));
  Pause(1500ms);
  ASSERT_NO_FATAL_FAILURE(KeyUp("Up"));
  // Counted once the key is up: a count read while it is held may fall between a repeat's
  // release and its press, and repeats go on until the server has the key's release.
  EXPECT_TRUE(WaitUntil([&] { return !probe.LastReleaseWasRepeat && probe.Releases > probe.RepeatReleases; }, 1s))
      << "letting go sent no release";
  Pause(100ms);
  EXPECT_GT(probe.Presses, 5) << "the server did not repeat the held key";
  if (c.AsPresses) {
    EXPECT_EQ(probe.Releases, 1) << "a held key's repeats came with releases";
  } else {
    EXPECT_EQ(probe.Releases, probe.Presses) << "each repeat should come as a release and a press";
    EXPECT_EQ(probe.RepeatReleases, probe.Releases - 1) << "on an idle machine Qt flags every repeat's release";
  }
  EXPECT_FALSE(probe.LastReleaseWasRepeat) << "letting go read as a repeat";
}

INSTANTIATE_TEST_SUITE_P(Server, HeldKeyRepeats,
                         testing::Values(RepeatCase{"AsPressesAlone", true},
                                         RepeatCase{"AsReleasesAndPresses", false}),
                         [](const testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.Name); });

// Repeated key-downs of a key already down, as a keyboard repeats it, neither stop the jog nor
// restart its countdown.
TEST_F(KeyboardJog, RepeatedKeyDownsKeepTheBeat) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  const auto pressed = Clock::now();
  ASSERT_NO_FATAL_FAILURE(KeyDown("Up"));
  std::vector<long> at;
  int current = ShownFrame();
  auto nextRepeat = pressed + 100ms;
  while (at.size() < 3 && Clock::now() < pressed + 4s) {
    if (Clock::now() >= nextRepeat) {
      ASSERT_NO_FATAL_FAILURE(Xdo({"keydown", "Up"}));
      nextRepeat += 100ms;
    }
    const int frame = ShownFrame();
    if (frame == 0 || frame == current) continue;
    EXPECT_EQ(frame, current + 1);
    at.push_back(Ms(Clock::now() - pressed));
    current = frame;
  }
  ASSERT_EQ(at.size(), 3u) << "the view did not step three times";
  for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 700 * static_cast<long>(i + 1), kTolerance.count());
  ASSERT_NO_FATAL_FAILURE(KeyUp("Up"));
  ExpectSpringsBackAndStops();
}

// Pressing another jog key, or Shift, while holding one moves the jog to the new notch;
// letting go of the later keys goes back to the notch of those still held.
TEST_F(KeyboardJog, SwitchingKeysMovesToTheNewNotch) {
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  struct Stage {
    const char* Action;
    const char* Key;
    int Position;
  };
  const Stage stages[] = {{"keydown", "Up", 4},         {"keydown", "shift", 5}, {"keydown", "Prior", 6},
                          {"keyup", "Prior", 5},        {"keyup", "shift", 4},   {"keydown", "Next", 0},
                          {"keyup", "Next", 4},         {"keyup", "Up", 3}};
  for (const Stage& s : stages) {
    if (std::string(s.Action) == "keydown") {
      ASSERT_NO_FATAL_FAILURE(KeyDown(s.Key));
    } else {
      ASSERT_NO_FATAL_FAILURE(KeyUp(s.Key));
    }
    EXPECT_TRUE(ThumbReaches(kThumbTop[s.Position]))
        << "after " << s.Action << " " << s.Key << " the thumb stands at " << ThumbTop();
  }
}

// When another window takes the keyboard while a jog key is held, the key's release goes
// there: the jog springs back at once.
TEST_F(KeyboardJog, FocusLostWhileHeldSpringsBack) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  ASSERT_NO_FATAL_FAILURE(KeyDown("shift+Up"));
  ASSERT_TRUE(ThumbReaches(kThumbTop[5]));
  ASSERT_TRUE(WaitUntil([&] { return ShownFrame() == 2; }, 1s)) << "holding Shift+Up did not step";

  QWindow other;
  other.setGeometry(20, 600, 160, 100);
  other.show();
  ASSERT_TRUE(WaitUntil([&] { return other.isExposed(); }, 3s));
  ASSERT_NO_FATAL_FAILURE(Xdo({"windowfocus", "--sync", QString::number(other.winId())}));
  ExpectSpringsBackAndStops();
}

// The shuttle needs no key held: it goes on stepping while another window has the keyboard,
// and K stops it once the window has the keyboard again.
TEST_F(KeyboardJog, TheShuttleGoesOnWhenAnotherWindowTakesTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  ASSERT_NO_FATAL_FAILURE(Xdo({"key", "l", "l"}));
  ASSERT_TRUE(ThumbReaches(kThumbTop[5]));

  QWindow other;
  other.setGeometry(20, 600, 160, 100);
  other.show();
  ASSERT_TRUE(WaitUntil([&] { return other.isExposed(); }, 3s));
  ASSERT_NO_FATAL_FAILURE(Xdo({"windowfocus", "--sync", QString::number(other.winId())}));
  int last = 0;
  const std::vector<long> at = Steps(Clock::now(), +1, 2, 1500ms, last);
  EXPECT_EQ(at.size(), 2u) << "the shuttle stopped when the window lost the keyboard";
  EXPECT_EQ(ThumbTop(), kThumbTop[5]);

  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  ASSERT_NO_FATAL_FAILURE(Xdo({"key", "k"}));
  ExpectSpringsBackAndStops();
}

// After a jog the close button still has the keyboard: Enter closes the window.
TEST_F(KeyboardJog, TheCloseButtonKeepsTheFocus) {
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  ASSERT_NO_FATAL_FAILURE(KeyDown("Down"));
  ASSERT_TRUE(ThumbReaches(kThumbTop[2]));
  ASSERT_NO_FATAL_FAILURE(KeyUp("Down"));
  ASSERT_TRUE(ThumbReaches(kCentreTop));
  ASSERT_NO_FATAL_FAILURE(Xdo({"key", "Escape"}));
  EXPECT_FALSE(FProgram.waitForFinished(500)) << "Escape closed the window";
  ASSERT_NO_FATAL_FAILURE(Xdo({"key", "Return"}));
  ASSERT_TRUE(FProgram.waitForFinished(5000)) << "Enter did not close the window";
  EXPECT_EQ(FProgram.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(FProgram.exitCode(), 0);
}

}  // namespace
}  // namespace e2e
