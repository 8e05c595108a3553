// The slider's arithmetic as plain functions of plain numbers, shared by drawing and dragging:
// the track's ends, the tick places, the thumb's place for a value and the value at a pointer.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <optional>

#include "platform/core/Types.h"

namespace slider {

using platform::Word;

/// Pixel coordinates along the track of its first and last end, kept as 16-bit values.
struct TrackEnds {
  /// The coordinate of the first end.
  Word Start = 0;
  /// The coordinate of the last end.
  Word End = 0;
  /// Negative when the track is reversed.
  int Length() const { return static_cast<int>(End) - static_cast<int>(Start); }
  friend bool operator==(const TrackEnds&, const TrackEnds&) = default;
};

/// extent: the control's size along the track; thumbAlong: the thumb's size along the track.
/// With scaleRound the end moves on (16-bit) until the length is a whole multiple of scale ÷ 2;
/// a reversed track then closes up at its start unless scale ÷ 2 is 1. A control too short
/// for the 16-bit end (it would wrap) gets an empty track at its centre.
NEWTRACKBAR_EXPORT TrackEnds ComputeTrackEnds(int extent, int thumbAlong, int inset, bool scaleRound,
                                              int scale);

/// The shortest extent whose track has a length, so that the thumb can move along it: the
/// room ComputeTrackEnds keeps at both ends, and one pixel.
NEWTRACKBAR_EXPORT int ShortestExtentWithTrack(int thumbAlong, int inset);

/// Offset along the track of the thumb's leading edge that puts the thumb's centre on the
/// place of position: range at the track's start, 0 at its end. range must be positive.
NEWTRACKBAR_EXPORT int ThumbOffset(int range, int position, TrackEnds ends, int thumbAlong);

/// The value under a pointer at coordinate pointer along the track: the inverse of
/// ThumbOffset, the pointer clamped to the track. No value on a track of length 0.
NEWTRACKBAR_EXPORT std::optional<Word> PositionAt(int pointer, TrackEnds ends, int range);

/// Calls tick(along, halfLength) for each tick: one every scale ÷ 2 pixels from the track's
/// start while within its end, long (half length 12) where the distance from the start is a
/// whole multiple of scale, short (6) elsewhere. The tick at the start is always drawn.
template <class F>
void ForEachTick(TrackEnds ends, int scale, F&& tick) {
  const int step = scale / 2;
  for (long i = 0; i <= 0xFFFF; i += step) {
    const long along = ends.Start + i;
    tick(static_cast<int>(along), i % scale == 0 ? 12 : 6);
    if (step <= 0 || along + step > ends.End) break;
  }
}

}  // namespace slider
