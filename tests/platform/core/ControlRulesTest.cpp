// The mouse rules of controls on a fake backend, with no toolkit: a test plays the toolkit's
// events and reads what the control reported, in order. ControlsTest and the slider's tests
// meet the same rules through Qt's real routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Controls.h"
#include "tests/support/FakeBackend.h"

namespace {

using namespace platform;

// One event the toolkit delivers to a 10 × 10 control.
struct Step {
  // DoublePress shares a branch with Press and differs only in the flag passed on. GrabLost stands
  // for the toolkit taking the mouse away, so its button, shift and position are never read.
  enum Kind { Press, DoublePress, Release, Move, GrabLost } kind;
  TMouseButton button = mbLeft;
  TShiftState shift = 0;  // keys and buttons held, as the toolkit reports them after the event
  TPoint pos{};
};

// The held state must already include the button going down, as in ssLeft for a left press, while
// a release defaults to none because its button is up by then.
Step Press(TMouseButton b, int x, int y, TShiftState held) { return {Step::Press, b, held, {x, y}}; }
Step Release(TMouseButton b, int x, int y, TShiftState held = 0) { return {Step::Release, b, held, {x, y}}; }
// The button is only a filler here: the test passes a move's shift and position to the control,
// nothing else.
Step Move(int x, int y, TShiftState held) { return {Step::Move, mbLeft, held, {x, y}}; }

// The reported list is the whole log, so a surplus report fails a case just as a missing or
// misplaced one does.
struct MouseCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> reported;
};

const char* NameOf(TMouseButton b) { return b == mbLeft ? "L" : b == mbRight ? "R" : "M"; }

class MouseRules : public testing::TestWithParam<MouseCase> {};

// Each case gets a fresh backend and control. The backend is declared first so that it outlives
// the control.
TEST_P(MouseRules, TheControlReportsWhatTheRulesSay) {
  testsupport::FakeBackend backend;
  TControl control(nullptr);
  // Points 0 to 9 lie on the control in either direction, and 10 is already outside.
  control.SetBounds(0, 0, 10, 10);
  std::vector<std::string> log;
  auto at = [](int x, int y) {
    std::string place(" ");
    place += std::to_string(x);
    place += ',';
    place += std::to_string(y);
    return place;
  };
  // The double-click step carries only ssLeft in its shift, so the word "double" appears only if
  // the control itself turns the press flag into ssDouble.
  control.OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    log.push_back(std::string("down ") + NameOf(b) + ((s & ssDouble) ? " double" : "") + at(x, y));
  };
  control.OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    log.push_back(std::string("up ") + NameOf(b) + at(x, y));
  };
  control.OnMouseMove = [&](TObject*, TShiftState, int x, int y) { log.push_back("move" + at(x, y)); };
  control.OnClick = [&](TObject*) { log.push_back("click"); };
  for (const Step& s : GetParam().steps) {
    switch (s.kind) {
      case Step::Press:
      case Step::DoublePress:
        control.HandleMousePress(s.button, s.shift, s.pos, s.kind == Step::DoublePress);
        break;
      case Step::Release:
        control.HandleMouseRelease(s.button, s.shift, s.pos);
        break;
      case Step::Move:
        control.HandleMouseMove(s.shift, s.pos);
        break;
      case Step::GrabLost:
        // This call is static and names no control, so it must find the one being dragged and
        // report the button-up at the last place that control saw.
        TControl::CancelDrags();
        break;
    }
  }
  EXPECT_EQ(log, GetParam().reported);
}

// A left press starts a drag, which keeps moves and releases coming from outside: after a press at
// 5,5 the move to -7,40 is reported, but the one to -8,40 after the release is not. Without a
// drag, a right release at -1,1 is dropped and a middle one at 9,9 counts. When a move arrives
// with no left button held during a drag, the missed button-up is made good first, at 5,5, and
// then the move to 6,6 is reported.
INSTANTIATE_TEST_SUITE_P(
    Controls, MouseRules,
    testing::Values(
        MouseCase{"ClickIsReportedBeforeTheButtonUp",
                  {Press(mbLeft, 2, 3, ssLeft), Release(mbLeft, 4, 5)},
                  {"down L 2,3", "click", "up L 4,5"}},
        MouseCase{"LeftReleaseOutsideIsNoClick",
                  {Press(mbLeft, 2, 3, ssLeft), Release(mbLeft, 10, 5)},
                  {"down L 2,3", "up L 10,5"}},
        MouseCase{"SecondPressOfADoubleClickIsADownWithNoClick",
                  {Press(mbLeft, 1, 1, ssLeft), Release(mbLeft, 1, 1), {Step::DoublePress, mbLeft, ssLeft, {1, 1}},
                   Release(mbLeft, 1, 1)},
                  {"down L 1,1", "click", "up L 1,1", "down L double 1,1", "up L 1,1"}},
        MouseCase{"RightReleaseCountsOnlyOverTheControl",
                  {Press(mbRight, 1, 1, ssRight), Release(mbRight, -1, 1), Press(mbMiddle, 1, 1, ssMiddle),
                   Release(mbMiddle, 9, 9)},
                  {"down R 1,1", "down M 1,1", "up M 9,9"}},
        MouseCase{"RightReleaseCountsAnywhereDuringALeftDrag",
                  {Press(mbLeft, 1, 1, ssLeft), Press(mbRight, 1, 1, ssLeft | ssRight),
                   Release(mbRight, 30, 1, ssLeft), Release(mbLeft, 30, 1)},
                  {"down L 1,1", "down R 1,1", "up R 30,1", "up L 30,1"}},
        MouseCase{"MovesCountOverTheControlOrDuringALeftDrag",
                  {Move(20, 1, 0), Move(9, 9, 0), Press(mbLeft, 5, 5, ssLeft), Move(-7, 40, ssLeft),
                   Release(mbLeft, -7, 40), Move(-8, 40, 0)},
                  {"move 9,9", "down L 5,5", "move -7,40", "up L -7,40"}},
        MouseCase{"ALostGrabEndsTheDragAtOnceAtTheLastPlace",
                  {Press(mbLeft, 5, 5, ssLeft), Move(7, 8, ssLeft), {Step::GrabLost}, Release(mbLeft, 7, 8),
                   Move(20, 20, 0)},
                  {"down L 5,5", "move 7,8", "up L 7,8"}},
        MouseCase{"ALeftButtonThatCameUpUnseenEndsTheDrag",
                  {Press(mbLeft, 5, 5, ssLeft), Move(6, 6, 0)},
                  {"down L 5,5", "up L 5,5", "move 6,6"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A click is reported before its button-up, so the control is already gone when the button-up
// would be due. The release code must notice this and touch no member after the click handler
// returns.
TEST(ControlRules, AClickHandlerMayFreeItsControl) {
  testsupport::FakeBackend backend;
  auto* control = new TControl(nullptr);
  control->SetBounds(0, 0, 10, 10);
  bool up = false;
  // The pointer is captured by value and the handler does nothing after the delete, which also
  // destroys the control's own handlers.
  control->OnClick = [control](TObject*) { delete control; };
  control->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { up = true; };
  control->HandleMousePress(mbLeft, ssLeft, {1, 1}, false);
  control->HandleMouseRelease(mbLeft, 0, {1, 1});
  EXPECT_FALSE(up) << "the freed control reported its button-up";
}

TEST(ControlRules, ThePeerIsShownOnlyWhileTheControlIsVisibleAndHasAParent) {
  testsupport::FakeBackend backend;
  TWinControl parent(nullptr);
  TControl child(nullptr);
  // The cast holds because the fake backend is in place before the child is made and so supplies
  // its peer.
  auto& peer = static_cast<testsupport::FakeControl&>(*child.Peer());
  child.SetBounds(3, 4, 20, 10);
  EXPECT_FALSE(peer.Shown);
  child.SetParent(&parent);
  EXPECT_TRUE(peer.Shown);
  EXPECT_EQ(peer.Parent, parent.Peer());
  // The size becomes right and bottom edges: 3 + 20 = 23 and 4 + 10 = 14. These bounds were set
  // before there was a parent, and must still have reached the peer.
  EXPECT_EQ(peer.Bounds, (TRect{3, 4, 23, 14}));
  child.SetVisible(false);
  EXPECT_FALSE(peer.Shown);
  child.SetVisible(true);
  // The child is visible again at this point, so only the lost parent can account for the hidden
  // peer.
  child.SetParent(nullptr);
  EXPECT_FALSE(peer.Shown);
  EXPECT_EQ(peer.Parent, nullptr);
}

}  // namespace
