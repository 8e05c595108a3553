// Shared by the viewer's tests: a folder of frame files and the main window created in it as
// the program creates it, with its error boxes recorded; on Qt or the fake toolkit
// (tests/support/Toolkit.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "tests/support/TempFolder.h"
#include "viewer/Unit1.h"

namespace viewertest {

enum class FrameKind {
  Good,
  Missing,
  Folder,     // a folder under the frame's name
  Empty,      // zero bytes
  NotJpeg,    // another format's signature
  HeaderCut,  // ends before the frame header
  DataCut,    // ends halfway through the picture data
  TooLarge,   // the good picture followed by zeros, past the size limit (a sparse file)
};

// The good picture of a frame: 64 × 48, a colour of its own.
std::vector<unsigned char> FrameBytes(int frame);
void WriteFrame(const std::filesystem::path& folder, int frame, FrameKind kind);

struct Box {
  std::string title, text;
  friend bool operator==(const Box&, const Box&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.title << "] " << b.text;
}

class ViewerTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes 1.jpg to 8.jpg, frame bad (if any) of the given kind.
  void WriteFrames(int bad = 0, FrameKind kind = FrameKind::Good);
  // Creates the main window in the frames' folder; its timer is stopped unless asked for.
  void CreateWindow(bool timerRuns = false);
  void ShowWindow();
  // Ticks, each followed by the event loop until the view shows the frame of that tick (its
  // decode ended), for tests of what is shown rather than of when.
  void Tick(int times = 1);
  // Runs the event loop until the view no longer waits for a decode; false after timeout.
  bool CatchUp(int timeoutMs = 30000);
  // Whether the view shows a copy of that frame's picture.
  bool ShowsFrame(int frame) const;
  int DecodeCount(int frame) const;

  testsupport::TempFolder folder;
  std::filesystem::path oldDir;
  char name[8] = "zooming";
  char* argv[2] = {name, nullptr};
  int argc = 1;
  std::unique_ptr<platform::TApplication> app;
  std::vector<Box> boxes;
};

// The window shown with good frames, for real input on its jog slider.
class ShownSliderTest : public ViewerTest {
 protected:
  void SetUp() override;

  // Lets the slider repaint, which puts the thumb where Position says.
  void Settle();
  platform::TPoint ThumbCentre() const;

  slider::TNewTrackBar* slider = nullptr;
};

}  // namespace viewertest
