// A fixture for end-to-end tests of the real program: started in a folder of the sample frames
// on the test's X display, its window found, and what the screen shows read back (the frame in
// the view, the thumb's place).
#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

#include <gtest/gtest.h>

#include "tests/e2e/Desktop.h"

namespace e2e {

// Screen places. With no window manager the client area sits exactly where the window asks.
inline constexpr QPoint kClient{255, 135};
inline constexpr QRect kWindow{kClient, QSize(600, 371)};
inline constexpr QRect kView{kClient + QPoint(96, 16), QSize(500, 340)};
inline constexpr QRect kSlider{kClient + QPoint(18, 90), QSize(50, 151)};
inline constexpr QPoint kBackgroundSpot{5, 5};  // client point that no control covers

// The thumb: 32 x 40 at slider Left 9; its Top for each Position 0..6.
inline constexpr int kThumbLeft = 9;
inline constexpr QSize kThumbSize{32, 40};
inline constexpr int kThumbTop[7] = {106, 89, 73, 56, 39, 23, 6};
inline constexpr int kCentreTop = 56;

// Timing allowance for ticks seen through screenshots.
inline constexpr milliseconds kTolerance{150};

inline long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<milliseconds>(d).count()); }

// The root window shows black wherever no window covers it.
inline bool IsRootBlack(QRgb c) { return (c & 0xFFFFFF) == 0; }

class ViewerOnScreen : public testing::Test {
 protected:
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
  Clock::time_point FLaunch;        // just before the program started
  Clock::time_point FFirstPaintAt;  // when its window was first seen
  QImage FFirstPaint;               // the window, as first seen
  QRgb FBackground = 0;             // the window's background colour
  QImage FThumb;                    // the grip as it stands at the centre at start
  QString FWindowId;
  QStringList FKeysHeld;  // released at the end of the test, whatever happened
};

}  // namespace e2e
