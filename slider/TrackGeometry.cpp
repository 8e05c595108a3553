// Track ends, thumb places and pointer values; floating point in extended precision, rounded
// to nearest with ties to even.
#include "slider/TrackGeometry.h"

namespace slider {
namespace {

// The room kept at each end of the track: half the thumb, a 5-pixel gap and the inset.
int EndRoom(int thumbAlong, int inset) { return thumbAlong / 2 + 5 + inset; }

}  // namespace

TrackEnds ComputeTrackEnds(int extent, int thumbAlong, int inset, bool scaleRound, int scale) {
  TrackEnds ends;
  ends.Start = static_cast<Word>(EndRoom(thumbAlong, inset));
  const int end = extent - EndRoom(thumbAlong, inset);
  if (end < 0) {
    // The 16-bit end would wrap round to the far side of the control; collapse the track to
    // the control's centre instead, so that the thumb stays over the control.
    ends.Start = ends.End = static_cast<Word>(extent / 2);
    return ends;
  }
  ends.End = static_cast<Word>(end);
  const int step = scale / 2;
  if (!scaleRound || step <= 1) return ends;
  const int length = ends.Length();
  if (length < 0) {
    // Adding 1 at a time never meets a multiple while the length stays negative; the end
    // climbs until it meets the start.
    ends.End = ends.Start;
  } else if (const int rest = length % step; rest != 0) {
    const int stretched = ends.End + (step - rest);
    // Past 65535 the 16-bit end wraps to 0 and then climbs to the start.
    ends.End = stretched > 0xFFFF ? ends.Start : static_cast<Word>(stretched);
  }
  return ends;
}

int ShortestExtentWithTrack(int thumbAlong, int inset) { return 2 * EndRoom(thumbAlong, inset) + 1; }

int ThumbOffset(int range, int position, TrackEnds ends, int thumbAlong) {
  const long double place = static_cast<long double>(range - position) / range * ends.Length() +
                            ends.Start - thumbAlong / 2;
  return static_cast<int>(platform::Round(place));
}

std::optional<Word> PositionAt(int pointer, TrackEnds ends, int range) {
  int p = pointer;
  if (p < ends.Start) p = ends.Start;
  if (p > ends.End) p = ends.End;
  if (ends.Length() == 0) return std::nullopt;
  const long double share = static_cast<long double>(p - ends.Start) / ends.Length();
  return static_cast<Word>(range - platform::Round(share * range));
}

}  // namespace slider
