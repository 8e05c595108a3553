// Stepping through the frames at each tick, and the jog slider setting direction and speed.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/Toolkit.h"
#include "tests/viewer/ViewerFixture.h"

namespace viewertest {
namespace {

using viewer::Form1;
using viewer::FrameIndex;
using viewer::FrameStep;
namespace ui = testing_support::ui;
using std::chrono::milliseconds;

struct EndCase {
  int from, step, shows;
};

class TickAtEnds : public ViewerTest, public testing::WithParamInterface<EndCase> {};

TEST_P(TickAtEnds, StepsWithinOneToEight) {
  WriteFrames();
  CreateWindow();
  FrameIndex = GetParam().from;
  FrameStep = GetParam().step;
  Tick();
  EXPECT_EQ(FrameIndex, GetParam().shows);
  EXPECT_TRUE(ShowsFrame(GetParam().shows));
}

INSTANTIATE_TEST_SUITE_P(Frames, TickAtEnds,
                         testing::Values(EndCase{8, +1, 8}, EndCase{1, -1, 1}, EndCase{7, +1, 8},
                                         EndCase{2, -1, 1}, EndCase{4, 0, 4}, EndCase{4, +1, 5},
                                         EndCase{4, -1, 3}));

TEST_F(ViewerTest, EachFrameIsDecodedOnceOverManyTicks) {
  WriteFrames();
  CreateWindow();
  for (int pass = 0; pass < 3; ++pass) {
    FrameStep = pass % 2 == 0 ? +1 : -1;
    for (int i = 0; i < 9; ++i) {
      Tick();
      (void)ui::Render(*Form1->ImgVue);
    }
  }
  ui::ProcessEvents();
  EXPECT_TRUE(boxes.empty());
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(DecodeCount(i), 1) << "frame " << i;
}

TEST_F(ViewerTest, OnlyATickThatChangesTheFrameRepaintsTheView) {
  WriteFrames();
  CreateWindow();
  ASSERT_NO_FATAL_FAILURE(ShowWindow());
  ui::Settle();
  {
    ui::PaintCounter counter(*Form1->ImgVue);
    Tick();  // frame 1 on an empty view
    EXPECT_TRUE(ui::WaitFor([&] { return counter.Paints() > 0; }, milliseconds(2000)));
    EXPECT_TRUE(ShowsFrame(1));
  }
  {
    ui::PaintCounter counter(*Form1->ImgVue);
    Tick(3);       // still frame 1
    ui::Settle();  // a repaint a tick asked for would come now
    EXPECT_EQ(counter.Paints(), 0);
  }
  ui::PaintCounter counter(*Form1->ImgVue);
  FrameStep = +1;
  Tick();
  EXPECT_TRUE(ui::WaitFor([&] { return counter.Paints() > 0; }, milliseconds(2000)));
  EXPECT_TRUE(ShowsFrame(2));
}

struct MoveCase {
  platform::Word position;
  int step;
  unsigned interval;
};

class JogMove : public ViewerTest, public testing::WithParamInterface<MoveCase> {};

// Starting from step 0 and an interval of 400 ms, which no move sets.
TEST_P(JogMove, PositionSetsStepAndInterval) {
  WriteFrames();
  CreateWindow();
  Form1->Timer1->SetInterval(400);
  FrameStep = 0;
  Form1->NewTrackBar1->SetPosition(GetParam().position);
  Form1->NewTrackBar1CurseurMove(Form1->NewTrackBar1, GetParam().position);
  EXPECT_EQ(FrameStep, GetParam().step);
  EXPECT_EQ(Form1->Timer1->Interval(), GetParam().interval);
}

INSTANTIATE_TEST_SUITE_P(Positions, JogMove,
                         testing::Values(MoveCase{0, -1, 300}, MoveCase{1, -1, 500},
                                         MoveCase{2, -1, 700}, MoveCase{3, 0, 400},
                                         MoveCase{4, +1, 700}, MoveCase{5, +1, 500},
                                         MoveCase{6, +1, 300}));

TEST_F(ViewerTest, PassingTheCentreKeepsDirectionAndSpeed) {
  WriteFrames();
  CreateWindow();
  auto move = [](platform::Word p) {
    Form1->NewTrackBar1->SetPosition(p);
    Form1->NewTrackBar1CurseurMove(Form1->NewTrackBar1, p);
  };
  move(4);
  move(3);
  EXPECT_EQ(FrameStep, +1);
  EXPECT_EQ(Form1->Timer1->Interval(), 700u);
  move(0);
  move(1);
  move(3);
  EXPECT_EQ(FrameStep, -1);
  EXPECT_EQ(Form1->Timer1->Interval(), 500u);
}

TEST_F(ViewerTest, PositionSetByCodeLeavesTheStep) {
  WriteFrames();
  CreateWindow();
  FrameStep = -1;
  Form1->NewTrackBar1->SetPosition(6);
  EXPECT_EQ(FrameStep, -1);
  Form1->NewTrackBar1->SetPosition(3);
  EXPECT_EQ(FrameStep, -1);
}

TEST_F(ViewerTest, AtRestTheTimerStopsWakingUntilTheJogMovesOffCentre) {
  WriteFrames();
  CreateWindow(/*timerRuns=*/true);
  Tick();  // shows frame 1; the step is 0, so further ticks would change nothing
  EXPECT_TRUE(Form1->Timer1->Idle());
  auto move = [](platform::Word p) {
    Form1->NewTrackBar1->SetPosition(p);
    Form1->NewTrackBar1CurseurMove(Form1->NewTrackBar1, p);
  };
  move(3);  // on the centre the step stays 0
  EXPECT_TRUE(Form1->Timer1->Idle());
  move(5);
  EXPECT_FALSE(Form1->Timer1->Idle());
  Tick();
  EXPECT_TRUE(ShowsFrame(2));
  EXPECT_FALSE(Form1->Timer1->Idle()) << "a timer that steps must keep ticking";
  Form1->NewTrackBar1CurseurUp(Form1->NewTrackBar1, platform::mbLeft);
  Tick();  // the first tick at rest shows the same frame, then the timer rests
  EXPECT_TRUE(ShowsFrame(2));
  EXPECT_TRUE(Form1->Timer1->Idle());
}

// The timer's countdown, observed by the order of events rather than by their timing: the
// toolkit delivers due timers in the order they fall due, however late the process runs.
class JogTimer : public ViewerTest {
 protected:
  // Restarts Timer1 at 500 ms, moves the slider to position after 200 ms and at that moment
  // starts a reference timer of refDelay. Returns whether the timer's first tick came before
  // the reference.
  bool TickBeforeReference(platform::Word position, int refDelay) {
    WriteFrames();
    CreateWindow(/*timerRuns=*/true);
    platform::TTimer* timer = Form1->Timer1;
    EXPECT_EQ(timer->Interval(), 500u);
    std::vector<std::string> order;
    auto tick = timer->OnTimer;
    timer->OnTimer = [&, tick](platform::TObject* s) {
      order.push_back("tick");
      tick(s);
    };
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    ui::After(milliseconds(200), [&] {
      Form1->NewTrackBar1->SetPosition(position);
      Form1->NewTrackBar1CurseurMove(Form1->NewTrackBar1, position);
      order.push_back("moved");
      ui::After(milliseconds(refDelay), [&] { order.push_back("reference"); });
    });
    EXPECT_TRUE(ui::WaitFor(
        [&] {
          return std::find(order.begin(), order.end(), "reference") != order.end() &&
                 std::find(order.begin(), order.end(), "tick") != order.end();
        },
        milliseconds(10000)));
    timer->SetEnabled(false);
    timer->OnTimer = tick;
    return std::find(order.begin(), order.end(), "tick") <
           std::find(order.begin(), order.end(), "reference");
  }
};

TEST_F(JogTimer, TheSameIntervalDoesNotRestartTheCountdown) {
  // Position 1 asks for 500 ms, the interval the timer has: the tick still falls due 500 ms
  // after the start, before the reference at 200 + 450 ms.
  EXPECT_TRUE(TickBeforeReference(1, 450));
  EXPECT_EQ(Form1->Timer1->Interval(), 500u);
}

TEST_F(JogTimer, ANewIntervalRestartsTheCountdown) {
  // Position 4 asks for 700 ms: the tick falls due 700 ms after the move, after the reference
  // at 200 + 600 ms, though the old countdown would have ended at 500 ms.
  EXPECT_FALSE(TickBeforeReference(4, 600));
  EXPECT_EQ(Form1->Timer1->Interval(), 700u);
}

// Real mouse input on the slider's thumb.
using JogMouse = ShownSliderTest;

TEST_F(JogMouse, LeftDragStepsAndReleaseSpringsBack) {
  ASSERT_EQ(slider->Position(), 3);
  ui::Press(*slider->Thumb(), ThumbCentre());
  ui::Move(*slider, {25, 0});
  EXPECT_EQ(slider->Position(), 6);
  EXPECT_EQ(FrameStep, +1);
  EXPECT_EQ(Form1->Timer1->Interval(), 300u);

  ui::Move(*slider, {25, slider->Height() - 1});
  EXPECT_EQ(slider->Position(), 0);
  EXPECT_EQ(FrameStep, -1);

  // Released far from the thumb: the release still belongs to the drag.
  ui::Release(*slider, {25, slider->Height() + 40});
  EXPECT_EQ(slider->Position(), 3);
  EXPECT_EQ(FrameStep, 0);
  EXPECT_EQ(Form1->Timer1->Interval(), 300u) << "the timer keeps its last interval";
}

TEST_F(JogMouse, RightClickOnTheThumbSpringsBack) {
  slider->SetPosition(5);
  FrameStep = +1;
  Settle();
  ui::Press(*slider->Thumb(), ThumbCentre(), platform::mbRight);
  ui::Release(*slider->Thumb(), ThumbCentre(), platform::mbRight);
  ui::ProcessEvents();
  EXPECT_EQ(slider->Position(), 3);
  EXPECT_EQ(FrameStep, 0);
  EXPECT_EQ(Form1->Timer1->Interval(), 500u);
}

}  // namespace
}  // namespace viewertest
