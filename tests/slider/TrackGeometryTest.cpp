// The slider's arithmetic on plain numbers: track ends, ticks, thumb places, pointer values.
#include <gtest/gtest.h>

#include <vector>

#include "slider/TrackGeometry.h"

namespace {

using platform::Round;
using slider::ComputeTrackEnds;
using slider::ForEachTick;
using slider::PositionAt;
using slider::ThumbOffset;
using slider::TrackEnds;

// A tie goes to the even neighbour whatever the sign: 2.5 and 1.5 both give 2, -1.5 gives -2. The
// 33.3333 + 6 row is no tie and goes to the nearest, 39.
TEST(Round, TiesGoToEven) {
  struct Row {
    long double in;
    long long out;
  };
  for (const Row r : {Row{2.5L, 2}, {1.5L, 2}, {0.5L, 0}, {4.5L, 4}, {-0.5L, 0}, {-1.5L, -2},
                      {0.9L, 1}, {33.3333L + 6, 39}, {0.49999L, 0}}) {
    EXPECT_EQ(Round(r.in), r.out) << static_cast<double>(r.in);
  }
}

// The rows fit a start of half the thumb, rounded down, plus the inset plus 5, and an end just as
// far from the other side: extent 151, thumb 40 and inset 1 give 26 and 125.
struct EndsRow {
  const char* name;
  int extent, thumbAlong, inset;
  bool scaleRound;
  int scale;
  TrackEnds expected;
};

class TrackEndsTest : public testing::TestWithParam<EndsRow> {};

TEST_P(TrackEndsTest, Computes) {
  const EndsRow& r = GetParam();
  EXPECT_EQ(ComputeTrackEnds(r.extent, r.thumbAlong, r.inset, r.scaleRound, r.scale), r.expected);
}

// With scaleRound the length grows to the next multiple of half the scale: 99 at scale 20 becomes
// 100, which moves the end from 125 to 126. Scales 2 and 3 halve to 1, so nothing needs
// stretching. In the last row 65523 would grow to 65600 and put the end at 65606, so the track
// closes up on its start. Extent 20 would put the end at -6, and both ends go to the centre, 10.
INSTANTIATE_TEST_SUITE_P(
    Slider, TrackEndsTest,
    testing::Values(
        EndsRow{"viewer_slider_stretched_to_a_multiple", 151, 40, 1, true, 20, {26, 126}},
        EndsRow{"scale_round_off_keeps_the_end", 151, 40, 1, false, 20, {26, 125}},
        EndsRow{"inset_zero", 151, 40, 0, true, 20, {25, 135}},
        EndsRow{"odd_scale_uses_the_half_pitch", 151, 40, 1, true, 21, {26, 126}},
        EndsRow{"scale_two_needs_no_stretch", 151, 40, 1, true, 2, {26, 125}},
        EndsRow{"scale_four_stretches_to_even", 151, 40, 1, true, 4, {26, 126}},
        EndsRow{"default_control_default_glyph", 185, 19, 1, true, 20, {15, 175}},
        EndsRow{"empty_track_at_the_limit", 52, 40, 1, true, 20, {26, 26}},
        EndsRow{"one_past_the_limit_stretches", 53, 40, 1, true, 20, {26, 36}},
        EndsRow{"reversed_closes_up_with_scale_round", 40, 40, 1, true, 20, {26, 26}},
        EndsRow{"reversed_stays_with_scale_two", 40, 40, 1, true, 2, {26, 14}},
        EndsRow{"reversed_stays_with_scale_three", 40, 40, 1, true, 3, {26, 14}},
        EndsRow{"reversed_stays_without_scale_round", 40, 40, 1, false, 20, {26, 14}},
        EndsRow{"end_that_would_wrap_collapses_to_the_centre", 20, 40, 1, true, 20, {10, 10}},
        EndsRow{"end_that_would_wrap_without_scale_round", 7, 40, 1, false, 2, {3, 3}},
        EndsRow{"stretch_past_65535_closes_up", 65535, 0, 1, true, 200, {6, 6}}),
    [](const testing::TestParamInfo<EndsRow>& info) { return info.param.name; });

// half is 12 for a long tick and 6 for a short one. The defaulted comparison lets whole vectors be
// compared, order included.
struct Tick {
  int along, half;
  friend bool operator==(const Tick&, const Tick&) = default;
};

std::vector<Tick> Ticks(TrackEnds ends, int scale) {
  std::vector<Tick> out;
  ForEachTick(ends, scale, [&](int along, int half) { out.push_back({along, half}); });
  return out;
}

TEST(Ticks, ViewerSliderHasElevenAlternatingTicks) {
  const std::vector<Tick> expected{{26, 12}, {36, 6}, {46, 12}, {56, 6},  {66, 12}, {76, 6},
                                   {86, 12}, {96, 6}, {106, 12}, {116, 6}, {126, 12}};
  EXPECT_EQ(Ticks({26, 126}, 20), expected);
}

// Ticks step by half the scale, 21 / 2 = 10, but a long one needs a distance from the start that
// is a multiple of 21. Of the distances 0, 10, up to 100, only 0 is.
TEST(Ticks, OddScaleMakesOnlyTheFirstTickLong) {
  const auto ticks = Ticks({26, 126}, 21);
  ASSERT_EQ(ticks.size(), 11u);
  EXPECT_EQ(ticks.front(), (Tick{26, 12}));
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i].half, 6) << ticks[i].along;
}

TEST(Ticks, ScaleTwoTicksEveryPixelEverySecondLong) {
  EXPECT_EQ(Ticks({10, 14}, 2), (std::vector<Tick>{{10, 12}, {11, 6}, {12, 12}, {13, 6}, {14, 12}}));
}

TEST(Ticks, LastTickMayFallShortOfAnUnroundedEnd) {
  const auto ticks = Ticks({26, 125}, 20);
  ASSERT_EQ(ticks.size(), 10u);
  EXPECT_EQ(ticks.back().along, 116);
}

TEST(Ticks, EmptyAndReversedTracksDrawOnlyTheStartTick) {
  EXPECT_EQ(Ticks({26, 26}, 20), (std::vector<Tick>{{26, 12}}));
  EXPECT_EQ(Ticks({26, 14}, 2), (std::vector<Tick>{{26, 12}}));
}

// Position 0 lies at the track's end. Position 1 is 100 / 6 = 16.67 before the end at 126, so its
// centre is 109.33; less half the thumb, 20, that rounds to 89.
TEST(ThumbPlace, ViewerSliderValuesFromTopToBottom) {
  const int expected[] = {106, 89, 73, 56, 39, 23, 6};  // positions 0..6
  for (int position = 0; position <= 6; ++position) {
    EXPECT_EQ(ThumbOffset(6, position, {26, 126}, 40), expected[position]) << position;
  }
}

TEST(ThumbPlace, EmptyTrackPutsEveryValueOnTheStart) {
  for (int position : {0, 3, 6}) EXPECT_EQ(ThumbOffset(6, position, {26, 26}, 40), 6);
}

struct PointerRow {
  const char* name;
  int pointer;
  TrackEnds ends;
  int range;
  int expected;
};

class PointerTest : public testing::TestWithParam<PointerRow> {};

TEST_P(PointerTest, GivesPosition) {
  const PointerRow& r = GetParam();
  const auto value = PositionAt(r.pointer, r.ends, r.range);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, r.expected);
}

// The ties fit rounding the distance from the start and taking it from the range: pointer 51 is
// 1.5 steps along, which rounds to 2 and gives 6 - 2 = 4. In the last row 32767.5 rounds to 32768
// and leaves 32767; rounding the position itself would give 32768.
INSTANTIATE_TEST_SUITE_P(
    Slider, PointerTest,
    testing::Values(PointerRow{"at_track_start", 26, {26, 126}, 6, 6},
                    PointerRow{"far_above", -500, {26, 126}, 6, 6},
                    PointerRow{"centre", 76, {26, 126}, 6, 3},
                    PointerRow{"at_track_end", 126, {26, 126}, 6, 0},
                    PointerRow{"far_below", 4000, {26, 126}, 6, 0},
                    PointerRow{"tie_rounds_down_to_even", 51, {26, 126}, 6, 4},
                    PointerRow{"tie_rounds_up_to_even", 101, {26, 126}, 6, 2},
                    PointerRow{"reversed_track_always_zero", 20, {26, 14}, 6, 0},
                    PointerRow{"reversed_track_above", 0, {26, 14}, 100, 0},
                    PointerRow{"large_range_mid_tie", 126, {26, 226}, 65535, 32767}),
    [](const testing::TestParamInfo<PointerRow>& info) { return info.param.name; });

// A zero length leaves nothing to divide by, so the answer is an empty optional and not position
// 0.
TEST(PointerValue, EmptyTrackHasNoValue) { EXPECT_FALSE(PositionAt(26, {26, 26}, 6).has_value()); }

TEST(PointerValue, PointerOnAThumbCentreGivesItsValueBack) {
  // Whatever the track and range, pressing on the centre of a placed thumb reads its value.
  for (TrackEnds ends : {TrackEnds{26, 126}, TrackEnds{15, 175}, TrackEnds{6, 1006}}) {
    for (int range : {5, 6, 7, 100, 255}) {
      for (int position = 0; position <= range; ++position) {
        const int centre = ThumbOffset(range, position, ends, 40) + 20;
        const auto back = PositionAt(centre, ends, range);
        ASSERT_TRUE(back.has_value());
        // A thumb placed by rounding sits within half a pixel of its place, so on tracks
        // coarser than one pixel a value reads back exactly.
        if (ends.Length() >= range) {
          // With 100 pixels for a range of 255, neighbouring positions share a pixel, so there
          // only the presence of a value is checked.
          EXPECT_EQ(*back, position) << range << " " << position;
        }
      }
    }
  }
}

}  // namespace
