// The slider control's state: defaults, write rules with their repaint requests, loading from a
// stored definition, when the thumb layout goes stale, and the recolouring of the thumb picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"
#include "slider/NewTrackBarDefinition.h"
#include "slider/UNewTrackBar.h"
#include "tests/support/SliderOnHost.h"
#include "tests/support/Toolkit.h"

namespace {

using namespace platform;
using slider::ReadNewTrackBar;
using slider::TNewTrackBar;
using slider::TNewTrackBarDefinition;
using slider::trHorizontal;
using slider::TTrackBarOrientation;
using slider::trVertical;
using testing_support::kFace;
using testing_support::kShadow;
using testing_support::kLight;
using testing_support::TestHost;
using testing_support::ui::PaintCounter;
using testing_support::ui::PixelOf;
using testing_support::ui::Render;
using testing_support::ui::SchemeRestorer;
using testing_support::ui::Settle;

// Not one of the colours drawn into a glyph below, so a picture pixel that holds it was put there
// by the recolouring.
constexpr TColor kBack = RGBColor(0x12, 0x34, 0x56);
// Each channel survives five-bit storage: 123 >> 3 is 15, and 15 expands to 15 × 8 + 3 = 123. The
// colour can therefore serve as a key in a 15-bit glyph as well.
constexpr TColor kOlive = RGBColor(123, 123, 0);

using Rows = std::vector<std::vector<TColor>>;

// A glyph from rows of colours; the last row is the key row.
std::unique_ptr<TBitmap> GlyphOf(const Rows& rows) {
  // The first row sets the width, so rows must not be empty and no row may be longer than the
  // first. Rows are indexed [y][x]: {{a, b}, {c, d}} puts c at (0, 1).
  auto b = std::make_unique<TBitmap>(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) b->Canvas().SetPixel(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
  }
  return b;
}

// A glyph of one picture colour over a key row of one colour.
std::unique_ptr<TBitmap> SolidGlyph(int w, int h, TColor picture, TColor key) {
  auto b = std::make_unique<TBitmap>(w, h);
  TCanvas& c = b->Canvas();
  c.Brush().Color = picture;
  // Right and bottom edges lie outside the fill. For w = 32 and h = 41 this covers rows 0 to 39,
  // and the second fill covers row 40 alone.
  c.FillRect({0, 0, w, h - 1});
  c.Brush().Color = key;
  c.FillRect({0, h - 1, w, h});
  return b;
}

// A slider shown on a host window, so that repaint requests turn into paints, with its events
// counted.
class SliderOnHost : public testing::Test, protected testing_support::SliderOnHost {
 protected:
  SliderOnHost() {
    slider->SetOnCurseurMove([this](TObject*, Word) { ++moveEvents; });
    slider->SetOnCurseurDown([this](TObject*, TMouseButton) { ++otherEvents; });
    slider->SetOnCurseurUp([this](TObject*, TMouseButton) { ++otherEvents; });
    slider->SetOnCurseurClick([this](TObject*) { ++otherEvents; });
  }

  // Runs act on a settled control and tells how many paints followed.
  int PaintsAfter(const std::function<void()>& act) {
    // Paints still pending from the set-up are flushed before the counter starts, so what it sees
    // comes from act alone. Requests become paints only while the host settles, hence the second
    // Settle. Several requests may merge into one paint, so test the result for none or some, not
    // for an exact number.
    Settle();
    PaintCounter counter(*slider);
    act();
    Settle();
    return counter.Paints();
  }

  int moveEvents = 0;
  int otherEvents = 0;
};

// Without a host nothing repaints, so this reads what the constructor alone leaves: no track ends
// yet, and a thumb still at its own starting size instead of the glyph's 20 × 19.
TEST(NewTrackBarDefaults, NewControlState) {
  TNewTrackBar s(nullptr);
  EXPECT_EQ(s.Width(), 50);
  EXPECT_EQ(s.Height(), 185);
  EXPECT_EQ(s.Orientation(), trVertical);
  EXPECT_EQ(s.Scale(), 20);
  EXPECT_TRUE(s.ScaleRound());
  EXPECT_EQ(s.Position(), 15);
  EXPECT_EQ(s.Range(), 100);
  EXPECT_EQ(s.ScaleColor(), clBtnShadow);
  EXPECT_EQ(s.BackColor(), clBtnFace);
  EXPECT_EQ(s.Color(), s.BackColor());
  EXPECT_EQ(s.Version(), "1.21  Quorvex");
  EXPECT_FALSE(s.Dragging());
  EXPECT_TRUE(s.LayoutStamp());
  EXPECT_TRUE(s.LayoutStale());  // a control made by code is laid out by its first repaint
  EXPECT_EQ(s.TrackStart(), 0);
  EXPECT_EQ(s.TrackEnd(), 0);
  ASSERT_NE(s.Thumb(), nullptr);
  EXPECT_EQ(s.Thumb()->Owner(), &s);
  EXPECT_EQ(s.Thumb()->Parent(), &s);
  EXPECT_EQ(s.Thumb()->Width(), 105);
  EXPECT_EQ(s.Thumb()->Height(), 105);
  EXPECT_EQ(s.Thumb()->Left(), 0);
  EXPECT_EQ(s.Thumb()->Top(), 0);
}

TEST(NewTrackBarDefaults, DefaultGlyphGivesABlackBlock) {
  TNewTrackBar s(nullptr);
  ASSERT_EQ(s.Glyph().Width(), 20);
  ASSERT_EQ(s.Glyph().Height(), 20);
  EXPECT_EQ(s.Glyph().Canvas().Pixel(0, 19), clBlue);
  TBitmap& thumb = const_cast<TBitmap&>(s.ThumbBitmap());
  ASSERT_EQ(thumb.Width(), 20);
  ASSERT_EQ(thumb.Height(), 20);
  // Row 19 is the key row, so only rows 0 to 18 are picture. ASSERT stops at the first wrong
  // pixel, where EXPECT could print 380 failures.
  for (int y = 0; y < 19; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(thumb.Canvas().Pixel(x, y), clBlack) << x << "," << y;
  }
  EXPECT_EQ(thumb.Canvas().Pixel(0, 19), clBlue);  // the key row is kept as it was
}

TEST(NewTrackBarDefaults, VersionIgnoresWrites) {
  TNewTrackBar s(nullptr);
  s.SetVersion("2.0");
  s.SetVersion("");
  EXPECT_EQ(s.Version(), "1.21  Quorvex");
}

TEST_F(SliderOnHost, FirstRepaintLaysOutACodeMadeControl) {
  Settle();
  EXPECT_FALSE(slider->LayoutStale());
  EXPECT_EQ(slider->TrackStart(), 15);
  EXPECT_EQ(slider->TrackEnd(), 175);
  // The thumb takes the glyph's width and its height less the key row, 20 − 1 = 19. Across the
  // track it is centred: (50 − 20) / 2 = 15. Along it, high values lie at the top, so its place
  // follows Range − Position, here 85.
  EXPECT_EQ(slider->Thumb()->Width(), 20);
  EXPECT_EQ(slider->Thumb()->Height(), 19);
  EXPECT_EQ(slider->Thumb()->Left(), 15);
  EXPECT_EQ(slider->Thumb()->Top(), 142);  // Round(85 / 100 × 160 + 15 − 9)
}

// Everything a write rule may touch, read back in one go.
struct Observed {
  Word position, range;
  Byte scale;
  bool scaleRound;
  TTrackBarOrientation orientation;
  int width, height;
  TColor scaleColor, backColor, color;
  std::string version;
  // Covers fields added later too, but operator<< and Observe list the fields by hand and must be
  // extended with them.
  friend bool operator==(const Observed&, const Observed&) = default;
};

// GoogleTest prints both sides of a failed comparison through this. The braces turn Scale into an
// int, because a Byte would be streamed as a character, and std::dec undoes std::hex for whatever
// is printed next.
std::ostream& operator<<(std::ostream& os, const Observed& o) {
  return os << "Position " << o.position << " Range " << o.range << " Scale " << int{o.scale}
            << " ScaleRound " << o.scaleRound << " Orientation " << o.orientation << " " << o.width << "x"
            << o.height << " ScaleColor " << std::hex << o.scaleColor << " BackColor " << o.backColor
            << " Color " << o.color << std::dec << " Version '" << o.version << "'";
}

// Values are matched to the fields by position, not by name. Position and Range share a type, so
// swapping them here would still compile.
Observed Observe(const TNewTrackBar& s) {
  return {s.Position(), s.Range(), s.Scale(), s.ScaleRound(), s.Orientation(), s.Width(), s.Height(),
          s.ScaleColor(), s.BackColor(), s.Color(), s.Version()};
}

struct WriteRow {
  const char* name;
  std::function<void(TNewTrackBar&)> before;
  std::function<void(TNewTrackBar&)> write;
  std::function<void(Observed&)> expect;  // adjusts the state that before left
  bool changes;                           // marks the layout stale and asks for a repaint
};

class WriteRules : public SliderOnHost, public testing::WithParamInterface<WriteRow> {};

// The expected state is derived from what before left, so a row names only the properties that
// should change, and the comparison catches side effects on the rest.
TEST_P(WriteRules, Apply) {
  const WriteRow& r = GetParam();
  if (r.before) r.before(*slider);
  Settle();
  ASSERT_FALSE(slider->LayoutStale());
  Observed expected = Observe(*slider);
  r.expect(expected);

  bool staleAfterWrite = false;
  const int paints = PaintsAfter([&] {
    r.write(*slider);
    // Read before the host settles: the repaint that follows lays the thumb out and clears the
    // mark, so a later read would be false in the changing rows as well.
    staleAfterWrite = slider->LayoutStale();
    EXPECT_EQ(Observe(*slider), expected);
  });
  EXPECT_EQ(staleAfterWrite, r.changes);
  if (r.changes) {
    EXPECT_GT(paints, 0) << "no repaint was requested";
  } else {
    EXPECT_EQ(paints, 0) << "an unchanged value asked for a repaint";
  }
  EXPECT_EQ(moveEvents, 0) << "a write rule fired OnCurseurMove";
  EXPECT_EQ(otherEvents, 0);
}

// For rows whose stored values must stay as before left them. That does not rule out a repaint: a
// write can end up storing the same value and still mark the layout stale.
auto Nothing = [](Observed&) {};

INSTANTIATE_TEST_SUITE_P(
    NewTrackBar, WriteRules,
    testing::Values(
        WriteRow{"position_within_range", nullptr, [](TNewTrackBar& s) { s.SetPosition(40); },
                 [](Observed& o) { o.position = 40; }, true},
        WriteRow{"position_capped_at_range", [](TNewTrackBar& s) { s.SetRange(6); },
                 [](TNewTrackBar& s) { s.SetPosition(200); }, [](Observed& o) { o.position = 6; }, true},
        WriteRow{"position_same_value_returns_at_once", nullptr, [](TNewTrackBar& s) { s.SetPosition(15); },
                 Nothing, false},
        WriteRow{"position_equality_tested_before_the_cap",
                 [](TNewTrackBar& s) {
                   // Range 6 rescales 15 to 1, and the next write lifts it to 6. The 200 under
                   // test differs from 6, so it passes the equality test, is capped to 6 and still
                   // asks for a repaint.
                   s.SetRange(6);
                   s.SetPosition(6);
                 },
                 [](TNewTrackBar& s) { s.SetPosition(200); }, Nothing, true},
        WriteRow{"scale_zero_stores_two", nullptr, [](TNewTrackBar& s) { s.SetScale(0); },
                 [](Observed& o) { o.scale = 2; }, true},
        WriteRow{"scale_one_stores_two", nullptr, [](TNewTrackBar& s) { s.SetScale(1); },
                 [](Observed& o) { o.scale = 2; }, true},
        WriteRow{"scale_one_when_two_still_repaints", [](TNewTrackBar& s) { s.SetScale(2); },
                 [](TNewTrackBar& s) { s.SetScale(1); }, Nothing, true},
        WriteRow{"scale_same_value", nullptr, [](TNewTrackBar& s) { s.SetScale(20); }, Nothing, false},
        WriteRow{"scale_round_off", nullptr, [](TNewTrackBar& s) { s.SetScaleRound(false); },
                 [](Observed& o) { o.scaleRound = false; }, true},
        WriteRow{"scale_round_same_value", nullptr, [](TNewTrackBar& s) { s.SetScaleRound(true); }, Nothing,
                 false},
        WriteRow{"range_rescales_position", nullptr, [](TNewTrackBar& s) { s.SetRange(6); },
                 [](Observed& o) {
                   // The position is rescaled as Position × new Range / old Range: 15 × 6 / 100 =
                   // 0.9.
                   o.range = 6;
                   o.position = 1;  // Round(0.9)
                 },
                 true},
        WriteRow{"range_tie_one_and_a_half_goes_to_two", [](TNewTrackBar& s) { s.SetPosition(25); },
                 [](TNewTrackBar& s) { s.SetRange(6); },
                 [](Observed& o) {
                   // 25 × 6 / 100 = 1.5. Rounding half up would also give 2; the next row tells
                   // the two rules apart.
                   o.range = 6;
                   o.position = 2;
                 },
                 true},
        WriteRow{"range_tie_four_and_a_half_goes_to_four", [](TNewTrackBar& s) { s.SetPosition(75); },
                 [](TNewTrackBar& s) { s.SetRange(6); },
                 [](Observed& o) {
                   // 75 × 6 / 100 = 4.5. Ties go to the even neighbour, 4, where std::round would
                   // give 5.
                   o.range = 6;
                   o.position = 4;
                 },
                 true},
        WriteRow{"range_below_five_stores_five", nullptr, [](TNewTrackBar& s) { s.SetRange(3); },
                 [](Observed& o) {
                   // The rescale uses the raised range: 15 × 5 / 100 = 0.75 gives 1, while the
                   // written 3 would give 0.45 and so 0.
                   o.range = 5;
                   o.position = 1;  // Round(0.75)
                 },
                 true},
        WriteRow{"range_four_when_five_still_repaints", [](TNewTrackBar& s) { s.SetRange(5); },
                 [](TNewTrackBar& s) { s.SetRange(4); }, Nothing, true},
        WriteRow{"range_same_value", nullptr, [](TNewTrackBar& s) { s.SetRange(100); }, Nothing, false},
        WriteRow{"range_rescale_not_capped_at_old_range", [](TNewTrackBar& s) { s.SetPosition(80); },
                 [](TNewTrackBar& s) { s.SetRange(200); },
                 [](Observed& o) {
                   // 80 × 200 / 100 = 160, which a cap at the old range would cut to 100.
                   o.range = 200;
                   o.position = 160;
                 },
                 true},
        WriteRow{"range_product_beyond_32_bits",
                 [](TNewTrackBar& s) {
                   // Range goes first, or the position would be capped at 100.
                   s.SetRange(65535);
                   s.SetPosition(65535);
                 },
                 [](TNewTrackBar& s) { s.SetRange(40000); },  // 65535 × 40000 > 2^31
                 [](Observed& o) {
                   // The product is 2,621,400,000, above the 2,147,483,647 a signed 32-bit integer
                   // holds, so the multiplication needs a wider type. Divided by the old range of
                   // 65535 it gives 40000.
                   o.range = 40000;
                   o.position = 40000;
                 },
                 true},
        WriteRow{"orientation_horizontal_swaps_the_sides", nullptr,
                 [](TNewTrackBar& s) { s.SetOrientation(trHorizontal); },
                 [](Observed& o) {
                   o.orientation = trHorizontal;
                   o.width = 185;
                   o.height = 50;
                 },
                 true},
        WriteRow{"orientation_same_value", nullptr, [](TNewTrackBar& s) { s.SetOrientation(trVertical); },
                 Nothing, false},
        WriteRow{"scale_color_new_value", nullptr, [](TNewTrackBar& s) { s.SetScaleColor(clRed); },
                 [](Observed& o) { o.scaleColor = clRed; }, true},
        WriteRow{"scale_color_same_value", nullptr, [](TNewTrackBar& s) { s.SetScaleColor(clBtnShadow); },
                 Nothing, false},
        WriteRow{"back_color_sets_the_panel_color", nullptr, [](TNewTrackBar& s) { s.SetBackColor(kBack); },
                 [](Observed& o) { o.backColor = o.color = kBack; }, true},
        WriteRow{"back_color_same_value_still_repaints", nullptr,
                 [](TNewTrackBar& s) { s.SetBackColor(clBtnFace); }, Nothing, true},
        WriteRow{"glyph_write_repaints", nullptr,
                 [](TNewTrackBar& s) { s.SetGlyph(*SolidGlyph(10, 10, clRed, clBlue)); }, Nothing, true},
        WriteRow{"version_write_ignored", nullptr, [](TNewTrackBar& s) { s.SetVersion("9.9"); }, Nothing,
                 false}),
    [](const testing::TestParamInfo<WriteRow>& info) { return info.param.name; });

// Which writes rebuild the thumb picture from the glyph, shown by drawing on the glyph
// without writing it first.
struct RebuildRow {
  const char* name;
  std::function<void(TNewTrackBar&)> write;
  bool rebuilds;
};

class ThumbRebuild : public SliderOnHost, public testing::WithParamInterface<RebuildRow> {};

TEST_P(ThumbRebuild, FollowsTheGlyphOnlyWhenRebuilt) {
  const RebuildRow& r = GetParam();
  slider->SetGlyph(*SolidGlyph(20, 20, clRed, clBlue));
  Settle();
  // Drawn past SetGlyph, so the control is not told. (3, 4) lies in the picture, above key row 19,
  // and lime is no key colour, so a rebuild carries it over unchanged.
  slider->Glyph().Canvas().SetPixel(3, 4, clLime);
  EXPECT_EQ(const_cast<TBitmap&>(slider->ThumbBitmap()).Canvas().Pixel(3, 4), clRed)
      << "drawing on the glyph alone rebuilt the thumb";
  r.write(*slider);
  // Read without a Settle, so the rebuild has to happen inside the write itself.
  EXPECT_EQ(const_cast<TBitmap&>(slider->ThumbBitmap()).Canvas().Pixel(3, 4), r.rebuilds ? clLime : clRed);
  // The next layout pass shows what ThumbBitmap holds.
  slider->MarkLayoutStale();
  slider->Invalidate();
  Settle();
  EXPECT_EQ(PixelOf(Render(*slider->Thumb()), 3, 4), r.rebuilds ? clLime : clRed);
}

// glyph_written_with_itself hands the control its own glyph by reference, so the write has to cope
// with source and target being the same bitmap and keep the lime pixel. The last three rows show
// that an unchanged scale colour, a new position and a plain repaint do not read the glyph again.
INSTANTIATE_TEST_SUITE_P(
    NewTrackBar, ThumbRebuild,
    testing::Values(RebuildRow{"back_color_same_value", [](TNewTrackBar& s) { s.SetBackColor(s.BackColor()); }, true},
                    RebuildRow{"scale_color_change", [](TNewTrackBar& s) { s.SetScaleColor(clRed); }, true},
                    RebuildRow{"glyph_written_with_itself", [](TNewTrackBar& s) { s.SetGlyph(s.Glyph()); }, true},
                    RebuildRow{"scale_color_same_value", [](TNewTrackBar& s) { s.SetScaleColor(clBtnShadow); }, false},
                    RebuildRow{"position_write", [](TNewTrackBar& s) { s.SetPosition(40); }, false},
                    RebuildRow{"repaint_alone", [](TNewTrackBar& s) { s.Invalidate(); }, false}),
    [](const testing::TestParamInfo<RebuildRow>& info) { return info.param.name; });

// The layout takes the thumb's size from the glyph, 30 × (31 − 1), not from ThumbBitmap, and the
// two can disagree until a write rebuilds the picture.
TEST_F(SliderOnHost, GlyphResizedWithoutAWriteStillSizesTheThumb) {
  Settle();
  slider->Glyph().SetSize(30, 31);
  slider->SetPosition(40);  // makes the layout stale
  Settle();
  EXPECT_EQ(slider->Thumb()->Width(), 30);
  EXPECT_EQ(slider->Thumb()->Height(), 30);
  EXPECT_EQ(slider->ThumbBitmap().Width(), 20);  // not rebuilt
}

// The viewer's slider: 50 × 151, a 32 × 41 glyph, Range 6, from the definition's Position 3.
class StaleLayout : public SliderOnHost {
 protected:
  StaleLayout() {
    slider->SetBevelOuter(bvNone);
    slider->SetBounds(10, 10, 50, 151);
    slider->SetGlyph(*SolidGlyph(32, 41, clRed, clBlue));
    // Range before Position: the other way round, 3 would be rescaled to 3 × 6 / 100 = 0.18 and
    // end as 0.
    slider->SetRange(6);
    slider->SetPosition(3);
    Settle();
  }
};

// A press toggles the stale mark instead of setting it. The position write has set the mark, the
// press clears it again, and the pending repaint finds nothing to lay out. The value is then 5
// while the thumb stands at the place for 3.
TEST_F(StaleLayout, PressBeforeTheRepaintKeepsTheThumbWhereItWas) {
  ASSERT_EQ(slider->Thumb()->Top(), 56);
  slider->SetPosition(5);
  // y = 76 is the middle of the thumb as it stands, 56 + 20. At the place for 5 it would cover 23
  // to 62, and this point would miss it.
  testing_support::ui::Press(*slider, {25, 76});  // delivered before the pending repaint
  Settle();
  EXPECT_TRUE(slider->Dragging());
  EXPECT_FALSE(slider->LayoutStale());
  EXPECT_EQ(slider->Position(), 5);
  EXPECT_EQ(slider->Thumb()->Top(), 56);

  // The release flips the layout to stale without asking for a repaint; the next one places
  // the thumb at 5.
  testing_support::ui::Release(*slider, {25, 76});
  Settle();
  EXPECT_TRUE(slider->LayoutStale());
  EXPECT_EQ(slider->Thumb()->Top(), 56);
  slider->Invalidate();
  Settle();
  EXPECT_FALSE(slider->LayoutStale());
  EXPECT_EQ(slider->Thumb()->Top(), 23);
}

// A repaint after a resize moves the track's end, but the thumb moves only in a layout pass, and
// the resize does not mark the layout stale. Here the mark is clear, so the same toggle in the
// press sets it, the opposite of its effect in the test above.
TEST_F(StaleLayout, ResizeMovesTheScaleNotTheThumbUntilAPressMakesItStale) {
  slider->SetHeight(251);
  Settle();
  EXPECT_EQ(slider->TrackEnd(), 226);
  EXPECT_EQ(slider->Thumb()->Top(), 56);

  testing_support::ui::Press(*slider, {25, 76});
  Settle();
  ASSERT_TRUE(slider->LayoutStale());
  // The mark outlived the Settle above, so the press asked for no repaint by itself; this one does
  // the layout.
  slider->Invalidate();
  Settle();
  EXPECT_EQ(slider->Thumb()->Top(), 106);  // Round(3 / 6 × 200 + 26 − 20)
  EXPECT_FALSE(slider->LayoutStale());     // fresh for the rest of the drag
  testing_support::ui::Release(*slider, {25, 126});
}

// Loading: the stored properties through their write rules in the recorded order, then Loaded.
TNewTrackBarDefinition ViewerDefinition() {
  TNewTrackBarDefinition d;
  d.Name = "NewTrackBar1";
  d.Left = 10;
  d.Top = 10;
  d.Width = 50;
  d.Height = 151;
  d.BevelOuter = bvNone;
  d.Range = 6;
  return d;
}

struct LoadRow {
  const char* name;
  Word storedPosition, storedRange;
  Word position;
};

class LoadingOrder : public testing::TestWithParam<LoadRow> {};

// Position is written while Range is still the constructor's 100, and is rescaled when the stored
// Range arrives, so the loaded value can differ from the stored one.
TEST_P(LoadingOrder, PositionBeforeRange) {
  const LoadRow& r = GetParam();
  TNewTrackBarDefinition d = ViewerDefinition();
  d.Position = r.storedPosition;
  d.Range = r.storedRange;
  TNewTrackBar s(nullptr);
  ReadNewTrackBar(s, d);
  s.Loaded();
  EXPECT_EQ(s.Range(), r.storedRange);
  EXPECT_EQ(s.Position(), r.position);
}

// Traced: 3 × 6 / 100 = 0.18 gives 0. A stored 15 equals the constructor's position and returns at
// once, then 0.9 gives 1. A stored 150 is capped at 100, then 100 × 200 / 100 gives 200.
INSTANTIATE_TEST_SUITE_P(NewTrackBar, LoadingOrder,
                         testing::Values(LoadRow{"zero_stays_zero", 0, 6, 0},
                                         LoadRow{"three_rescaled_from_the_constructor_range", 3, 6, 0},
                                         LoadRow{"fifteen_returns_at_once_then_rescales", 15, 6, 1},
                                         LoadRow{"capped_at_hundred_then_doubled", 150, 200, 200}),
                         [](const testing::TestParamInfo<LoadRow>& info) { return info.param.name; });

// The definition holds the size as a horizontal slider shows it. Size is written before
// Orientation, whose write rule swaps the sides, so Loaded has to swap them back. Without the
// Loaded call the control would stay 50 × 185.
TEST(NewTrackBarLoading, HorizontalStoredSizeIsSwappedBack) {
  TNewTrackBarDefinition d = ViewerDefinition();
  d.Width = 185;
  d.Height = 50;
  d.Orientation = trHorizontal;
  TNewTrackBar s(nullptr);
  ReadNewTrackBar(s, d);
  EXPECT_EQ(s.Width(), 50);  // the orientation's write rule swapped the stored size
  EXPECT_EQ(s.Height(), 185);
  s.Loaded();
  EXPECT_EQ(s.Orientation(), trHorizontal);
  EXPECT_EQ(s.Width(), 185);
  EXPECT_EQ(s.Height(), 50);
}

TEST(NewTrackBarLoading, StoredVersionIsIgnored) {
  TNewTrackBarDefinition d = ViewerDefinition();
  d.Version = "3.0  Other";
  TNewTrackBar s(nullptr);
  ReadNewTrackBar(s, d);
  s.Loaded();
  EXPECT_EQ(s.Version(), "1.21  Quorvex");
}

// The control has no parent and nothing here asks for a repaint, so the layout checked below comes
// from Loaded.
TEST(NewTrackBarLoading, LoadedLaysOutTheStoredGlyphWithoutARepaint) {
  TNewTrackBarDefinition d = ViewerDefinition();
  d.Position = 0;
  TBitmapData glyph{32, 41, pf15bit, std::vector<TColor>(32 * 41, clWhite)};
  // Pixels runs row by row, so 40 * 32 + x is column x of the key row. Pixel 0 gets the same
  // colour, which makes the top left corner a key pixel that must turn into the background.
  for (int x = 0; x < 32; ++x) glyph.Pixels[40 * 32 + x] = kOlive;
  glyph.Pixels[0] = kOlive;
  d.Glyph = glyph;
  d.BackColor = kBack;
  TNewTrackBar s(nullptr);
  ReadNewTrackBar(s, d);
  s.Loaded();
  EXPECT_EQ(s.Glyph().PixelFormat(), pf15bit);
  EXPECT_EQ(s.TrackStart(), 26);
  EXPECT_EQ(s.TrackEnd(), 126);
  EXPECT_FALSE(s.LayoutStale());
  EXPECT_EQ(s.Thumb()->Width(), 32);
  EXPECT_EQ(s.Thumb()->Height(), 40);
  // (50 − 32) / 2 = 9 across the track; along it, position 0 gives 6 / 6 × 100 + 26 − 20 = 106.
  EXPECT_EQ(s.Thumb()->Left(), 9);
  EXPECT_EQ(s.Thumb()->Top(), 106);
  TBitmap& thumb = const_cast<TBitmap&>(s.ThumbBitmap());
  EXPECT_EQ(thumb.Canvas().Pixel(0, 0), kBack);
  EXPECT_EQ(thumb.Canvas().Pixel(1, 0), clWhite);
}

// Recolouring: each row is a glyph (its last row the key row) and the picture it must become
// on a control whose background is kBack.
struct RecolourRow {
  const char* name;
  TPixelFormat glyphFormat;
  Rows glyph;
  Rows picture;
};

class Recolouring : public testing::TestWithParam<RecolourRow> {};

TEST_P(Recolouring, ReplacesKeyColours) {
  const RecolourRow& r = GetParam();
  TNewTrackBar s(nullptr);
  s.SetBackColor(kBack);
  // The format is set before the write, because SetGlyph copies the picture into the glyph the
  // control owns and the colours are converted to that format on the way in.
  s.Glyph().SetPixelFormat(r.glyphFormat);
  s.SetGlyph(*GlyphOf(r.glyph));
  EXPECT_EQ(s.Glyph().PixelFormat(), r.glyphFormat);  // the owned glyph keeps its format

  TBitmap& thumb = const_cast<TBitmap&>(s.ThumbBitmap());
  const int w = static_cast<int>(r.glyph.front().size());
  const int h = static_cast<int>(r.glyph.size());
  ASSERT_EQ(thumb.Width(), w);
  ASSERT_EQ(thumb.Height(), h);
  for (int y = 0; y < h - 1; ++y) {
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(thumb.Canvas().Pixel(x, y), r.picture[y][x]) << std::hex << "at " << x << "," << y;
    }
  }
  // The expected key row is read from the control's own glyph, where the colours already have the
  // form its format can store.
  for (int x = 0; x < w; ++x) EXPECT_EQ(thumb.Canvas().Pixel(x, h - 1), s.Glyph().Canvas().Pixel(x, h - 1));
}

constexpr TColor kMagenta = clFuchsia;
constexpr TColor kNearOlive = RGBColor(124, 122, 3);  // 5-bit channels as olive's

// Key column 0 stands for the background, 2 for kFace, 3 for kShadow and 4 for kLight. The first
// of equal keys wins, and a colour that matches no key stays. In the 15-bit row olive and its
// neighbour are stored as the same colour, so both become the background, and silver's 192 comes
// back as 24 × 8 + 6 = 198.
INSTANTIATE_TEST_SUITE_P(
    NewTrackBar, Recolouring,
    testing::Values(
        RecolourRow{"five_keys",
                    pfDevice,
                    {{clSilver, kMagenta, clWhite, clBlack, clRed}, {kMagenta, clBlack, clSilver, clGray, clWhite}},
                    {{kFace, kBack, kLight, clBlack, clRed}}},
        RecolourRow{"shadow_key",
                    pfDevice,
                    {{clGray, clSilver, clAqua, kMagenta, clGray}, {kMagenta, clBlack, clSilver, clGray, clWhite}},
                    {{kShadow, kFace, clAqua, kBack, kShadow}}},
        RecolourRow{"equal_keys_first_wins",
                    pfDevice,
                    {{clRed, clSilver, clBlue, clBlack, clRed}, {clRed, clRed, clSilver, clGray, clWhite}},
                    {{kBack, kFace, clBlue, clBlack, kBack}}},
        RecolourRow{"narrower_than_five_missing_keys_match_nothing",
                    pfDevice,
                    {{clSilver, clGray, kMagenta}, {kMagenta, clBlack, clSilver}},
                    {{kFace, clGray, kBack}}},
        RecolourRow{"one_column", pfDevice, {{clGreen}, {clRed}, {clGreen}}, {{kBack}, {clRed}}},
        RecolourRow{"all_keys_olive_keep_the_drawing",
                    pfDevice,
                    {{kOlive, clBlack, clWhite, clSilver, clGray, kNearOlive},
                     {kOlive, kOlive, kOlive, kOlive, kOlive, kOlive}},
                    {{kBack, clBlack, clWhite, clSilver, clGray, kNearOlive}}},
        RecolourRow{"fifteen_bit_glyph_compares_after_expansion",
                    pf15bit,
                    {{kOlive, clBlack, clWhite, clSilver, clGray, kNearOlive},
                     {kOlive, kOlive, kOlive, kOlive, kOlive, kOlive}},
                    {{kBack, clBlack, clWhite, RGBColor(198, 198, 198), RGBColor(132, 132, 132), kBack}}}),
    [](const testing::TestParamInfo<RecolourRow>& info) { return info.param.name; });

// The only row is the key row, so no picture is left: the thumb control is 1 − 1 = 0 high while
// the bitmap keeps its one row.
TEST_F(SliderOnHost, OneRowGlyphGivesAThumbNoRowsTall) {
  slider->SetGlyph(*GlyphOf({{clRed, clBlue, clLime, clBlack}}));
  EXPECT_EQ(slider->ThumbBitmap().Width(), 4);
  EXPECT_EQ(slider->ThumbBitmap().Height(), 1);
  EXPECT_EQ(const_cast<TBitmap&>(slider->ThumbBitmap()).Canvas().Pixel(0, 0), clRed);  // the key row
  Settle();
  EXPECT_EQ(slider->Thumb()->Width(), 4);
  EXPECT_EQ(slider->Thumb()->Height(), 0);
}

TEST_F(SliderOnHost, BackColorRebuildsTheThumbAndASchemeChangeAloneDoesNot) {
  SchemeRestorer restore;
  slider->SetGlyph(*GlyphOf({{clSilver, kMagenta, clBlack}, {kMagenta, clBlack, clSilver}}));
  slider->SetBackColor(kBack);
  Settle();
  // Renders the thumb control itself, so the checks see what is shown and not just what
  // ThumbBitmap holds.
  const auto thumbPixel = [&](int x) { return PixelOf(Render(*slider->Thumb()), x, 0); };
  EXPECT_EQ(thumbPixel(0), kFace);
  EXPECT_EQ(thumbPixel(1), kBack);

  constexpr TColor kGreenish = RGBColor(0x20, 0x80, 0x40);
  slider->SetBackColor(kGreenish);
  Settle();
  EXPECT_EQ(thumbPixel(1), kGreenish);

  testing_support::ui::SetSchemeColor(clBtnFace, RGBColor(0x10, 0x20, 0x30));
  // Even a full layout pass reuses the picture already built, in which the face colour was stored
  // as a plain pixel.
  slider->MarkLayoutStale();
  slider->Invalidate();
  Settle();
  EXPECT_EQ(thumbPixel(0), kFace) << "the thumb was rebuilt by a scheme change";
  // Writing the same colour is enough, because a background write rebuilds without comparing
  // values.
  slider->SetBackColor(kGreenish);
  Settle();
  EXPECT_EQ(thumbPixel(0), RGBColor(0x10, 0x20, 0x30));
}

}  // namespace
