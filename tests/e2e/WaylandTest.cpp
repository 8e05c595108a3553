// What only a Wayland desktop shows of the real program: the names the compositor knows its
// window by, and an error box that stays tied to the window it blocks (xdg_toplevel.set_parent,
// read from the program's own protocol log) and comes back in front when that window is
// clicked.
#include <QFile>
#include <QRegularExpression>

#include <chrono>
#include <iostream>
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

}  // namespace
}  // namespace e2e
