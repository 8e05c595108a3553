// What only a Wayland desktop shows of the real program: the names the compositor knows its
// window by, an error box that stays tied to the window it blocks (xdg_toplevel.set_parent,
// read from the program's own protocol log) and comes back in front when that window is
// clicked; and the held jog keys and the keys of "Fermer", which the X11 tests have their own
// xdotool versions of.
#include <QFile>
#include <QRegularExpression>

#include <chrono>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/Sway.h"
#include "tests/e2e/ViewerOnScreen.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

SwayDesktop& Sway() { return static_cast<SwayDesktop&>(TheDesktop()); }

// Started from a copy of the program under another file name.
class RenamedViewer : public ViewerOnScreen {
 protected:
  void BeforeStart() override {
    ASSERT_TRUE(QFile::copy(ZOOMING_PROGRAM, FDir.filePath("zoom-viewer-copy")));
  }
  QString Program() const override { return FDir.filePath("zoom-viewer-copy"); }
};

TEST_F(RenamedViewer, TheCompositorKnowsTheWindowAsZoomingWhateverTheProgramFileIsCalled) {
  std::string error;
  const std::vector<SwayWindow> windows = Sway().Windows(&error);
  ASSERT_EQ(windows.size(), 1u) << error;
  EXPECT_EQ(windows[0].Title, "Zooming");
  EXPECT_EQ(windows[0].AppId, "zooming") << "the desktop entry's name, not the file's";
  EXPECT_EQ(windows[0].Rect.size(), kClientSize);
}

// Frame 3 is an empty file: it loads, and its picture fails to decode when it comes on show.
class ErrorBoxOnWayland : public ViewerOnScreen {
 protected:
  void AddEnvironment(QProcessEnvironment& env) override { env.insert("WAYLAND_DEBUG", "client"); }
  void BeforeStart() override {
    QFile frame(FDir.filePath("3.jpg"));
    ASSERT_TRUE(frame.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FProgram.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    FProgram.setStandardErrorFile(FDir.filePath("protocol.log"));
  }

  std::vector<SwayWindow> Boxes() const {
    std::vector<SwayWindow> boxes;
    for (const SwayWindow& w : Sway().Windows())
      if (QString::number(w.Id) != FWindowId) boxes.push_back(w);
    return boxes;
  }

  // From the program's requests: its first toplevel (the main window), and the parent named
  // by each set_parent, in order.
  std::pair<QString, QStringList> Parents() const {
    QFile log(FDir.filePath("protocol.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(log.readAll());
    const QRegularExpressionMatch first =
        QRegularExpression(R"(\[[ 0-9.]+\]\s+-> xdg_surface@\d+\.get_toplevel\(new id (xdg_toplevel@\d+)\))").match(text);
    const QString main = first.captured(1);
    std::cout << first.captured(0).toStdString() << "\n";
    QStringList parents;
    auto sets = QRegularExpression(R"(\[[ 0-9.]+\]\s+-> xdg_toplevel@\d+\.set_parent\((\S+)\))").globalMatch(text);
    while (sets.hasNext()) {
      const QRegularExpressionMatch set = sets.next();
      std::cout << set.captured(0).toStdString() << "\n";
      parents << set.captured(1);
    }
    return {main, parents};
  }
};

TEST_F(ErrorBoxOnWayland, TheBoxStaysWithTheWindowAndComesBackInFrontWhenTheWindowIsClicked) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(PressThumb());
  ASSERT_NO_FATAL_FAILURE(MovePointerOnSlider(43));  // two notches up: frame 2, then frame 3
  std::vector<SwayWindow> boxes;
  ASSERT_TRUE(WaitUntil([&] { return (boxes = Boxes()).size() == 1; }, 5s)) << "no error box opened";
  ASSERT_NO_FATAL_FAILURE(ReleaseButton());
  const SwayWindow box = boxes.front();
  EXPECT_EQ(box.Title, "Zooming");
  EXPECT_TRUE(FClient.contains(box.Rect)) << "the box is not over its window";
  const auto [main, parents] = Parents();
  ASSERT_FALSE(main.isEmpty()) << "no toplevel in the program's protocol log";
  EXPECT_EQ(parents.join(' ').toStdString(), main.toStdString()) << "the box is not tied to the main window";

  // The box as it shows once drawn, the picture to know it by.
  const QImage under = FFirstPaint.copy(box.Rect.translated(-FClient.topLeft()));
  QImage shown;
  ASSERT_TRUE(WaitUntil([&] { return MeanDifference(shown = Grab(box.Rect), under) > 5; }, 3s))
      << "the box is not drawn";
  // Drawn whole once two grabs in a row agree.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const QImage again = Grab(box.Rect);
        const bool same = again == shown;
        shown = again;
        return same;
      },
      3s))
      << "the box keeps changing";

  // A click on the window beside the box puts that window on top; the box comes back over it
  // with the keyboard.
  ASSERT_NO_FATAL_FAILURE(MovePointer(FClient.topLeft() + kBackgroundSpot));
  ASSERT_EQ(TheDesktop().PressButton(), "");
  ASSERT_EQ(TheDesktop().ReleaseButton(), "");
  SwayWindow front;
  const bool inFront = WaitUntil(
      [&] {
        const std::vector<SwayWindow> windows = Sway().Windows();
        if (windows.size() != 2) return false;
        front = windows.back();
        if (QString::number(front.Id) == FWindowId || !front.Focused) return false;
        return MeanDifference(Grab(front.Rect), shown) < 2;
      },
      3s);
  EXPECT_TRUE(inFront) << "the box did not come back in front of its window";
  EXPECT_EQ(front.Rect, box.Rect);
  const QStringList after = Parents().second;
  EXPECT_GE(after.size(), 2) << "the box came back without its parent";
  for (const QString& parent : after) EXPECT_EQ(parent.toStdString(), main.toStdString());

  // Enter presses its OK; then the window takes input again: "Fermer" ends the program.
  ASSERT_EQ(Sway().TypeKey("Return"), "");
  ASSERT_TRUE(WaitUntil([&] { return Boxes().empty(); }, 3s)) << "Enter did not close the box";
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::vector<SwayWindow> windows = Sway().Windows();
        return windows.size() == 1 && windows.front().Focused;
      },
      3s))
      << "the window did not get the keyboard back when its box closed";
  ASSERT_NO_FATAL_FAILURE(MovePointer(FClient.topLeft() + kCloseButton));
  ASSERT_EQ(TheDesktop().PressButton(), "");
  ASSERT_EQ(TheDesktop().ReleaseButton(), "");
  ASSERT_TRUE(FProgram.waitForFinished(5000)) << "the window took no input after its box closed";
  EXPECT_EQ(FProgram.exitCode(), 0);
}

// Frame 2 is missing: the error comes while the window is being created. The window opens
// first, then its box, tied to it.
class ErrorBoxAtStart : public ErrorBoxOnWayland {
 protected:
  bool StartsAtRest() const override { return false; }
  void BeforeStart() override {
    ASSERT_TRUE(QFile::remove(FDir.filePath("2.jpg")));
    FProgram.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    FProgram.setStandardErrorFile(FDir.filePath("protocol.log"));
  }
};

TEST_F(ErrorBoxAtStart, TheBoxOfAnErrorWhileTheWindowIsCreatedIsTiedToTheWindow) {
  std::vector<SwayWindow> boxes;
  ASSERT_TRUE(WaitUntil([&] { return (boxes = Boxes()).size() == 1; }, 5s)) << "no error box opened";
  EXPECT_TRUE(FClient.contains(boxes.front().Rect)) << "the box is not over its window";
  const auto [main, parents] = Parents();
  ASSERT_FALSE(main.isEmpty()) << "no toplevel in the program's protocol log";
  EXPECT_EQ(parents.join(' ').toStdString(), main.toStdString()) << "the box is not tied to the main window";
  ASSERT_EQ(Sway().TypeKey("Return"), "");
  EXPECT_TRUE(WaitUntil([&] { return Boxes().empty(); }, 3s)) << "Enter did not close the box";
  EXPECT_EQ(FProgram.state(), QProcess::Running) << "the window did not stay open";
}

// A jog key held (its keyboard repeating all the while) steps at its notch's pace, the
// countdown of a new interval starting at the press, until it comes up.
struct HeldKeyCase {
  const char* Name;
  const char* Key;
  int Position;
  int Step;
  int IntervalMs;
};

void PrintTo(const HeldKeyCase& c, std::ostream* out) { *out << c.Name; }

class HeldKey : public ViewerOnScreen, public testing::WithParamInterface<HeldKeyCase> {};

TEST_P(HeldKey, StepsAtItsNotchsPaceUntilItComesUp) {
  const HeldKeyCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  if (c.Step < 0) {
    ASSERT_EQ(Sway().TapKeys({"End"}), "");
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame() == 8; }, 3s));
  }
  std::unique_ptr<QProcess> key = TheDesktop().HoldKey(c.Key, 3 * milliseconds(c.IntervalMs) + 600ms);
  ASSERT_TRUE(key->waitForStarted(5000));
  ASSERT_TRUE(ThumbReaches(kThumbTop[c.Position], 2s)) << "the thumb stands at " << ThumbTop();
  const auto pressed = Clock::now();
  int last = 0;
  const std::vector<long> at = Steps(pressed, c.Step, 3, milliseconds(3 * c.IntervalMs + 500), last);
  ASSERT_EQ(at.size(), 3u) << "the view did not step three times while the key was held";
  std::cout << c.Name << ": steps at " << at[0] << " " << at[1] << " " << at[2] << " ms\n";
  EXPECT_NEAR(at[0], c.IntervalMs, kTolerance.count()) << "a new interval starts at the press";
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], c.IntervalMs, kTolerance.count());
  ASSERT_TRUE(key->waitForFinished(5000)) << "the key never came up";
  ExpectSpringsBackAndStops();
}

// The timer starts at 500 ms: each case's interval is a new one, whose countdown starts at the
// press. Shift's 500 ms is the timer's interval at start; its own test below times its steps.
INSTANTIATE_TEST_SUITE_P(
    Keys, HeldKey,
    testing::Values(HeldKeyCase{"UpForwardEvery700ms", "Up", 4, +1, 700},
                    HeldKeyCase{"PageUpForwardEvery300ms", "Prior", 6, +1, 300},
                    HeldKeyCase{"DownBackEvery700ms", "Down", 2, -1, 700},
                    HeldKeyCase{"PageDownBackEvery300ms", "Next", 0, -1, 300}),
    [](const testing::TestParamInfo<HeldKeyCase>& info) { return std::string(info.param.Name); });

// Shift with an arrow is the second notch, every 500 ms.
TEST_F(ViewerOnScreen, ShiftUpHeldStepsForwardEvery500ms) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  std::unique_ptr<QProcess> key = TheDesktop().HoldKey("shift+Up", 2100ms);
  ASSERT_TRUE(key->waitForStarted(5000));
  ASSERT_TRUE(ThumbReaches(kThumbTop[5], 2s)) << "the thumb stands at " << ThumbTop();
  int last = 0;
  const std::vector<long> at = Steps(Clock::now(), +1, 3, 2000ms, last);
  ASSERT_EQ(at.size(), 3u) << "the view did not step three times while the keys were held";
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 500, kTolerance.count());
  ASSERT_TRUE(key->waitForFinished(5000));
  ExpectSpringsBackAndStops();
}

// Enter, Space, F and Alt+F press "Fermer", which ends the program; Escape does nothing.
struct CloseCase {
  const char* Name;
  const char* Key;
  bool Closes;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.Name; }

class Closing : public ViewerOnScreen, public testing::WithParamInterface<CloseCase> {
 protected:
  bool WindowInTheTree() const {
    for (const SwayWindow& w : Sway().Windows())
      if (QString::number(w.Id) == FWindowId) return true;
    return false;
  }
};

TEST_P(Closing, TheKeysOfFermerCloseTheWindow) {
  const CloseCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  // Typed as a person types, down for a tenth of a second.
  std::unique_ptr<QProcess> key = TheDesktop().HoldKey(c.Key, 100ms);
  ASSERT_TRUE(key->waitForFinished(5000));
  if (!c.Closes) {
    EXPECT_FALSE(WaitUntil([&] { return !WindowInTheTree(); }, 800ms)) << "the window closed";
    ASSERT_EQ(FProgram.state(), QProcess::Running);
    EXPECT_EQ(ShownFrame(), 1);
    ASSERT_EQ(Sway().TapKeys({"Return"}), "");  // the keyboard does reach the window
  }
  EXPECT_TRUE(WaitUntil([&] { return !WindowInTheTree(); }, 5s)) << "the window is still open";
  // Qt 6.4's Wayland client can hang as the program ends, its display waiting for its event
  // thread: the window is what the keys close, and the program's status is read when it ends.
  if (FProgram.waitForFinished(5000)) {
    EXPECT_EQ(FProgram.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FProgram.exitCode(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Window, Closing,
                         testing::Values(CloseCase{"Enter", "Return", true}, CloseCase{"Space", "space", true},
                                         CloseCase{"AccessKeyF", "f", true}, CloseCase{"AltF", "alt+f", true},
                                         CloseCase{"EscapeKeepsItOpen", "Escape", false}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace e2e
