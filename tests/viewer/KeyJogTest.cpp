// The keyboard jog's rules on their own: which drag or release each key asks of the slider.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "viewer/KeyJog.h"

namespace {

using namespace platform;
using viewer::TJogStep;
using viewer::TKeyJog;

// One step of a script fed to the jog: the call to make, its arguments and the step the jog should
// answer with. Key and Shift are read only for Down and Up, PointerDrags only for Down. Expect is
// compared for the other kinds too, and its default means that nothing is asked.
struct Event {
  enum { Down, Up, Spend, Clear } What;
  Word Key = 0;
  bool Shift = false;
  bool PointerDrags = false;
  TJogStep Expect{};
};

Event Down(Word key, TJogStep expect, bool shift = false, bool pointer = false) {
  return {Event::Down, key, shift, pointer, expect};
}
// Takes no pointer flag, as KeyUp has none.
Event Up(Word key, TJogStep expect, bool shift = false) { return {Event::Up, key, shift, false, expect}; }
const TJogStep kNothing{};
const TJogStep kRelease{TJogStep::Release, TKeyJog::Centre};
// Position is a slider position: a single notch up from rest gives 4 and a single notch down gives
// 2.
TJogStep To(Word p) { return {TJogStep::Drag, p}; }

struct Row {
  const char* Name;
  std::vector<Event> Events;
};

// GoogleTest finds this by the argument's type, so it has to stay in Row's namespace. A failing
// case is then printed by its name and not as raw bytes.
void PrintTo(const Row& r, std::ostream* out) { *out << r.Name; }

class KeyJogRules : public testing::TestWithParam<Row> {};

TEST_P(KeyJogRules, EachKeyAsksForItsStep) {
  // One jog lives through the whole row, so each event meets the state left by the ones before it.
  TKeyJog jog;
  int i = 0;
  for (const Event& e : GetParam().Events) {
    TJogStep got;
    switch (e.What) {
      case Event::Down:
        got = jog.KeyDown(e.Key, e.Shift, e.PointerDrags);
        break;
      case Event::Up:
        got = jog.KeyUp(e.Key, e.Shift);
        break;
      case Event::Spend:
        // Spend hands back no step, so got keeps its default. What it did shows only in the events
        // that follow it in the row.
        jog.Spend();
        break;
      case Event::Clear:
        // Clear only tells whether a key was driving the slider; that answer is turned into a step
        // so it can be compared like the others.
        got = jog.Clear() ? kRelease : kNothing;
        break;
    }
    EXPECT_EQ(got.Kind, e.Expect.Kind) << "event " << i;
    // A position matters only for a drag, so the one carried by a release is not compared.
    if (got.Kind == TJogStep::Drag) {
      EXPECT_EQ(got.Position, e.Expect.Position) << "event " << i;
    }
    ++i;
  }
}

const Event kSpend{Event::Spend};
// Copies kRelease, so it must be defined after it.
const Event kClearDriving{Event::Clear, 0, false, false, kRelease};

// Events in a row depend on their order. In the_last_key_pressed_decides, Up drags to 4, Page Down
// takes over with 0, and letting go of Page Down returns to 4 because Up is still held; only the
// last key let go releases the slider. The names become test names, so they must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyJogRules,
    testing::Values(
        Row{"up_one_notch", {Down(VK_UP, To(4)), Up(VK_UP, kRelease)}},
        Row{"down_one_notch", {Down(VK_DOWN, To(2)), Up(VK_DOWN, kRelease)}},
        Row{"shift_up_two", {Down(VK_UP, To(5), true), Up(VK_UP, kRelease, true)}},
        Row{"shift_down_two", {Down(VK_DOWN, To(1), true), Up(VK_DOWN, kRelease, true)}},
        Row{"page_up_three", {Down(VK_PRIOR, To(6)), Up(VK_PRIOR, kRelease)}},
        Row{"page_down_three", {Down(VK_NEXT, To(0)), Up(VK_NEXT, kRelease)}},
        Row{"repeats_change_nothing",
            {Down(VK_UP, To(4)), Down(VK_UP, kNothing), Down(VK_UP, kNothing), Up(VK_UP, kRelease)}},
        Row{"shift_while_holding_moves_and_back",
            {Down(VK_UP, To(4)), Down(VK_SHIFT, To(5), true), Up(VK_SHIFT, To(4)), Up(VK_UP, kRelease)}},
        Row{"shift_leaves_the_page_keys", {Down(VK_PRIOR, To(6)), Down(VK_SHIFT, kNothing, true), Up(VK_PRIOR, kRelease, true)}},
        Row{"the_last_key_pressed_decides",
            {Down(VK_UP, To(4)), Down(VK_NEXT, To(0)), Up(VK_NEXT, To(4)), Up(VK_UP, kRelease)}},
        Row{"letting_go_of_the_first_key_keeps_the_second",
            {Down(VK_UP, To(4)), Down(VK_PRIOR, To(6)), Up(VK_UP, kNothing), Up(VK_PRIOR, kRelease)}},
        Row{"pressed_during_a_pointer_drag_stays_ignored",
            {Down(VK_UP, kNothing, false, true), Down(VK_UP, kNothing), Up(VK_UP, kNothing), Down(VK_UP, To(4))}},
        Row{"spent_when_the_pointer_took_over",
            {Down(VK_UP, To(4)), kSpend, Down(VK_UP, kNothing), Down(VK_SHIFT, kNothing, true), Up(VK_UP, kNothing),
             Down(VK_DOWN, To(2))}},
        Row{"cleared_when_the_keyboard_went_elsewhere",
            {Down(VK_UP, To(4)), kClearDriving, Down(VK_UP, To(4)), Up(VK_UP, kRelease)}},
        Row{"other_keys_are_not_jog_keys",
            {Down(VK_RETURN, kNothing), Down(VK_SPACE, kNothing), Down('F', kNothing), Down(VK_LEFT, kNothing),
             Down(VK_ESCAPE, kNothing), Up(VK_RETURN, kNothing), Down(VK_SHIFT, kNothing, true)}}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.Name); });

}  // namespace
