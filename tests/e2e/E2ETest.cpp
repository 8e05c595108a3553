// The real zooming program on the test's own X display, driven with xdotool as a user would
// and judged only by what the screen shows.
#include <signal.h>

#include <QProcess>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/ViewerOnScreen.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr QPoint kCloseButton{8 + 37, 288 + 12};  // client centre of "Fermer"
constexpr int kThumbCentreX = kThumbLeft + 16;
constexpr int kThumbCentreY = kCentreTop + 20;

QString Num(int v) { return QString::number(v); }
QString ScreenX(int sliderX) { return Num(kSlider.x() + sliderX); }
QString ScreenY(int sliderY) { return Num(kSlider.y() + sliderY); }

class Viewer : public ViewerOnScreen {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ViewerOnScreen::SetUp());
    ASSERT_TRUE(LooksLikeTheGrip(FThumb)) << "no grip at the centre of the slider at start";
  }

  void TearDown() override {
    if (FButtonHeld) Xdotool({"mouseup", "1"});
    ViewerOnScreen::TearDown();
  }

  // The grip: light grey body between a black outline, crossed by white and dark ridges.
  static bool LooksLikeTheGrip(const QImage& block) {
    int body = 0;
    int outline = 0;
    for (int y = 0; y < block.height(); ++y)
      for (int x = 0; x < block.width(); ++x) {
        const QRgb c = block.pixel(x, y) & 0xFFFFFF;
        if (c == 0xBDBDBD) ++body;
        if (c == 0x000000) ++outline;
      }
    return body >= 150 && outline >= 40;
  }

  void PressThumb() {
    ASSERT_NO_FATAL_FAILURE(Xdo({"mousemove", ScreenX(kThumbCentreX), ScreenY(kThumbCentreY), "mousedown", "1"}));
    FButtonHeld = true;
  }

  void MovePointerTo(int sliderY) { Xdo({"mousemove", ScreenX(kThumbCentreX), ScreenY(sliderY)}); }

  void Release() {
    ASSERT_NO_FATAL_FAILURE(Xdo({"mouseup", "1"}));
    FButtonHeld = false;
  }

  void Focus(const QString& windowId) { Xdo({"windowfocus", "--sync", windowId}); }

  void ExpectThumbAt(int top) {
    EXPECT_TRUE(ThumbReaches(top)) << "the thumb should stand at Top " << top << ", it stands at " << ThumbTop();
  }

  bool FButtonHeld = false;
};

TEST_F(Viewer, OpensInPlaceWithAnEmptyViewAndShowsFrame1AtTheFirstTick) {
  // The client area fills exactly 600 x 371 at 255,135: the root shows right around it, the
  // window's background right inside its corners.
  const QImage around = Grab(kWindow.adjusted(-1, -1, 1, 1));
  const QRgb black = qRgb(0, 0, 0);
  EXPECT_TRUE(IsUniform(around.copy(0, 0, around.width(), 1), black));
  EXPECT_TRUE(IsUniform(around.copy(0, around.height() - 1, around.width(), 1), black));
  EXPECT_TRUE(IsUniform(around.copy(0, 0, 1, around.height()), black));
  EXPECT_TRUE(IsUniform(around.copy(around.width() - 1, 0, 1, around.height()), black));
  for (const QPoint corner : {QPoint(1, 1), QPoint(600, 1), QPoint(1, 371), QPoint(600, 371)})
    EXPECT_EQ(around.pixel(corner), FBackground) << "corner " << corner.x() << "," << corner.y();

  EXPECT_TRUE(IsUniform(FFirstPaint.copy(kView.translated(-kClient)), FBackground))
      << "the view is not empty when the window opens";

  // Until the first tick the view stays empty; then it shows frame 1.
  int seen = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const QImage view = Grab(kView);
        seen = FFrames->Identify(view);
        if (seen == 0 && !IsUniform(view, FBackground)) seen = -1;
        return seen != 0;
      },
      3s));
  ASSERT_EQ(seen, 1) << "the view showed something other than frame 1 at the first tick";
  const auto shownAt = Clock::now();
  // The timer starts after launch and before the window opens; a coarse timer may fire 5% early.
  EXPECT_GE(Ms(shownAt - FLaunch), 475);
  EXPECT_LE(Ms(shownAt - FFirstPaintAt), 500 + kTolerance.count());
}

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

class Stepping : public Viewer, public testing::WithParamInterface<StepCase> {};

TEST_P(Stepping, HoldingOffTheCentreStepsAtItsPaceAndReleasingStops) {
  const StepCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(PressThumb());
  int intervalBefore = 500;
  if (c.StartNearTheEnd) {
    ASSERT_NO_FATAL_FAILURE(MovePointerTo(-40));
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame() >= 6; }, 4s)) << "stepping forward to frame 6 failed";
    intervalBefore = 300;
  }

  const auto moved = Clock::now();
  ASSERT_NO_FATAL_FAILURE(MovePointerTo(c.PointerY));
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

  ASSERT_NO_FATAL_FAILURE(Release());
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

// Jogging again after a rest, at the interval the timer already has, keeps the countdown that
// the first jog started: every step falls on the beat of the first jog's steps, however many
// rests come between. A countdown restarted by the wake would put each resumed step anywhere in
// the beat; one resumed from the handled tick drifts later with every rest.
class Beat : public Viewer {
 protected:
  // A row of the view that differs between any two neighbouring frames: a step shows there, and
  // a thin strip can be read far more often than the whole view.
  int StepRow() const {
    for (int y = kView.height() / 2; y < kView.height(); ++y) {
      bool differs = true;
      for (int n = 1; n < 8 && differs; ++n)
        differs = FFrames->Frame(n).copy(0, y, kView.width(), 1) != FFrames->Frame(n + 1).copy(0, y, kView.width(), 1);
      if (differs) return y;
    }
    return -1;
  }

  // Reads the strip as fast as the display answers until it changes; when it changed.
  bool WaitForStep(const QRect& strip, QImage& last, Clock::time_point& at, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      QImage now = Grab(strip);
      const auto seen = Clock::now();
      if (now != last) {
        last = now;
        at = seen;
        return true;
      }
    }
    return false;
  }
};

TEST_F(Beat, StepsAfterEveryRestFallOnTheBeatOfTheFirstJog) {
  constexpr int kIntervalMs = 300;  // above or below the track: both ends step at 300 ms
  constexpr int kRests = 16;
  const std::uint32_t seed = std::random_device{}();
  std::cout << "rest lengths from seed " << seed << "\n";
  std::mt19937 random(seed);

  const int row = StepRow();
  ASSERT_GE(row, 0) << "no row of the view tells the frames apart";
  const QRect strip(kView.x(), kView.y() + row, kView.width(), 1);
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());

  struct Step {
    int Jog;
    Clock::time_point At;
  };
  std::vector<Step> steps;
  int frame = 1;
  for (int jog = 0; jog <= kRests; ++jog) {
    // Up from the low frames, down from the high ones, either way in between; four steps the
    // first time (they set the beat), then one or two, never past an end.
    int direction = frame <= 2 ? +1 : frame >= 7 ? -1 : (random() % 2 ? +1 : -1);
    const int room = direction > 0 ? 8 - frame : frame - 1;
    const int count = std::min(room, jog == 0 ? 4 : 1 + static_cast<int>(random() % 2));
    QImage last = Grab(strip);
    ASSERT_NO_FATAL_FAILURE(PressThumb());
    ASSERT_NO_FATAL_FAILURE(MovePointerTo(direction > 0 ? -40 : 300));
    for (int i = 0; i < count; ++i) {
      Clock::time_point at;
      ASSERT_TRUE(WaitForStep(strip, last, at, milliseconds(kIntervalMs + 500))) << "jog " << jog << " did not step";
      steps.push_back({jog, at});
    }
    ASSERT_NO_FATAL_FAILURE(Release());
    Pause(milliseconds(400 + static_cast<int>(random() % 800)));
    // A release slowed past the next tick on a loaded machine gives one step more: harmless,
    // since only the steps waited for are judged.
    frame = ShownFrame();
    ASSERT_NE(frame, 0) << "after jog " << jog << " the view shows none of the frames";
  }

  // Each step's place in the beat: its distance from the first step, less whole intervals,
  // then from the middle place of the first jog's steps (one late step cannot move that).
  auto place = [&](const Step& s) {
    const double d = std::chrono::duration<double, std::milli>(s.At - steps.front().At).count();
    return d - std::round(d / kIntervalMs) * kIntervalMs;
  };
  std::vector<double> first;
  for (const Step& s : steps)
    if (s.Jog == 0) first.push_back(place(s));
  std::sort(first.begin(), first.end());
  const double beat = first[first.size() / 2];
  auto offBeat = [&](const Step& s) {
    const double d = place(s) - beat;
    return d - std::round(d / kIntervalMs) * kIntervalMs;
  };
  // What the display path adds: the steps of the first jog follow one another unbroken.
  double noise = 0;
  double resumed = 0;
  for (const Step& s : steps) {
    double& worst = s.Jog == 0 ? noise : resumed;
    worst = std::max(worst, std::abs(offBeat(s)));
  }
  // On a busy machine, and under the sanitizers, the display path moves single steps after a
  // rest by up to 6 ms (measured here, with the timer of before and of now alike); a beat that
  // drifts with each rest, by about a millisecond, passes 8 ms within the first ten rests.
  const double allowance = std::max(8.0, 2 * noise);
  std::cout << "steps of the first jog within " << noise << " ms of their beat, the steps after the rests within "
            << resumed << " ms of it\n";
  // A hiccup of the machine delays one step; a countdown restarted or drifting moves every step
  // after it. So a step off the beat between two on it is forgiven, one in twenty at most.
  const size_t n = steps.size();
  size_t forgiven = 0;
  auto off = [&](size_t i) { return std::abs(offBeat(steps[i])) > allowance; };
  for (size_t i = first.size(); i < n; ++i) {
    if (!off(i)) continue;
    if (i + 1 < n && !off(i - 1) && !off(i + 1) && ++forgiven * 20 <= n) continue;
    ADD_FAILURE() << "a step of jog " << steps[i].Jog << ", after as many rests, is " << offBeat(steps[i])
                  << " ms off the first jog's beat (allowed " << allowance << " ms)";
  }
}

// The program stopped in mid-jog (as a debugger or a suspended session stops it) and then let
// go on: the step it owes comes at once, the next at least half an interval later, and the
// steps after it fall on the beat that the jog had before the stop.
TEST_F(Beat, AfterAStopInMidJogStepsKeepHalfAnIntervalApartThenTheBeatGoesOn) {
  constexpr int kIntervalMs = 300;
  constexpr double kNoiseMs = 40;  // what reading the screen adds to a step's time
  const int row = StepRow();
  ASSERT_GE(row, 0) << "no row of the view tells the frames apart";
  const QRect strip(kView.x(), kView.y() + row, kView.width(), 1);
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  const pid_t pid = static_cast<pid_t>(FProgram.processId());
  ASSERT_GT(pid, 0);
  // Whatever happens below, the program is let go on, so that it can be closed.
  struct Continue {
    pid_t Pid;
    ~Continue() { ::kill(Pid, SIGCONT); }
  } letGo{pid};

  QImage last = Grab(strip);
  ASSERT_NO_FATAL_FAILURE(PressThumb());
  ASSERT_NO_FATAL_FAILURE(MovePointerTo(-40));  // forward every 300 ms, from frame 1
  std::vector<Clock::time_point> steps;
  for (int i = 0; i < 2; ++i) {
    Clock::time_point at;
    ASSERT_TRUE(WaitForStep(strip, last, at, milliseconds(kIntervalMs + 500))) << "the jog did not step";
    steps.push_back(at);
  }
  // Stopped about 2 s, until a fifth of an interval before a due time: the step owed comes
  // when it goes on, so close to that due time that its tick would come almost at once.
  const auto stopAt = steps.back() + milliseconds(100);
  const auto goOnAt = steps.back() + milliseconds(7 * kIntervalMs - 60);
  std::this_thread::sleep_until(stopAt);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  std::this_thread::sleep_until(goOnAt);
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  const size_t before = steps.size();
  for (int i = 0; i < 4; ++i) {
    Clock::time_point at;
    ASSERT_TRUE(WaitForStep(strip, last, at, milliseconds(kIntervalMs + 500))) << "no step " << i + 1 << " after the stop";
    steps.push_back(at);
  }
  EXPECT_LT(Ms(steps[before] - goOnAt), kIntervalMs / 2) << "the step owed did not come at once";

  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::cout << "steps after the stop, each after the one before:";
  for (size_t i = before; i < steps.size(); ++i) std::cout << " " << ms(steps[i] - steps[i - 1]);
  std::cout << " ms\n";
  for (size_t i = before; i < steps.size(); ++i) {
    const double gap = ms(steps[i] - steps[i - 1]);
    EXPECT_GE(gap, kIntervalMs / 2.0 - kNoiseMs) << "step " << i + 1 << " came " << gap << " ms after the one before";
  }
  // The beat before the stop: the first two steps, one interval apart.
  const double beat = ms(steps[1] - steps[0]) - kIntervalMs;
  EXPECT_NEAR(beat, 0, kNoiseMs) << "the two steps before the stop are not an interval apart";
  for (size_t i = before + 1; i < steps.size(); ++i) {
    const double d = ms(steps[i] - steps[0]);
    const double offBeat = d - std::round(d / kIntervalMs) * kIntervalMs;
    EXPECT_NEAR(offBeat, 0, kNoiseMs) << "step " << i + 1 << " after the stop is off the beat";
  }
}

// A drag that ends where the slider cannot see the button come up still ends.
enum class Loss { ReleasedFarOutside, WindowHiddenDuringRelease, FocusTakenByAnotherWindow };

std::string NameOf(Loss loss) {
  switch (loss) {
    case Loss::ReleasedFarOutside: return "ReleasedFarOutside";
    case Loss::WindowHiddenDuringRelease: return "WindowHiddenDuringRelease";
    case Loss::FocusTakenByAnotherWindow: return "FocusTakenByAnotherWindow";
  }
  return "Unknown";
}
void PrintTo(Loss loss, std::ostream* out) { *out << NameOf(loss); }

class LostRelease : public Viewer, public testing::WithParamInterface<Loss> {};

TEST_P(LostRelease, TheThumbSpringsBackAndSteppingStops) {
  const Loss loss = GetParam();
  if (loss == Loss::FocusTakenByAnotherWindow) {
    ASSERT_NO_FATAL_FAILURE(Focus(FWindowId));
  }
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(PressThumb());
  ASSERT_NO_FATAL_FAILURE(MovePointerTo(43));
  ASSERT_NO_FATAL_FAILURE(ExpectThumbAt(23));
  ASSERT_TRUE(WaitUntil([&] { return ShownFrame() == 2; }, 1s)) << "holding the thumb up did not step";

  QWindow other;
  switch (loss) {
    case Loss::ReleasedFarOutside: {
      const CommandResult r = Xdotool({"mousemove", "1010", ScreenY(43), "mouseup", "1"});
      ASSERT_TRUE(r.Finished && r.ExitCode == 0) << r.Output.toStdString();
      FButtonHeld = false;
      break;
    }
    case Loss::WindowHiddenDuringRelease: {
      const CommandResult r = Xdotool({"windowunmap", "--sync", FWindowId, "mouseup", "1", "windowmap", "--sync",
                                       FWindowId, "mousemove", ScreenX(kThumbCentreX), ScreenY(kThumbCentreY)});
      ASSERT_TRUE(r.Finished && r.ExitCode == 0) << r.Output.toStdString();
      FButtonHeld = false;
      break;
    }
    case Loss::FocusTakenByAnotherWindow: {
      other.setGeometry(20, 600, 160, 100);
      other.show();
      ASSERT_TRUE(WaitUntil([&] { return other.isExposed(); }, 3s));
      ASSERT_NO_FATAL_FAILURE(Focus(QString::number(other.winId())));
      break;  // the button stays down
    }
  }
  ExpectSpringsBackAndStops();
}

INSTANTIATE_TEST_SUITE_P(Drag, LostRelease,
                         testing::Values(Loss::ReleasedFarOutside, Loss::WindowHiddenDuringRelease,
                                         Loss::FocusTakenByAnotherWindow),
                         [](const testing::TestParamInfo<Loss>& info) { return NameOf(info.param); });

// The close button, by mouse or keyboard, ends the program with exit code 0.
struct CloseCase {
  const char* Name;
  QStringList Input;  // xdotool arguments
  bool Closes;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.Name; }

class Closing : public Viewer, public testing::WithParamInterface<CloseCase> {};

TEST_P(Closing, TheCloseButtonEndsTheProgram) {
  const CloseCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Focus(FWindowId));
  const CommandResult r = Xdotool(c.Input);
  ASSERT_TRUE(r.Finished && r.ExitCode == 0) << r.Output.toStdString();
  if (!c.Closes) {
    EXPECT_FALSE(FProgram.waitForFinished(800)) << "the program ended";
    ASSERT_EQ(FProgram.state(), QProcess::Running);
    // The keyboard does reach the window: Enter closes it.
    const CommandResult enter = Xdotool({"key", "Return"});
    ASSERT_TRUE(enter.Finished && enter.ExitCode == 0);
  }
  ASSERT_TRUE(FProgram.waitForFinished(5000)) << "the program is still running";
  EXPECT_EQ(FProgram.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(FProgram.exitCode(), 0);
  EXPECT_TRUE(WaitUntil([] { return IsRootBlack(Grab(kWindow).pixel(kBackgroundSpot)); }, 2s))
      << "the window is still on the screen";
}

INSTANTIATE_TEST_SUITE_P(
    Window, Closing,
    testing::Values(CloseCase{"ClickOnFermer", {"mousemove", Num(kClient.x() + kCloseButton.x()),
                                                Num(kClient.y() + kCloseButton.y()), "click", "1"},
                              true},
                    CloseCase{"Enter", {"key", "Return"}, true}, CloseCase{"Space", {"key", "space"}, true},
                    CloseCase{"AccessKeyF", {"key", "f"}, true}, CloseCase{"AltF", {"key", "alt+f"}, true},
                    CloseCase{"EscapeKeepsItOpen", {"key", "Escape"}, false}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace e2e
