// The rule of a timer's beat, in plain arithmetic that every timer of the layer uses, whatever
// wakes it: ticks fall on a grid, the latest restart plus whole intervals, in the monotonic
// clock to the nanosecond.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace platform {

using TBeatClock = std::chrono::steady_clock;

// The next due time of a timer restarted at origin with an interval of whole milliseconds
// (above zero): the first point of the grid later than now, and later than half an interval
// (rounded down to the millisecond) after the latest tick ended, lastTick (none before the
// first tick). On time, that is simply the next point; after a tick handled late, even by
// several beats, or one whose handler ran long, it is the first point far enough on that what
// two ticks show never comes almost at once.
inline TBeatClock::time_point NextBeat(TBeatClock::time_point origin, std::chrono::milliseconds interval,
                                       TBeatClock::time_point now,
                                       std::optional<TBeatClock::time_point> lastTick) {
  TBeatClock::time_point after = now;
  if (lastTick) after = std::max(after, *lastTick + interval / 2);
  const auto since = after - origin;
  if (since < since.zero()) return origin + interval;
  return origin + (since / interval + 1) * interval;
}

}  // namespace platform
