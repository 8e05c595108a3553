// The shuttle's rules on their own (J, K, L): which drag or release each tap asks of the jog
// slider, and where the shuttle holds it after.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "viewer/Shuttle.h"

namespace {

using namespace platform;
using viewer::TJogStep;
using viewer::TShuttle;

struct Press {
  Word Key;
  bool Down = true;  // false: the key comes up
  TJogStep Expect{};
};

Press Down(char key, TJogStep expect) { return {static_cast<Word>(key), true, expect}; }
Press Up(char key) { return {static_cast<Word>(key), false, {}}; }
const TJogStep kNothing{};
const TJogStep kRelease{TJogStep::Release, TShuttle::Centre};
TJogStep To(Word p) { return {TJogStep::Drag, p}; }

struct RuleRow {
  const char* Name;
  std::vector<Press> Presses;
  Word Position;  // where the shuttle holds the jog at the end
};

void PrintTo(const RuleRow& r, std::ostream* out) { *out << r.Name; }

class ShuttleRules : public testing::TestWithParam<RuleRow> {};

TEST_P(ShuttleRules, EachTapMovesTheLatchedNotch) {
  const RuleRow& r = GetParam();
  TShuttle shuttle;
  for (size_t i = 0; i < r.Presses.size(); ++i) {
    const Press& p = r.Presses[i];
    if (p.Down) {
      EXPECT_EQ(shuttle.KeyDown(p.Key), p.Expect) << "press " << i;
    } else {
      shuttle.KeyUp(p.Key);
    }
  }
  EXPECT_EQ(shuttle.Position(), r.Position);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, ShuttleRules,
    testing::Values(
        RuleRow{"LFromRest", {Down('L', To(4)), Up('L')}, 4},
        RuleRow{"LTwiceFaster", {Down('L', To(4)), Up('L'), Down('L', To(5)), Up('L')}, 5},
        RuleRow{"LThriceFastest",
                {Down('L', To(4)), Up('L'), Down('L', To(5)), Up('L'), Down('L', To(6)), Up('L')},
                6},
        RuleRow{"LPastTheFastestStays",
                {Down('L', To(4)), Up('L'), Down('L', To(5)), Up('L'), Down('L', To(6)), Up('L'),
                 Down('L', kNothing)},
                6},
        RuleRow{"JFromRest", {Down('J', To(2)), Up('J'), Down('J', To(1)), Up('J'), Down('J', To(0)), Up('J'),
                              Down('J', kNothing)},
                0},
        // Going back, L latches the first notch forward, not the next one back.
        RuleRow{"LWhileGoingBack", {Down('J', To(2)), Up('J'), Down('J', To(1)), Up('J'), Down('L', To(4))}, 4},
        RuleRow{"JWhileGoingForward", {Down('L', To(4)), Up('L'), Down('L', To(5)), Up('L'), Down('J', To(2))}, 2},
        RuleRow{"KStops", {Down('L', To(4)), Up('L'), Down('K', kRelease)}, 3},
        RuleRow{"KAtRestDoesNothing", {Down('K', kNothing)}, 3},
        // A keyboard repeats a held key as presses: still one tap.
        RuleRow{"AHeldLIsOneTap", {Down('L', To(4)), Down('L', kNothing), Down('L', kNothing), Up('L')}, 4},
        RuleRow{"OtherKeysDoNothing", {Down('A', kNothing), Down('F', kNothing)}, 3}),
    [](const testing::TestParamInfo<RuleRow>& info) { return std::string(info.param.Name); });

TEST(ShuttleKeys, AreJKAndLAloneOrWithShift) {
  EXPECT_TRUE(TShuttle::IsShuttleKey('L', 0));
  EXPECT_TRUE(TShuttle::IsShuttleKey('J', ssShift));
  EXPECT_FALSE(TShuttle::IsShuttleKey('K', ssCtrl)) << "Ctrl+K is no shuttle key";
  EXPECT_FALSE(TShuttle::IsShuttleKey('L', ssAlt)) << "Alt+L is no shuttle key";
  EXPECT_FALSE(TShuttle::IsShuttleKey('F', 0)) << "F presses Fermer";
}

}  // namespace
