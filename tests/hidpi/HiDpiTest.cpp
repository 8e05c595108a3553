// At a device pixel ratio of 2 every control draws each of its logical pixels as a 2 × 2 block
// of the colour it has at ratio 1: the track, the ticks and the thumb's pixel art scaled
// without blur, and the slider's arithmetic (track ends, thumb place) unchanged in logical
// pixels. Text is drawn by the font at twice the size, still without antialiasing.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <QWidget>
#include <memory>
#include <ostream>
#include <string>

#include "platform/core/Label.h"
#include "slider/UNewTrackBar.h"
#include "tests/support/Grab.h"
#include "viewer/Pictures.h"
#include "platform/qt/QtWidget.h"

namespace {

using slider::TNewTrackBar;
using testing_support::TestHost;

QImage RenderAt(const platform::TControl& control, qreal ratio) {
  QWidget* w = platform::QtWidget(control);
  QImage image(w->size() * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::magenta);
  w->render(&image);
  return image;
}

// Counts the device pixels of scaled that differ from their logical pixel in base, reporting
// the first few.
int BlockMismatches(const QImage& base, const QImage& scaled, int ratio) {
  EXPECT_EQ(scaled.size(), base.size() * ratio);
  int mismatches = 0;
  for (int y = 0; y < scaled.height(); ++y) {
    for (int x = 0; x < scaled.width(); ++x) {
      if (scaled.pixel(x, y) == base.pixel(x / ratio, y / ratio)) continue;
      if (++mismatches <= 5) {
        ADD_FAILURE() << "device pixel (" << x << ", " << y << ") is " << std::hex << scaled.pixel(x, y)
                      << ", logical pixel (" << x / ratio << ", " << y / ratio << ") is "
                      << base.pixel(x / ratio, y / ratio);
      }
    }
  }
  return mismatches;
}

struct SliderCase {
  std::string name;
  slider::TTrackBarOrientation orientation;
  bool gripGlyph;  // the viewer's pixel-art grip rather than the default black block
  int width, height;
  slider::Word range, position;
};

void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

class SliderAtRatioTwo : public testing::TestWithParam<SliderCase> {
 protected:
  void SetUp() override {
    const SliderCase& c = GetParam();
    bar = new TNewTrackBar(host.get());
    bar->SetParent(host.get());
    if (c.gripGlyph) platform::ReadBitmapData(bar->Glyph(), viewer::GripPicture());
    bar->SetOrientation(c.orientation);
    bar->SetBounds(10, 10, c.width, c.height);
    bar->SetBevelOuter(platform::bvRaised);
    bar->SetRange(c.range);
    bar->SetPosition(c.position);
    bar->SetBackColor(platform::clBtnFace);
  }

  std::unique_ptr<TestHost> host = std::make_unique<TestHost>(400, 400);
  TNewTrackBar* bar = nullptr;
};

TEST_P(SliderAtRatioTwo, DrawsEachLogicalPixelAsABlockWithTheSameLayout) {
  const QImage base = RenderAt(*bar, 1);
  const int start = bar->TrackStart(), end = bar->TrackEnd();
  const QRect thumb(bar->Thumb()->Left(), bar->Thumb()->Top(), bar->Thumb()->Width(), bar->Thumb()->Height());

  bar->MarkLayoutStale();  // the layout pass runs again while drawing at ratio 2
  const QImage scaled = RenderAt(*bar, 2);
  EXPECT_EQ(BlockMismatches(base, scaled, 2), 0);
  EXPECT_EQ(bar->TrackStart(), start);
  EXPECT_EQ(bar->TrackEnd(), end);
  EXPECT_EQ(QRect(bar->Thumb()->Left(), bar->Thumb()->Top(), bar->Thumb()->Width(), bar->Thumb()->Height()), thumb);
}

TEST_P(SliderAtRatioTwo, ScreenGrabMatchesTheLogicalDrawing) {
  // Run once as is and once under QT_SCALE_FACTOR=2, where the screen itself has ratio 2.
  platform::QtWidget(*host)->repaint();
  const QImage base = RenderAt(*bar, 1);
  const QImage grab = platform::QtWidget(*bar)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int ratio = qRound(grab.devicePixelRatio());
  if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") {
    EXPECT_EQ(ratio, 2);
  }
  EXPECT_EQ(BlockMismatches(base, grab, ratio), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sliders, SliderAtRatioTwo,
    testing::Values(SliderCase{"VerticalBlock", slider::trVertical, false, 50, 185, 100, 15},
                    SliderCase{"VerticalGrip", slider::trVertical, true, 50, 151, 6, 4},
                    SliderCase{"HorizontalGrip", slider::trHorizontal, true, 185, 50, 6, 1},
                    SliderCase{"HorizontalBlockOddPitch", slider::trHorizontal, false, 201, 61, 7, 7}),
    [](const testing::TestParamInfo<SliderCase>& info) { return info.param.name; });

// The bounding box of the pixels that are not the background colour.
QRect InkBox(const QImage& image, QRgb background, QSet<QRgb>& colours) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      colours.insert(p);
      if (p != background) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

TEST(TextAtRatioTwo, IsTwiceAsLargeAndNotAntialiased) {
  TestHost host(300, 100);
  auto* label = new platform::TLabel(&host);
  label->SetParent(&host);
  label->SetBounds(5, 5, 120, 20);
  label->SetCaption("Zooming + 0 -");
  const QRgb background = RenderAt(*label, 1).pixel(119, 19);

  QSet<QRgb> colours1, colours2;
  const QRect box1 = InkBox(RenderAt(*label, 1), background, colours1);
  const QImage scaled = RenderAt(*label, 2);
  const QRect box2 = InkBox(scaled, background, colours2);
  ASSERT_FALSE(box1.isEmpty());
  EXPECT_NEAR(box2.width(), 2 * box1.width(), 4);
  EXPECT_NEAR(box2.height(), 2 * box1.height(), 4);
  // Only the background and the text colour: no grey edges.
  EXPECT_EQ(colours2.size(), 2) << "colours at ratio 2: " << colours2.size();
  EXPECT_EQ(colours1.size(), 2);
}

}  // namespace
