// The real zooming program on the test's own X display, driven with xdotool as a user would
// and judged only by what the screen shows.
#include <signal.h>

#include <QFile>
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
#include "tests/e2e/XServer.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

QString Num(int v) { return QString::number(v); }

class Viewer : public ViewerOnScreen {
 protected:
  // Screen coordinates of a slider point, for xdotool.
  QString ScreenX(int sliderX) const { return Num(OnSlider(sliderX, 0).x()); }
  QString ScreenY(int sliderY) const { return Num(OnSlider(0, sliderY).y()); }

  void Focus(const QString& windowId) { Xdo({"windowfocus", "--sync", windowId}); }
};

TEST_F(Viewer, OpensInPlaceWithAnEmptyViewAndShowsFrame1AtTheFirstTick) {
  // The client area fills exactly 600 x 371 at 255,135: the root shows right around it, the
  // window's background right inside its corners.
  ASSERT_EQ(FClient, QRect(kAskedPlace, kClientSize));
  const QImage around = Grab(FClient.adjusted(-1, -1, 1, 1));
  const QRgb black = qRgb(0, 0, 0);
  EXPECT_TRUE(IsUniform(around.copy(0, 0, around.width(), 1), black));
  EXPECT_TRUE(IsUniform(around.copy(0, around.height() - 1, around.width(), 1), black));
  EXPECT_TRUE(IsUniform(around.copy(0, 0, 1, around.height()), black));
  EXPECT_TRUE(IsUniform(around.copy(around.width() - 1, 0, 1, around.height()), black));
  for (const QPoint corner : {QPoint(1, 1), QPoint(600, 1), QPoint(1, 371), QPoint(600, 371)})
    EXPECT_EQ(around.pixel(corner), FBackground) << "corner " << corner.x() << "," << corner.y();

  EXPECT_TRUE(IsUniform(FFirstPaint.copy(kViewInClient), FBackground))
      << "the view is not empty when the window opens";

  // Until the first tick the view stays empty; then it shows frame 1.
  int seen = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const QImage view = Grab(View());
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

// Jogging again after a rest, at the interval the timer already has, keeps the countdown that
// the first jog started: every step falls on the beat of the first jog's steps, however many
// rests come between. A countdown restarted by the wake would put each resumed step anywhere in
// the beat; one resumed from the handled tick drifts later with every rest.
class Beat : public Viewer {
 protected:
  // A row of the view that differs between any two neighbouring frames: a step shows there, and
  // a thin strip can be read far more often than the whole view.
  int StepRow() const {
    for (int y = kViewInClient.height() / 2; y < kViewInClient.height(); ++y) {
      bool differs = true;
      for (int n = 1; n < 8 && differs; ++n)
        differs = FFrames->Frame(n).copy(0, y, kViewInClient.width(), 1) !=
                  FFrames->Frame(n + 1).copy(0, y, kViewInClient.width(), 1);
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
  const QRect strip(View().x(), View().y() + row, View().width(), 1);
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
    ASSERT_NO_FATAL_FAILURE(MovePointerOnSlider(direction > 0 ? -40 : 300));
    for (int i = 0; i < count; ++i) {
      Clock::time_point at;
      ASSERT_TRUE(WaitForStep(strip, last, at, milliseconds(kIntervalMs + 500))) << "jog " << jog << " did not step";
      steps.push_back({jog, at});
    }
    ASSERT_NO_FATAL_FAILURE(ReleaseButton());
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
  const QRect strip(View().x(), View().y() + row, View().width(), 1);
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
  ASSERT_NO_FATAL_FAILURE(MovePointerOnSlider(-40));  // forward every 300 ms, from frame 1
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
  ASSERT_NO_FATAL_FAILURE(MovePointerOnSlider(43));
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

// The close button, by keyboard, ends the program with exit code 0 (by mouse: the jog
// scenarios, shared with the Wayland desktop).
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
  EXPECT_TRUE(WindowGone()) << "the window is still on the screen";
}

INSTANTIATE_TEST_SUITE_P(
    Window, Closing,
    testing::Values(CloseCase{"Enter", {"key", "Return"}, true}, CloseCase{"Space", {"key", "space"}, true},
                    CloseCase{"AccessKeyF", {"key", "f"}, true}, CloseCase{"AltF", {"key", "alt+f"}, true},
                    CloseCase{"EscapeKeepsItOpen", {"key", "Escape"}, false}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.Name); });

// An error box is transient for the main window it blocks (WM_TRANSIENT_FOR names that window,
// not only the program's group leader), so that a window manager keeps it above that window:
// for a frame that cannot be opened, reported while the window is being created, and for one
// that cannot be decoded, reported when it comes on show at the first tick.
struct BrokenFrame {
  const char* Name;
  const char* File;
  bool Missing;  // else empty
};

void PrintTo(const BrokenFrame& c, std::ostream* out) { *out << c.Name; }

class TransientBox : public Viewer, public testing::WithParamInterface<BrokenFrame> {
 protected:
  bool StartsAtRest() const override { return !GetParam().Missing; }
  void BeforeStart() override {
    QFile frame(FDir.filePath(GetParam().File));
    if (GetParam().Missing) {
      ASSERT_TRUE(frame.remove());
    } else {
      ASSERT_TRUE(frame.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
  }
};

TEST_P(TransientBox, TheErrorBoxIsTransientForTheMainWindow) {
  const QString box = WaitForErrorBox(5s);
  ASSERT_FALSE(box.isEmpty()) << "no error box opened";
  const CommandResult xprop = RunTool("xprop", {"-id", box, "WM_TRANSIENT_FOR"});
  ASSERT_TRUE(xprop.Finished && xprop.ExitCode == 0) << xprop.Output.toStdString();
  // "WM_TRANSIENT_FOR(WINDOW): window id # 0x200006"
  const QString line = QString::fromLatin1(xprop.Output).trimmed();
  std::cout << "box " << box.toStdString() << ", main window " << FWindowId.toStdString() << ": " << line.toStdString()
            << "\n";
  bool ok = false;
  const qulonglong transientFor = line.section("# ", 1).toULongLong(&ok, 16);
  ASSERT_TRUE(ok) << line.toStdString();
  EXPECT_EQ(transientFor, FWindowId.toULongLong()) << "the box is not transient for the main window";
  EXPECT_TRUE(FClient.contains(X11Desktop::Geometry(box))) << "the box is not over its window";
}

INSTANTIATE_TEST_SUITE_P(Errors, TransientBox,
                         testing::Values(BrokenFrame{"MissingWhileTheWindowIsCreated", "2.jpg", true},
                                         BrokenFrame{"EmptyWhenItComesOnShow", "1.jpg", false}),
                         [](const testing::TestParamInfo<BrokenFrame>& info) { return std::string(info.param.Name); });

// ---- Threads that cannot be created ---------------------------------------------------------

// Thread creation fails once that many threads exist (a preloaded pthread_create): the program
// decodes with the workers it has, or on its own thread with none. Every frame shows as the
// jog reaches it, no box opens, and a close is handled at once.
class ThreadsFail : public Viewer, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    if (!ZOOMING_PRELOAD_WORKS) GTEST_SKIP() << "a sanitizer's runtime must be loaded first";
    ASSERT_NO_FATAL_FAILURE(Viewer::SetUp());
  }
  void AddEnvironment(QProcessEnvironment& env) override {
    env.insert("LD_PRELOAD", ZOOMING_FAIL_THREADS);
    env.insert("FAIL_THREADS_AFTER", QString::number(GetParam()));
  }
  int Boxes() const {
    const CommandResult r = Xdotool({"search", "--onlyvisible", "--name", "^Zooming$"});
    return static_cast<int>(r.Output.trimmed().split('\n').size()) - 1;
  }
};

TEST_P(ThreadsFail, EveryFrameShowsAsTheJogReachesItAndNoBoxOpens) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(PressThumb());
  ASSERT_NO_FATAL_FAILURE(MovePointerOnSlider(26));  // Position 6: a frame every 300 ms
  std::vector<int> seen{1};
  int boxes = 0;
  WaitUntil(
      [&] {
        const int frame = ShownFrame();
        if (frame != 0 && frame != seen.back()) seen.push_back(frame);
        boxes = std::max(boxes, Boxes());
        return frame == 8;
      },
      6s);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(boxes, 0) << "an error box opened";
  ASSERT_NO_FATAL_FAILURE(ReleaseButton());
  ASSERT_NO_FATAL_FAILURE(Xdo({"mousemove", Num(FClient.x() + kCloseButton.x()), Num(FClient.y() + kCloseButton.y()),
                               "click", "1"}));
  const auto clicked = Clock::now();
  ASSERT_TRUE(FProgram.waitForFinished(5000)) << "the program is still running";
  EXPECT_LE(Ms(Clock::now() - clicked), 100 + kTolerance.count());
  EXPECT_EQ(FProgram.exitCode(), 0);
}

// Qt's own two threads (the X event reader, the bus connection) come first; without them the
// window never maps.
INSTANTIATE_TEST_SUITE_P(Program, ThreadsFail, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == 2 ? std::string("NoWorkerThread") : "OneWorkerThread";
                         });

}  // namespace
}  // namespace e2e
