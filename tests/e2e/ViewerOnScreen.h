// A fixture for end-to-end tests of the real program: started in a folder of the sample frames
// on the test's desktop (X11 or Wayland), its window found, and what the screen shows read
// back (the frame in the view, the thumb's place).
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
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/Desktop.h"

namespace e2e {

// Places in the window's client area (600 x 371).
inline constexpr QSize kClientSize{600, 371};
inline constexpr QRect kViewInClient{QPoint(96, 16), QSize(500, 340)};
inline constexpr QRect kSliderInClient{QPoint(18, 90), QSize(50, 151)};
inline constexpr QPoint kBackgroundSpot{5, 5};  // client point that no control covers
inline constexpr QPoint kCloseButton{8 + 37, 288 + 12};  // client centre of "Fermer"
// Where the window asks to stand; an X server without a window manager puts it there, a
// Wayland compositor places it itself.
inline constexpr QPoint kAskedPlace{255, 135};

// The thumb: 32 x 40 at slider Left 9; its Top for each Position 0..6.
inline constexpr int kThumbLeft = 9;
inline constexpr QSize kThumbSize{32, 40};
inline constexpr int kThumbTop[7] = {106, 89, 73, 56, 39, 23, 6};
inline constexpr int kCentreTop = 56;
inline constexpr int kThumbCentreX = kThumbLeft + 16;
inline constexpr int kThumbCentreY = kCentreTop + 20;
inline constexpr int kBesideTheGrip = kThumbLeft + 32 + 8;

// Timing allowance for ticks seen through screenshots.
inline constexpr milliseconds kTolerance{150};

inline long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<milliseconds>(d).count()); }

class ViewerOnScreen : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
  // Adds to the program's environment before it starts.
  virtual void AddEnvironment(QProcessEnvironment&) {}
  // Runs in the program's folder (FDir) with its frames, just before it starts.
  virtual void BeforeStart() {}
  // Whether the program opens with the thumb at the centre; it stays at the bottom when the
  // frames fail to load.
  virtual bool StartsAtRest() const { return true; }
  // The program file to start.
  virtual QString Program() const { return ZOOMING_PROGRAM; }
  // Its command line.
  virtual QStringList Arguments() const { return {}; }
  // Whether the window's client area, as the screen shows it, has been painted: by default once
  // its background covers the bare desktop.
  virtual bool Painted(const QImage& client) const { return !TheDesktop().IsBare(client.pixel(kBackgroundSpot)); }

  // Runs xdotool and expects it to succeed.
  void Xdo(const QStringList& args);
  // Screen places of the window's parts, wherever the window stands.
  QRect View() const { return kViewInClient.translated(FClient.topLeft()); }
  QRect Slider() const { return kSliderInClient.translated(FClient.topLeft()); }
  QPoint OnSlider(int x, int y) const { return Slider().topLeft() + QPoint(x, y); }
  // Pointer input on the desktop, expected to succeed; a button left down is let go at the end.
  void MovePointer(QPoint to) { ASSERT_EQ(TheDesktop().MovePointer(to), ""); }
  void PressThumb();
  // To the height sliderY, beside the grip: only the height moves the thumb, and a Wayland
  // compositor draws the pointer into its screenshots.
  void MovePointerOnSlider(int sliderY) { MovePointer(OnSlider(kBesideTheGrip, sliderY)); }
  void ReleaseButton();
  // Gives the keyboard to the window, as a window manager would on a click.
  void FocusWindow() { ASSERT_EQ(TheDesktop().Focus(FWindowId), ""); }
  // The frame (1..8) the view shows, 0 for none of them.
  int ShownFrame() const;
  // The thumb's Top among the seven places, or -1 when it stands at none of them.
  int ThumbTop() const;
  // Waits until the thumb stands at top.
  bool ThumbReaches(int top, milliseconds timeout = milliseconds(1000)) const;
  // The moments (from start) at which the view steps, until count steps were seen or the
  // deadline passed; each step must go by step from the frame before.
  std::vector<long> Steps(Clock::time_point start, int step, int count, milliseconds deadline, int& last) const;
  // Waits for frame 1, shown at the first tick.
  void WaitForFrame1();
  // The thumb stands at the centre and the view keeps its frame for a while.
  void ExpectSpringsBackAndStops();
  void ExpectThumbAt(int top) {
    EXPECT_TRUE(ThumbReaches(top)) << "the thumb should stand at Top " << top << ", it stands at " << ThumbTop();
  }
  // Waits for an error box, a window of the program beside its main window (X11), and returns
  // its id, or an empty string when none opened in time.
  QString WaitForErrorBox(milliseconds timeout) const;
  // Waits until the bare desktop shows where the window stood.
  bool WindowGone() const;
  // The grip: light grey body between a black outline, crossed by white and dark ridges.
  static bool LooksLikeTheGrip(const QImage& block);

  static FrameSet* FFrames;
  static bool FFramesLoaded;
  QTemporaryDir FDir;
  QProcess FProgram;
  Clock::time_point FLaunch;        // just before the program started
  Clock::time_point FFirstPaintAt;  // when its window was first seen
  QImage FFirstPaint;               // the window, as first seen
  QRgb FBackground = 0;             // the window's background colour
  QImage FThumb;                    // the grip as it stands at the centre at start
  QRect FClient;                    // the client area on the screen
  QString FWindowId;                // the desktop's name for the window
  bool FButtonHeld = false;
  QStringList FKeysHeld;  // released at the end of the test, whatever happened
};

}  // namespace e2e
