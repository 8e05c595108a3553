// The beat's grid: where the next tick falls after a restart, an on-time tick, a late one and
// a long handler.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/BeatGrid.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Us = std::chrono::microseconds;

struct BeatCase {
  const char* name;
  std::chrono::milliseconds interval;
  Us now;                      // from the restart
  std::optional<Us> lastTick;  // when the latest tick's handler returned, from the restart
  Us due;                      // the next tick, from the restart
};
void PrintTo(const BeatCase& c, std::ostream* os) { *os << c.name; }

const BeatCase kBeats[] = {
    {"RightAfterTheRestart", 700ms, 0us, std::nullopt, 700'000us},
    {"JustBeforeTheFirstPoint", 700ms, 699'999us, std::nullopt, 700'000us},
    {"OnAPointTheNextOne", 700ms, 700'000us, std::nullopt, 1'400'000us},
    {"ClockBeforeTheRestart", 700ms, -5'000us, std::nullopt, 700'000us},
    {"TickOnTimeKeepsTheGrid", 700ms, 700'300us, 700'300us, 1'400'000us},
    {"LateTickPassesOverAPointTooClose", 300ms, 580'000us, 580'000us, 900'000us},
    {"EndedHalfAnIntervalBeforeAPoint", 300ms, 450'000us, 450'000us, 900'000us},
    {"HandledSeveralBeatsLate", 500ms, 2'260'000us, 2'260'000us, 3'000'000us},
    {"LongHandlerPushesPastTheNextPoint", 500ms, 1'300'000us, 1'300'000us, 2'000'000us},
    {"LastTickLongAgo", 700ms, 5'000'000us, 700'100us, 5'600'000us},
    {"HalfOfAnOddIntervalRoundsDown", 7ms, 10'500us, 10'500us, 14'000us},
};

class BeatGridTest : public testing::TestWithParam<BeatCase> {};

TEST_P(BeatGridTest, NextTickFallsOnTheGrid) {
  const BeatCase& c = GetParam();
  const TBeatClock::time_point origin = TBeatClock::time_point{} + 1000s;
  std::optional<TBeatClock::time_point> last;
  if (c.lastTick) last = origin + *c.lastTick;
  EXPECT_EQ(NextBeat(origin, c.interval, origin + c.now, last) - origin, c.due);
}

INSTANTIATE_TEST_SUITE_P(Cases, BeatGridTest, testing::ValuesIn(kBeats),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
