// Shared by the viewer's tests: a folder of frame files and the main window created in it as
// the program creates it.
#include "tests/viewer/ViewerFixture.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/jpeg/JPEGImage.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/Toolkit.h"

namespace viewertest {

using testsupport::EncodeJpeg;
using testsupport::MakeImage;

// Channel values fit a byte for frames 1 to 8: frame 8 gives 240 and 15, and the texture peaks at
// 63 * 3 + 47 = 236.
std::vector<unsigned char> FrameBytes(int frame) {
  // Each frame a different colour with some texture, so that its picture data has some length.
  const auto image = MakeImage(64, 48, JCS_RGB, [frame](int x, int y) {
    return std::array<unsigned char, 4>{static_cast<unsigned char>(frame * 30),
                                        static_cast<unsigned char>(x * 3 + y),
                                        static_cast<unsigned char>(255 - frame * 30), 0};
  });
  return EncodeJpeg(image);
}

// The good bytes are built first and each kind then spoils them. Missing, Folder and TooLarge
// return early because they must not reach the common write at the end.
void WriteFrame(const std::filesystem::path& folder, int frame, FrameKind kind) {
  const auto path = folder / (std::to_string(frame) + ".jpg");
  std::vector<unsigned char> bytes = FrameBytes(frame);
  switch (kind) {
    case FrameKind::Good:
      break;
    case FrameKind::Missing:
      return;
    case FrameKind::Folder:
      std::filesystem::create_directory(path);
      return;
    case FrameKind::Empty:
      bytes.clear();
      break;
    case FrameKind::NotJpeg:
      bytes = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
      break;
    case FrameKind::HeaderCut:
      // Ends just before the frame header: tables but no picture.
      bytes.resize(testsupport::FindMarker(bytes, 0xC0).value());
      break;
    case FrameKind::DataCut: {
      const std::size_t scan = testsupport::FindMarker(bytes, 0xDA).value();
      // Keeps the scan marker and half of what follows it, so the headers stay whole: with the
      // marker at 600 of 1000 bytes, 800 remain.
      bytes.resize(scan + (bytes.size() - scan) / 2);
      break;
    }
    case FrameKind::TooLarge:
      testsupport::WriteBytes(path, bytes);
      // Grows the good JPEG to one byte over 256 MiB, so only its size sets it apart from a good
      // frame.
      std::filesystem::resize_file(path, (std::uintmax_t{256} << 20) + 1);
      return;
  }
  testsupport::WriteBytes(path, bytes);
}

void ViewerTest::SetUp() {
  ASSERT_TRUE(folder.Valid());
  oldDir = std::filesystem::current_path();
  app = std::make_unique<platform::TApplication>(argc, argv);
  // Error boxes are collected in boxes instead of shown, so a test can check which came up, or
  // that none did.
  app->SetErrorBox([this](const std::string& title, const std::string& text) {
    boxes.push_back({title, text});
  });
}

void ViewerTest::TearDown() {
  app.reset();  // frees the window it owns
  EXPECT_EQ(viewer::Form1, nullptr);
  // The error code overload keeps a failed change of directory from throwing out of the teardown.
  std::error_code error;
  std::filesystem::current_path(oldDir, error);
}

// A bad outside 1 to 8 matches no frame, so all eight are good.
void ViewerTest::WriteFrames(int bad, FrameKind kind) {
  for (int i = 1; i <= 8; ++i) WriteFrame(folder.Path(), i, i == bad ? kind : FrameKind::Good);
}

// The working directory must be the frames' folder before the form is created. A failed assertion
// leaves only this function, so callers that must stop need ASSERT_NO_FATAL_FAILURE.
void ViewerTest::CreateWindow(bool timerRuns) {
  std::error_code error;
  std::filesystem::current_path(folder.Path(), error);
  ASSERT_FALSE(error) << error.message();
  app->CreateForm(viewer::Form1);
  ASSERT_NE(viewer::Form1, nullptr);
  // Ticks are driven by the tests, unless the timer itself is under test.
  if (!timerRuns) viewer::Form1->Timer1->SetEnabled(false);
}

void ViewerTest::ShowWindow() { ASSERT_TRUE(testing_support::ui::ShowWindow(*viewer::Form1)); }

// Calls the timer's handler directly, so it works with the timer disabled, and waits after each
// tick for its frame to show.
void ViewerTest::Tick(int times) {
  for (int i = 0; i < times; ++i) {
    viewer::Form1->Timer1Timer(viewer::Form1->Timer1);
    ASSERT_TRUE(CatchUp()) << "the frame of the tick never showed";
  }
}

bool ViewerTest::CatchUp(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Pending is tested before the deadline, so with nothing pending even a timeout of 0 returns
  // true.
  while (viewer::Form1->ShowPending()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    testing_support::ui::ProcessEvents(std::chrono::milliseconds(5));
  }
  return true;
}

// Frames is indexed by the frame number itself, from 1. An empty view or a frame without a picture
// counts as not shown.
bool ViewerTest::ShowsFrame(int frame) const {
  platform::TGraphic* shown = viewer::Form1->ImgVue->Picture().Graphic();
  platform::TImage* holder = viewer::Frames[frame];
  return shown != nullptr && holder != nullptr && holder->Picture().Graphic() != nullptr &&
         shown->SameAs(*holder->Picture().Graphic());
}

int ViewerTest::DecodeCount(int frame) const {
  auto* jpeg = dynamic_cast<platform::TJPEGImage*>(viewer::Frames[frame]->Picture().Graphic());
  // -1 means the frame holds no JPEG picture, which keeps it apart from a count of 0.
  return jpeg == nullptr ? -1 : jpeg->DecodeCount();
}

void ShownSliderTest::SetUp() {
  ViewerTest::SetUp();
  WriteFrames();
  CreateWindow();
  ASSERT_NO_FATAL_FAILURE(ShowWindow());
  slider = viewer::Form1->NewTrackBar1;
  Settle();
}

// Renders once events have run, so that the thumb's place is current before a test presses on it.
void ShownSliderTest::Settle() {
  slider->Invalidate();
  testing_support::ui::Settle();
  (void)testing_support::ui::Render(*slider);
}

// In the thumb's own coordinates, so it goes with events sent to the thumb, not to the slider.
platform::TPoint ShownSliderTest::ThumbCentre() const {
  return {slider->Thumb()->Width() / 2, slider->Thumb()->Height() / 2};
}

}  // namespace viewertest
