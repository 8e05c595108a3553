// The slider's scale and thumb as they appear on the rendered control: the track line, the
// long and short ticks, and the thumb's place for each value, in both orientations.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/Bitmap.h"
#include "slider/UNewTrackBar.h"
#include "tests/support/Grab.h"
#include "tests/support/Settle.h"
#include "tests/support/SliderOnHost.h"

namespace {

using namespace platform;
using slider::TNewTrackBar;
using slider::trHorizontal;
using testing_support::kFace;
using testing_support::kShadow;
using testing_support::PixelOf;
using testing_support::Render;
using testing_support::Settle;
using testing_support::TestHost;

constexpr TColor kThumb = clRed;  // the thumb picture of ThumbGlyph, no key colour

// The viewer's slider on a host window, before any size or scale of a row is applied.
class SliderFixture : protected testing_support::SliderOnHost {
 protected:
  SliderFixture() { LikeTheViewers(); }

  // Shows the control at a value and returns its picture.
  QImage At(Word position) {
    slider->SetPosition(position);
    Settle();
    return Render(*slider);
  }
};

struct LayoutRow {
  const char* name;
  bool horizontal;
  int height;  // vertical rows only; a horizontal control is 185 × 50
  Byte scale;
  bool scaleRound;
  Word trackStart, trackEnd;
  std::vector<int> longTicks, shortTicks;
  std::vector<int> noTicks;    // places along the track where no tick may be
  std::vector<int> lineOnly;   // places along the track crossed by the line alone
  std::vector<int> lineEnds;   // places just beyond the line's two ends
  int thumbAtRange, thumbAtZero;  // the thumb's leading edge along the track
  int thumbAcross;                // the thumb's edge across the track
};

class Layout : public SliderFixture, public testing::TestWithParam<LayoutRow> {
 protected:
  Layout() {
    const LayoutRow& r = GetParam();
    if (r.horizontal) {
      slider->SetOrientation(trHorizontal);
    } else {
      slider->SetHeight(r.height);
    }
    slider->SetScale(r.scale);
    slider->SetScaleRound(r.scaleRound);
    top = At(6);
    bottom = At(0);
  }

  // The pixel at a place along the track and across it.
  TColor Pixel(const QImage& image, int along, int across) const {
    return GetParam().horizontal ? PixelOf(image, along, across) : PixelOf(image, across, along);
  }
  // The thumb is 32 × 40 in both orientations.
  int ThumbAlong() const { return GetParam().horizontal ? 32 : 40; }
  int ThumbAcross() const { return GetParam().horizontal ? 40 : 32; }
  int Extent() const { return GetParam().horizontal ? slider->Width() : slider->Height(); }
  int Middle() const { return (GetParam().horizontal ? slider->Height() : slider->Width()) / 2; }

  // The picture in which the thumb does not cover the place along the track.
  const QImage& Clear(int along) const {
    const LayoutRow& r = GetParam();
    const int size = ThumbAlong();
    const bool underTop = along >= r.thumbAtRange && along < r.thumbAtRange + size;
    EXPECT_FALSE(underTop && along >= r.thumbAtZero && along < r.thumbAtZero + size) << along;
    return underTop ? bottom : top;
  }

  void ExpectTick(int along, int half) {
    SCOPED_TRACE(testing::Message() << "tick at " << along);
    const QImage& image = Clear(along);
    const int mid = Middle();
    for (int c = mid - half; c < mid + half; ++c) EXPECT_EQ(Pixel(image, along, c), kShadow) << "across " << c;
    EXPECT_EQ(Pixel(image, along, mid - half - 1), kFace);
    EXPECT_EQ(Pixel(image, along, mid + half), kFace);
  }

  QImage top, bottom;
};

TEST_P(Layout, DrawsTrackTicksAndThumb) {
  const LayoutRow& r = GetParam();
  EXPECT_EQ(slider->TrackStart(), r.trackStart);
  EXPECT_EQ(slider->TrackEnd(), r.trackEnd);
  const int mid = Middle();

  for (int t : r.longTicks) ExpectTick(t, 12);
  for (int t : r.shortTicks) ExpectTick(t, 6);
  for (int t : r.noTicks) {
    SCOPED_TRACE(testing::Message() << "no tick at " << t);
    EXPECT_EQ(Pixel(Clear(t), t, mid - 12), kFace);
    EXPECT_EQ(Pixel(Clear(t), t, mid + 11), kFace);
  }
  // The track line is a 4-pixel band centred on the middle.
  for (int a : r.lineOnly) {
    SCOPED_TRACE(testing::Message() << "line at " << a);
    for (int c = mid - 2; c <= mid + 1; ++c) EXPECT_EQ(Pixel(Clear(a), a, c), kShadow) << "across " << c;
    EXPECT_EQ(Pixel(Clear(a), a, mid - 3), kFace);
    EXPECT_EQ(Pixel(Clear(a), a, mid + 2), kFace);
  }
  for (int a : r.lineEnds) {
    SCOPED_TRACE(testing::Message() << "beyond the line at " << a);
    EXPECT_EQ(Pixel(Clear(a), a, mid), kFace);
  }

  // The thumb: its place for the two ends, and its red picture there (cut at the control's end).
  const auto expectThumb = [&](const QImage& image, int along) {
    for (int a : {along, std::min(along + ThumbAlong() - 1, Extent() - 1)}) {
      for (int c : {r.thumbAcross, r.thumbAcross + ThumbAcross() - 1}) {
        EXPECT_EQ(Pixel(image, a, c), kThumb) << "thumb at " << a << "," << c;
      }
    }
  };
  expectThumb(top, r.thumbAtRange);
  expectThumb(bottom, r.thumbAtZero);
  const TImage& thumb = *slider->Thumb();
  EXPECT_EQ(thumb.Width(), 32);
  EXPECT_EQ(thumb.Height(), 40);
  EXPECT_EQ(r.horizontal ? thumb.Left() : thumb.Top(), r.thumbAtZero);
  EXPECT_EQ(r.horizontal ? thumb.Top() : thumb.Left(), r.thumbAcross);
}

INSTANTIATE_TEST_SUITE_P(
    NewTrackBar, Layout,
    testing::Values(
        LayoutRow{"viewer_slider",
                  false, 151, 20, true, 26, 126,
                  {26, 46, 66, 86, 106, 126},
                  {36, 56, 76, 96, 116},
                  {16, 31, 136},
                  {30, 33, 61, 121},
                  {24, 127},
                  6, 106, 9},
        LayoutRow{"scale_round_off_keeps_the_end",
                  false, 151, 20, false, 26, 125,
                  {26, 46, 66, 86, 106},
                  {36, 56, 76, 96, 116},
                  {126},
                  {30, 121},
                  {24, 125},
                  6, 105, 9},
        LayoutRow{"odd_scale_only_the_first_tick_long",
                  false, 151, 21, true, 26, 126,
                  {26},
                  {36, 46, 56, 66, 76, 86, 96, 106, 116, 126},
                  {136},
                  {30, 121},
                  {24, 127},
                  6, 106, 9},
        LayoutRow{"scale_two_ticks_every_pixel",
                  false, 151, 2, true, 26, 125,
                  {26, 28, 48, 76, 100, 124},
                  {27, 29, 49, 75, 101, 125},
                  {126},
                  {},
                  {},
                  6, 105, 9},
        LayoutRow{"horizontal",
                  true, 0, 20, true, 22, 172,
                  {22, 42, 62, 82, 102, 122, 142, 162},
                  {32, 52, 72, 92, 112, 132, 152, 172},
                  {12, 182},
                  {26, 29, 57, 167},
                  {20, 173},
                  6, 156, 5}),
    [](const testing::TestParamInfo<LayoutRow>& info) { return info.param.name; });

// The thumb's place for each value of the viewer's slider.
struct PlaceRow {
  const char* name;
  Word position;
  int top;
};

class ThumbPlace : public SliderFixture, public testing::TestWithParam<PlaceRow> {
 protected:
  ThumbPlace() { slider->SetHeight(151); }
};

TEST_P(ThumbPlace, FollowsPosition) {
  const PlaceRow& r = GetParam();
  const QImage image = At(r.position);
  EXPECT_EQ(slider->Thumb()->Left(), 9);
  EXPECT_EQ(slider->Thumb()->Top(), r.top);
  for (int x : {9, 40}) {
    EXPECT_EQ(PixelOf(image, x, r.top), kThumb) << x;
    EXPECT_EQ(PixelOf(image, x, r.top + 39), kThumb) << x;
    EXPECT_NE(PixelOf(image, x, r.top - 1), kThumb) << x;
    EXPECT_NE(PixelOf(image, x, r.top + 40), kThumb) << x;
  }
  EXPECT_NE(PixelOf(image, 8, r.top + 20), kThumb);
  EXPECT_NE(PixelOf(image, 41, r.top + 20), kThumb);
}

INSTANTIATE_TEST_SUITE_P(NewTrackBar, ThumbPlace,
                         testing::Values(PlaceRow{"position_6", 6, 6}, PlaceRow{"position_5", 5, 23},
                                         PlaceRow{"position_4", 4, 39}, PlaceRow{"position_3", 3, 56},
                                         PlaceRow{"position_2", 2, 73}, PlaceRow{"position_1", 1, 89},
                                         PlaceRow{"position_0", 0, 106}),
                         [](const testing::TestParamInfo<PlaceRow>& info) { return info.param.name; });

// Controls too short for the thumb: reversed, empty and wrapping tracks.
struct ShortRow {
  const char* name;
  int height;
  Byte scale;
  bool scaleRound;
  Word trackStart, trackEnd;
  int topAtRange, topAtZero;
};

class ShortControl : public SliderFixture, public testing::TestWithParam<ShortRow> {};

TEST_P(ShortControl, DrawsOnlyTheFirstTickAndKeepsTheThumbOnTheControl) {
  const ShortRow& r = GetParam();
  slider->SetHeight(r.height);
  slider->SetScale(r.scale);
  slider->SetScaleRound(r.scaleRound);

  At(6);
  EXPECT_EQ(slider->TrackStart(), r.trackStart);
  EXPECT_EQ(slider->TrackEnd(), r.trackEnd);
  EXPECT_EQ(slider->Thumb()->Top(), r.topAtRange);
  const int centreAtRange = slider->Thumb()->Top() + slider->Thumb()->Height() / 2;
  At(0);
  EXPECT_EQ(slider->Thumb()->Top(), r.topAtZero);
  const int centreAtZero = slider->Thumb()->Top() + slider->Thumb()->Height() / 2;
  for (int centre : {centreAtRange, centreAtZero}) {
    EXPECT_GE(centre, 0);
    EXPECT_LT(centre, r.height);
  }

  // Under the thumb: only the tick at the track's start is drawn.
  slider->Thumb()->SetVisible(false);
  Settle();
  const QImage image = Render(*slider);
  const int start = r.trackStart;
  for (int x = 13; x <= 36; ++x) EXPECT_EQ(PixelOf(image, x, start), kShadow) << x;
  const int next = start + r.scale / 2;
  if (next < r.height) {
    EXPECT_EQ(PixelOf(image, 13, next), kFace);
    EXPECT_EQ(PixelOf(image, 19, next), kFace);
  }
}

INSTANTIATE_TEST_SUITE_P(
    NewTrackBar, ShortControl,
    testing::Values(ShortRow{"reversed_closes_up_with_scale_round", 40, 20, true, 26, 26, 6, 6},
                    ShortRow{"reversed_stays_without_scale_round", 40, 20, false, 26, 14, 6, -6},
                    ShortRow{"reversed_stays_with_scale_two", 40, 2, true, 26, 14, 6, -6},
                    ShortRow{"empty_track", 52, 20, true, 26, 26, 6, 6},
                    ShortRow{"end_that_would_wrap", 20, 20, true, 10, 10, -10, -10}),
    [](const testing::TestParamInfo<ShortRow>& info) { return info.param.name; });

}  // namespace
