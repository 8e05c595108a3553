// A fixture for end-to-end tests of the keyboard and of assistive technologies: the real
// program started in a folder of the sample frames on the test's X display, its window found,
// and what the screen shows read back (the frame in the view, the thumb's place).
#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/e2e/Desktop.h"

namespace e2e {

class ViewerOnScreen : public testing::Test {
 protected:
  // Screen places. With no window manager the client area sits exactly where the window asks.
  static constexpr QPoint kClient{255, 135};
  static QRect WindowRect() { return {kClient, QSize(600, 371)}; }
  static QRect ViewRect() { return {kClient + QPoint(96, 16), QSize(500, 340)}; }
  static QRect SliderRect() { return {kClient + QPoint(18, 90), QSize(50, 151)}; }
  // The thumb's Top on the slider for each Position 0..6.
  static constexpr int kThumbTop[7] = {106, 89, 73, 56, 39, 23, 6};
  static constexpr int kCentreTop = 56;

  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
  // Adds to the program's environment before it starts.
  virtual void AddEnvironment(QProcessEnvironment&) {}

  // Runs xdotool and expects it to succeed.
  void Xdo(const QStringList& args);
  // Gives the keyboard to the window, as a window manager would on a click.
  void FocusWindow() { Xdo({"windowfocus", "--sync", FWindowId}); }
  // The frame (1..8) the view shows, 0 for none of them.
  int ShownFrame() const;
  // The thumb's Top among the seven places, or -1 when it stands at none of them.
  int ThumbTop() const;
  // Waits until the thumb stands at top.
  bool ThumbReaches(int top, milliseconds timeout = milliseconds(1000)) const;
  // Waits for frame 1, shown at the first tick.
  void WaitForFrame1();
  // The thumb stands at the centre and the view keeps its frame for a while.
  void ExpectSpringsBackAndStops();

  static FrameSet* FFrames;
  static bool FFramesLoaded;
  QTemporaryDir FDir;
  QProcess FProgram;
  QImage FThumb;  // the grip as it stands at the centre at start
  QString FWindowId;
  QStringList FKeysHeld;  // released at the end of the test, whatever happened
};

}  // namespace e2e
