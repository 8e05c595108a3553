// The jog as a user works it, the same on every desktop (X11 and Wayland): holding the thumb
// or a jog key off the centre steps through the frames at the notch's pace, letting go springs
// it back and stops; and "Fermer" ends the program. Judged only by what the screen shows.
#include <QProcess>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/ViewerOnScreen.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Holding the thumb off the centre steps through the frames; releasing stops it.
struct StepCase {
  const char* Name;
  bool StartNearTheEnd;  // first step forward at 300 ms to frame 6 or beyond
  int PointerY;          // slider y the pointer is held at
  int Top;               // where the thumb then stands
  int Step;
  int IntervalMs;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.Name; }

class Stepping : public ViewerOnScreen, public testing::WithParamInterface<StepCase> {};

TEST_P(Stepping, HoldingOffTheCentreStepsAtItsPaceAndReleasingStops) {
  const StepCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(PressThumb());
  int intervalBefore = 500;
  if (c.StartNearTheEnd) {
    ASSERT_NO_FATAL_FAILURE(MovePointerOnSlider(-40));
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame() >= 6; }, 4s)) << "stepping forward to frame 6 failed";
    intervalBefore = 300;
  }

  const auto moved = Clock::now();
  ASSERT_NO_FATAL_FAILURE(MovePointerOnSlider(c.PointerY));
  ASSERT_NO_FATAL_FAILURE(ExpectThumbAt(c.Top));
  int current = ShownFrame();
  ASSERT_NE(current, 0);

  struct Change {
    long AtMs;
    int Frame;
  };
  std::vector<Change> changes;
  const auto deadline = moved + milliseconds(3 * c.IntervalMs + 1000);
  while (changes.size() < 3 && Clock::now() < deadline) {
    const int frame = ShownFrame();
    if (frame == 0 || frame == current) continue;
    changes.push_back({Ms(Clock::now() - moved), frame});
    ASSERT_EQ(frame, current + c.Step) << "after frame " << current;
    current = frame;
  }
  ASSERT_EQ(changes.size(), 3u) << "the view did not step three times";

  // A new interval restarts the countdown; the same interval leaves it running.
  EXPECT_LE(changes[0].AtMs, c.IntervalMs + kTolerance.count());
  if (c.IntervalMs != intervalBefore) {
    EXPECT_GE(changes[0].AtMs, c.IntervalMs - kTolerance.count());
  }
  for (size_t i = 1; i < changes.size(); ++i)
    EXPECT_NEAR(changes[i].AtMs - changes[i - 1].AtMs, c.IntervalMs, kTolerance.count())
        << "between frames " << changes[i - 1].Frame << " and " << changes[i].Frame;

  ASSERT_NO_FATAL_FAILURE(ReleaseButton());
  ExpectSpringsBackAndStops();
}

INSTANTIATE_TEST_SUITE_P(
    Jog, Stepping,
    testing::Values(StepCase{"OneNotchUpForwardEvery700ms", false, 60, 39, +1, 700},
                    StepCase{"TwoNotchesUpForwardEvery500ms", false, 43, 23, +1, 500},
                    StepCase{"AboveTheTrackForwardEvery300ms", false, -40, 6, +1, 300},
                    StepCase{"OneNotchDownBackEvery700ms", true, 93, 73, -1, 700},
                    StepCase{"TwoNotchesDownBackEvery500ms", true, 110, 89, -1, 500},
                    StepCase{"BelowTheTrackBackEvery300ms", true, 300, 106, -1, 300}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.Name); });


// A key held down (auto-repeating all the while) jogs three notches up until it comes up.
TEST_F(ViewerOnScreen, HoldingPageUpStepsForwardEvery300msUntilItComesUp) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_EQ(TheDesktop().Focus(FWindowId), "");
  std::unique_ptr<QProcess> key = TheDesktop().HoldKey("Prior", 2500ms);
  ASSERT_TRUE(key->waitForStarted(5000));
  ASSERT_EQ(ShownFrame(), 1);
  int last = 0;
  const std::vector<long> at = Steps(Clock::now(), +1, 3, 2500ms, last);
  ASSERT_EQ(at.size(), 3u) << "the view did not step three times while the key was held";
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 300, kTolerance.count());
  EXPECT_TRUE(ThumbReaches(kThumbTop[6])) << "the thumb stands at " << ThumbTop();
  ASSERT_TRUE(key->waitForFinished(5000)) << "the key never came up";
  ExpectSpringsBackAndStops();
}

TEST_F(ViewerOnScreen, ClickingFermerEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(MovePointer(FClient.topLeft() + kCloseButton));
  ASSERT_EQ(TheDesktop().PressButton(), "");
  ASSERT_EQ(TheDesktop().ReleaseButton(), "");
  ASSERT_TRUE(FProgram.waitForFinished(5000)) << "the program is still running";
  EXPECT_EQ(FProgram.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(FProgram.exitCode(), 0);
  EXPECT_TRUE(WindowGone()) << "the window is still on the screen";
}

}  // namespace
}  // namespace e2e
