// Dragging the slider's thumb with real mouse input through the window, and the events the
// slider reports for it.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Guard.h"
#include "slider/UNewTrackBar.h"
#include "tests/support/SliderOnHost.h"
#include "tests/support/Toolkit.h"

namespace {

using namespace platform;
using slider::TNewTrackBar;
using testing_support::TestHost;
using testing_support::ui::DoubleClick;
using testing_support::ui::DragTo;
using testing_support::ui::Move;
using testing_support::ui::Press;
using testing_support::ui::Release;
using testing_support::ui::Settle;

// The viewer's slider (50 × 151, 32 × 40 thumb, Range 6) at Position 3, with every event
// recorded in order as "Down L", "Move 4", "Click", "Up L".
class Drag : public testing::Test, protected testing_support::SliderOnHost {
 protected:
  Drag() {
    SetExceptionSink([this](const std::exception& e, TReport) { errors.push_back(e.what()); });
    LikeTheViewers();
    slider->SetBounds(10, 10, 50, 151);
    slider->SetPosition(3);
    Settle();
  }
  ~Drag() override {
    EXPECT_TRUE(errors.empty()) << errors.front();
    SetExceptionSink(nullptr);
  }

  // The thumb's centre in the slider's coordinates at the current layout.
  TPoint ThumbCentre() const { return {slider->Thumb()->Left() + 16, slider->Thumb()->Top() + 20}; }

  using Log = std::vector<std::string>;
  testing_support::EventRecorder events{*slider};
  Log& log = events.log;
  std::vector<bool>& draggingAt = events.draggingAt;  // Dragging when each event fired
  std::vector<std::string> errors;
};

struct PointerRow {
  const char* name;
  int y;  // the pointer's height on the slider
  Word position;
  int top;
};

class PointerValue : public Drag, public testing::WithParamInterface<PointerRow> {};

TEST_P(PointerValue, MovesThumbToTheNearestValue) {
  const PointerRow& r = GetParam();
  ASSERT_EQ(slider->Thumb()->Top(), 56);
  // Pressed low on the thumb: the toolkit passes on no move to where the pointer already is.
  Press(*slider, {25, 90});
  DragTo(*slider, {25, r.y});
  EXPECT_EQ(slider->Position(), r.position);
  EXPECT_EQ(slider->Thumb()->Left(), 9);
  EXPECT_EQ(slider->Thumb()->Top(), r.top);
  EXPECT_EQ(log, (Log{"Down L", "Move " + std::to_string(r.position)}));
  Release(*slider, {25, r.y});
  EXPECT_FALSE(slider->Dragging());
}

INSTANTIATE_TEST_SUITE_P(NewTrackBar, PointerValue,
                         testing::Values(PointerRow{"above_the_track", 3, 6, 6}, PointerRow{"track_start", 26, 6, 6},
                                         PointerRow{"tie_one_and_a_half", 51, 4, 39}, PointerRow{"centre", 76, 3, 56},
                                         PointerRow{"tie_four_and_a_half", 101, 2, 73},
                                         PointerRow{"track_end", 126, 0, 106}, PointerRow{"below_the_track", 150, 0, 106}),
                         [](const testing::TestParamInfo<PointerRow>& info) { return info.param.name; });

TEST_F(Drag, FarBeyondTheEndsKeepsTheEndValuesAndStillFires) {
  Press(*slider, ThumbCentre());
  DragTo(*slider, {25, -100});
  EXPECT_EQ(slider->Position(), 6);
  DragTo(*slider, {-300, -400});
  EXPECT_EQ(slider->Position(), 6);
  EXPECT_EQ(slider->Thumb()->Top(), 6);
  DragTo(*slider, {25, 500});
  EXPECT_EQ(slider->Position(), 0);
  DragTo(*slider, {400, 900});
  EXPECT_EQ(slider->Position(), 0);
  EXPECT_EQ(slider->Thumb()->Top(), 106);
  EXPECT_EQ(slider->Thumb()->Left(), 9);
  Release(*slider, {400, 900});
  EXPECT_EQ(log, (Log{"Down L", "Move 6", "Move 6", "Move 0", "Move 0", "Up L"}));
}

TEST_F(Drag, ReleaseOnTheMovedThumbClicksBeforeTheButtonUp) {
  Press(*slider, {25, 76});
  DragTo(*slider, {25, 51});  // the thumb jumps to rows 39..78
  DragTo(*slider, {25, 60});
  Release(*slider, {25, 60});
  EXPECT_EQ(log, (Log{"Down L", "Move 4", "Move 4", "Click", "Up L"}));
  // Dragging holds from the press until the button-up, the click included.
  EXPECT_EQ(draggingAt, (std::vector<bool>{true, true, true, true, false}));
  EXPECT_EQ(slider->Thumb()->Top(), 39);  // nothing repaints: the last move's place stays
}

TEST_F(Drag, ReleaseAwayFromTheThumbEndsTheDragWithoutAClick) {
  Press(*slider, {25, 76});
  DragTo(*slider, {25, 200});
  Release(*slider, {25, 200});
  EXPECT_EQ(log, (Log{"Down L", "Move 0", "Up L"}));
  EXPECT_FALSE(slider->Dragging());
  Move(*slider, {25, 126}, 0);
  EXPECT_EQ(log.size(), 3u);
}

struct OtherButtonRow {
  const char* name;
  TMouseButton button;
  TShiftState held;  // the button, as a move reports it
  TPoint release;
  std::vector<std::string> log;
};

class OtherButton : public Drag, public testing::WithParamInterface<OtherButtonRow> {};

TEST_P(OtherButton, ReportsButNeverDrags) {
  const OtherButtonRow& r = GetParam();
  Press(*slider, {25, 76}, r.button);
  Move(*slider, {25, 30}, r.held);
  Release(*slider, r.release, r.button);
  EXPECT_EQ(log, r.log);
  for (bool dragging : draggingAt) EXPECT_FALSE(dragging);
  EXPECT_FALSE(slider->Dragging());
  EXPECT_EQ(slider->Position(), 3);
  EXPECT_EQ(slider->Thumb()->Top(), 56);
}

INSTANTIATE_TEST_SUITE_P(
    NewTrackBar, OtherButton,
    testing::Values(OtherButtonRow{"right_released_on_the_thumb", mbRight, ssRight, {25, 76}, {"Down R", "Up R"}},
                    OtherButtonRow{"right_released_away", mbRight, ssRight, {25, 140}, {"Down R"}},
                    OtherButtonRow{"middle_released_on_the_thumb", mbMiddle, ssMiddle, {25, 76}, {"Down M", "Up M"}}),
    [](const testing::TestParamInfo<OtherButtonRow>& info) { return info.param.name; });

TEST_F(Drag, MovingWithoutTheLeftButtonDoesNothing) {
  Move(*slider, {25, 76}, 0);
  Move(*slider, {25, 30}, 0);
  Move(*slider, {25, 80}, ssRight);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(slider->Position(), 3);
  EXPECT_EQ(slider->Thumb()->Top(), 56);
}

TEST_F(Drag, DoubleClickReportsItsSecondPressWithoutAClick) {
  DoubleClick(*slider, {25, 76});
  EXPECT_EQ(log, (Log{"Down L", "Click", "Up L", "Down L", "Up L"}));
  EXPECT_EQ(draggingAt, (std::vector<bool>{true, true, false, true, false}));
}

// Ways the pointer grab goes away in the middle of a left drag.
struct LostGrabRow {
  const char* name;
  std::function<void(TestHost&, TNewTrackBar&)> lose;
};

class LostGrab : public Drag, public testing::WithParamInterface<LostGrabRow> {};

TEST_P(LostGrab, EndsTheDragWithAButtonUpAndNoClick) {
  Press(*slider, {25, 76});
  DragTo(*slider, {25, 51});
  ASSERT_EQ(log, (Log{"Down L", "Move 4"}));
  GetParam().lose(host, *slider);
  EXPECT_EQ(log, (Log{"Down L", "Move 4", "Up L"}));
  EXPECT_FALSE(slider->Dragging());
  EXPECT_EQ(slider->Position(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    NewTrackBar, LostGrab,
    testing::Values(LostGrabRow{"window_hidden", [](TestHost& host, TNewTrackBar&) { testing_support::ui::HideWindow(host); }},
                    LostGrabRow{"window_deactivated",
                                [](TestHost&, TNewTrackBar&) { testing_support::ui::ActivateAnotherWindow(); }},
                    LostGrabRow{"button_came_up_unseen",
                                [](TestHost&, TNewTrackBar& s) {
                                  // A move over the thumb with no button held, then the late
                                  // release, which must not end the drag a second time.
                                  Move(s, {25, 60}, 0);
                                  Release(s, {25, 60});
                                }}),
    [](const testing::TestParamInfo<LostGrabRow>& info) { return info.param.name; });

// Another control of the window that comes and goes (as an announcement does) takes no
// grab: the drag goes on.
TEST_F(Drag, AnotherControlHiddenDuringTheDragLeavesItAlone) {
  auto* other = new platform::TImage(&host);
  other->SetParent(&host);
  other->SetBounds(0, 0, 10, 10);
  Press(*slider, {25, 76});
  DragTo(*slider, {25, 51});
  other->SetVisible(false);
  other->SetVisible(true);
  testing_support::ui::ProcessEvents();
  DragTo(*slider, {25, 26});
  EXPECT_TRUE(slider->Dragging());
  EXPECT_EQ(log, (Log{"Down L", "Move 4", "Move 6"}));
}

TEST_F(Drag, HorizontalDragFollowsXAndLeavesTopAlone) {
  slider->SetOrientation(slider::trHorizontal);  // 151 × 50: track 22 to 132, thumb 32 wide
  Settle();
  ASSERT_EQ(slider->TrackStart(), 22);
  ASSERT_EQ(slider->TrackEnd(), 132);
  ASSERT_EQ(slider->Thumb()->Left(), 61);  // Round(3 / 6 × 110 + 22 − 16)
  ASSERT_EQ(slider->Thumb()->Top(), 5);
  Press(*slider, {70, 20});
  DragTo(*slider, {22, 60});
  EXPECT_EQ(slider->Position(), 6);
  EXPECT_EQ(slider->Thumb()->Left(), 6);
  Settle();
  // The repaint after the press laid the thumb out once; a resize now leaves it where it is.
  slider->SetHeight(90);
  Settle();
  ASSERT_FALSE(slider->LayoutStale());
  ASSERT_EQ(slider->Thumb()->Top(), 5);
  DragTo(*slider, {95, 0});  // 6 − Round(73 / 110 × 6) = 2
  EXPECT_EQ(slider->Position(), 2);
  EXPECT_EQ(slider->Thumb()->Left(), 79);  // Round(4 / 6 × 110 + 6)
  EXPECT_EQ(slider->Thumb()->Top(), 5);     // a horizontal move does not centre it across
  Release(*slider, {95, 0});
  EXPECT_EQ(log, (Log{"Down L", "Move 6", "Move 2", "Up L"}));
}

TEST_F(Drag, EmptyTrackIgnoresMoves) {
  slider->SetHeight(52);
  slider->SetPosition(2);  // a resize alone leaves the thumb where it was
  Settle();
  ASSERT_EQ(slider->TrackStart(), slider->TrackEnd());
  ASSERT_EQ(slider->Thumb()->Top(), 6);
  Press(*slider, {25, 26});
  DragTo(*slider, {25, 10});
  DragTo(*slider, {25, 45});
  Release(*slider, {25, 26});
  EXPECT_EQ(log, (Log{"Down L", "Click", "Up L"}));
  EXPECT_EQ(slider->Position(), 2);
  EXPECT_EQ(slider->Thumb()->Top(), 6);
}

TEST_F(Drag, ReversedTrackGivesZeroOnEveryMove) {
  slider->SetHeight(40);
  slider->SetScaleRound(false);
  slider->SetPosition(6);
  Settle();
  ASSERT_GT(slider->TrackStart(), slider->TrackEnd());
  ASSERT_EQ(slider->Thumb()->Top(), 6);
  Press(*slider, {25, 20});
  for (int y : {-50, 0, 14, 20, 26, 39, 200}) {
    DragTo(*slider, {25, y});
    EXPECT_EQ(slider->Position(), 0) << y;
    EXPECT_EQ(slider->Thumb()->Top(), -6) << y;  // Round(−12 + 26 − 20)
  }
  Release(*slider, {25, 200});
  EXPECT_EQ(log.size(), 9u);
  EXPECT_EQ(log[1], "Move 0");
  EXPECT_EQ(log.back(), "Up L");
}

TEST_F(Drag, ClickHandlerMayFreeTheSlider) {
  bool freed = false;
  TNewTrackBar* raw = slider.release();
  raw->SetOnCurseurClick([raw, flag = &freed](TObject*) {
    // The handler itself goes with the slider: keep what it needs on the stack.
    TNewTrackBar* victim = raw;
    bool* done = flag;
    delete victim;
    *done = true;
  });
  // The recorder compares senders with slider, which no longer names the control.
  raw->SetOnCurseurDown(nullptr);
  raw->SetOnCurseurUp([&](TObject*, TMouseButton) { log.push_back("Up after free"); });
  Press(*raw, {25, 76});
  Release(*raw, {25, 76});
  Settle();
  EXPECT_TRUE(freed);
  EXPECT_TRUE(log.empty());
}

// A handler may free the slider that fires it while the slider is driven by a call, as by
// the pointer; under AddressSanitizer a slider that goes on after the handler fails here.
struct FreedByRow {
  const char* Name;
  bool InDown;        // freed by OnCurseurDown, else by OnCurseurMove
  bool ThroughValue;  // driven as an assistive technology sets the value, else by DragTo
};

class FreedBy : public Drag, public testing::WithParamInterface<FreedByRow> {};

TEST_P(FreedBy, AHandlerMayFreeTheSliderItDrives) {
  const FreedByRow& r = GetParam();
  bool freed = false;
  TNewTrackBar* raw = slider.release();
  auto free = [raw, flag = &freed] {
    TNewTrackBar* victim = raw;
    bool* done = flag;
    delete victim;
    *done = true;
  };
  raw->SetOnCurseurDown([free, r](TObject*, TMouseButton) { if (r.InDown) free(); });
  raw->SetOnCurseurMove([free, r](TObject*, Word) { if (!r.InDown) free(); });
  raw->SetOnCurseurUp([&](TObject*, TMouseButton) { log.push_back("Up after free"); });
  if (r.ThroughValue) {
    raw->SetAccessibleValueTo(5);
  } else {
    raw->DragTo(5);
  }
  Settle();
  EXPECT_TRUE(freed);
  EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(NewTrackBar, FreedBy,
                         testing::Values(FreedByRow{"DownByDragTo", true, false},
                                         FreedByRow{"MoveByDragTo", false, false},
                                         FreedByRow{"DownByValue", true, true},
                                         FreedByRow{"MoveByValue", false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Driving the slider by a call (keys, an assistive technology) as a drag of the thumb would.
TEST_F(Drag, DragToIsADragOfTheThumbToThatValue) {
  ASSERT_EQ(slider->Thumb()->Top(), 56);
  EXPECT_TRUE(slider->DragTo(5));
  EXPECT_TRUE(slider->Dragging());
  EXPECT_TRUE(slider->DraggingByCall());
  EXPECT_EQ(slider->Position(), 5);
  EXPECT_EQ(slider->Thumb()->Top(), 23);  // where a pointer drag to 5 puts it
  EXPECT_EQ(slider->Thumb()->Left(), 9);
  EXPECT_TRUE(slider->DragTo(5));  // the same value is reported again, as a move within a notch is
  EXPECT_TRUE(slider->DragTo(200));  // capped at Range
  EXPECT_EQ(slider->Position(), 6);
  EXPECT_EQ(slider->Thumb()->Top(), 6);
  slider->EndDrag();
  EXPECT_FALSE(slider->Dragging());
  EXPECT_FALSE(slider->DraggingByCall());
  slider->EndDrag();  // no drag: nothing
  EXPECT_EQ(log, (Log{"Down L", "Move 5", "Move 5", "Move 6", "Up L"}));
  EXPECT_EQ(draggingAt, (std::vector<bool>{true, true, true, true, false}));
}

TEST_F(Drag, DragToAndEndDragLeaveAPointerDragAlone) {
  Press(*slider, ThumbCentre());
  DragTo(*slider, {25, 120});
  ASSERT_EQ(slider->Position(), 0);
  EXPECT_FALSE(slider->DragTo(6));
  slider->EndDrag();
  EXPECT_TRUE(slider->Dragging());
  EXPECT_EQ(slider->Position(), 0);
  Release(*slider, {25, 120});
  EXPECT_EQ(log, (Log{"Down L", "Move 0", "Click", "Up L"}));
}

TEST_F(Drag, PointerPressEndsADragByCallFirst) {
  ASSERT_TRUE(slider->DragTo(4));
  // The thumb stands at Position 4 now; the pointer takes it there.
  Press(*slider, ThumbCentre());
  EXPECT_TRUE(slider->Dragging());
  EXPECT_FALSE(slider->DraggingByCall());
  DragTo(*slider, {25, 26});
  Release(*slider, {25, 26});
  EXPECT_EQ(log, (Log{"Down L", "Move 4", "Up L", "Down L", "Move 6", "Click", "Up L"}));
}

TEST_F(Drag, PointerMovesOverTheThumbLeaveADragByCallAlone) {
  ASSERT_TRUE(slider->DragTo(2));
  const TPoint centre = ThumbCentre();
  Move(*slider, centre, 0);
  Move(*slider, {centre.X, centre.Y - 30}, 0);
  EXPECT_EQ(slider->Position(), 2);
  slider->EndDrag();
  EXPECT_EQ(log, (Log{"Down L", "Move 2", "Up L"}));
}

}  // namespace
