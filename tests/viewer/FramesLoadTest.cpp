// Loading the eight frames when the window is created, and the failures that show then or when
// the view draws a frame.
#include <jerror.h>

#include <QCoreApplication>

#include "tests/support/Grab.h"
#include "tests/viewer/ViewerFixture.h"
#include "platform/qt/QtWidget.h"

namespace viewertest {
namespace {

using viewer::Form1;
using viewer::Frames;

std::string JpegError(int code) { return "Erreur JPEG #" + std::to_string(code) + "."; }

struct LoadCase {
  const char* name;
  int bad;
  FrameKind kind;
  std::string box;  // empty: loads without a box
};

class FramesLoad : public ViewerTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(FramesLoad, OpensTheWindowAndReportsTheFirstFailingFrame) {
  const LoadCase& c = GetParam();
  WriteFrames(c.bad, c.kind);
  CreateWindow(/*timerRuns=*/true);

  ASSERT_NE(platform::QtWidget(*Form1), nullptr);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  EXPECT_EQ(viewer::FrameIndex, 1);
  EXPECT_EQ(viewer::FrameStep, 0);
  EXPECT_EQ(Form1->ImgVue->Picture().Graphic(), nullptr) << "nothing is shown before a tick";

  if (c.box.empty()) {
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(Form1->NewTrackBar1->Position(), 3);
    for (int i = 1; i <= 8; ++i) {
      ASSERT_NE(Frames[i], nullptr) << i;
      EXPECT_NE(Frames[i]->Picture().Graphic(), nullptr) << i;
    }
    return;
  }

  EXPECT_EQ(boxes, (std::vector<Box>{Box{"Zooming", c.box}}));
  EXPECT_EQ(app->Title(), "Zooming") << "the program's name, capitalised";
  for (int i = 1; i < c.bad; ++i) {
    ASSERT_NE(Frames[i], nullptr) << i;
    EXPECT_NE(Frames[i]->Picture().Graphic(), nullptr) << i;
  }
  ASSERT_NE(Frames[c.bad], nullptr) << "the failing frame's holder exists";
  EXPECT_EQ(Frames[c.bad]->Picture().Graphic(), nullptr) << "and holds no picture";
  for (int i = c.bad + 1; i <= 8; ++i) EXPECT_EQ(Frames[i], nullptr) << i;
  // The slider keeps its stored bottom position until it is first released.
  EXPECT_EQ(Form1->NewTrackBar1->Position(), 0);
  Form1->NewTrackBar1CurseurUp(Form1->NewTrackBar1, platform::mbLeft);
  EXPECT_EQ(Form1->NewTrackBar1->Position(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    FrameSets, FramesLoad,
    testing::Values(
        LoadCase{"AllGood", 0, FrameKind::Good, ""},
        LoadCase{"FirstMissing", 1, FrameKind::Missing, "Impossible d'ouvrir le fichier 1.jpg."},
        LoadCase{"ThirdMissing", 3, FrameKind::Missing, "Impossible d'ouvrir le fichier 3.jpg."},
        LoadCase{"LastMissing", 8, FrameKind::Missing, "Impossible d'ouvrir le fichier 8.jpg."},
        LoadCase{"FolderInsteadOfFile", 7, FrameKind::Folder, "Impossible d'ouvrir le fichier 7.jpg."},
        LoadCase{"NotAJpeg", 5, FrameKind::NotJpeg, JpegError(JERR_NO_SOI)},
        LoadCase{"HeaderCut", 2, FrameKind::HeaderCut, JpegError(JERR_NO_IMAGE)},
        // No full stop is added after the closing bracket.
        LoadCase{"TooLarge", 5, FrameKind::TooLarge, "Le fichier 5.jpg est trop volumineux (plus de 256 Mo)"},
        // These two load; their faults only show when they are drawn.
        LoadCase{"Empty", 4, FrameKind::Empty, ""}, LoadCase{"DataCut", 6, FrameKind::DataCut, ""}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// After a failed load the stepping still runs: frames without a picture, or without a holder,
// show an empty view.
TEST_F(ViewerTest, TicksOverFramesThatFailedToLoadShowAnEmptyView) {
  WriteFrames(3, FrameKind::Missing);
  CreateWindow();
  viewer::FrameStep = +1;
  Tick();  // frame 2 (the stepping starts from 1)
  EXPECT_TRUE(ShowsFrame(2));
  Tick();  // frame 3: a holder without a picture
  EXPECT_EQ(viewer::FrameIndex, 3);
  EXPECT_EQ(Form1->ImgVue->Picture().Graphic(), nullptr);
  for (int i = 4; i <= 9; ++i) {  // holders never created, and the top end
    Tick();
    EXPECT_EQ(Form1->ImgVue->Picture().Graphic(), nullptr) << viewer::FrameIndex;
  }
  EXPECT_EQ(viewer::FrameIndex, 8);
  (void)testing_support::Render(*Form1->ImgVue);
  viewer::FrameStep = -1;
  Tick(6);
  EXPECT_TRUE(ShowsFrame(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.size(), 1u) << "only the load failure was reported";
}

// An empty file fails when it is drawn: once while it stays on show, again when it comes back.
TEST_F(ViewerTest, EmptyFrameIsReportedWhenDrawnOncePerShowing) {
  WriteFrames(2, FrameKind::Empty);
  CreateWindow();
  ASSERT_TRUE(boxes.empty());
  const std::vector<Box> one{{"Zooming", JpegError(JERR_INPUT_EMPTY)}};

  viewer::FrameStep = +1;
  Tick();
  ASSERT_EQ(viewer::FrameIndex, 2);
  QCoreApplication::processEvents();
  EXPECT_TRUE(boxes.empty()) << "not reported before the view draws it";

  (void)testing_support::Render(*Form1->ImgVue);
  EXPECT_TRUE(boxes.empty()) << "no box opens inside a paint";
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes, one);

  // Repaints, and ticks that keep the same frame, report nothing more.
  viewer::FrameStep = 0;
  for (int i = 0; i < 3; ++i) {
    Tick();
    (void)testing_support::Render(*Form1->ImgVue);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(boxes, one);

  // Away to frame 3 and back: reported again.
  viewer::FrameStep = +1;
  Tick();
  (void)testing_support::Render(*Form1->ImgVue);
  viewer::FrameStep = -1;
  Tick();
  ASSERT_EQ(viewer::FrameIndex, 2);
  (void)testing_support::Render(*Form1->ImgVue);
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes, (std::vector<Box>{one[0], one[0]}));
}

// Damaged picture data that the decoder can get past is shown as far as it goes, silently.
TEST_F(ViewerTest, CutPictureDataIsDrawnWithoutABox) {
  WriteFrames(6, FrameKind::DataCut);
  CreateWindow();
  viewer::FrameIndex = 5;
  viewer::FrameStep = +1;
  Tick();
  ASSERT_TRUE(ShowsFrame(6));
  const QImage view = testing_support::Render(*Form1->ImgVue);
  QCoreApplication::processEvents();
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(DecodeCount(6), 1);
  // The top-left of the picture was decoded: frame 6 is red 180, blue 75.
  const QRgb top = view.pixel(1, 1);
  EXPECT_NEAR(qRed(top), 180, 8);
  EXPECT_NEAR(qBlue(top), 75, 8);
}

}  // namespace
}  // namespace viewertest
