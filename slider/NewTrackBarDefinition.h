// A slider as a stored window definition records it, and the reader that applies it.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <optional>
#include <string>

#include "platform/Bitmap.h"
#include "slider/UNewTrackBar.h"

namespace slider {

// The published properties in the order a definition records them. Inherited ones are
// recorded only when they differ from their defaults; the control's own are always recorded
// (the glyph unless it is empty), and an event only when a handler is bound.
struct TNewTrackBarDefinition {
  std::string Name;
  std::optional<int> Tag, Left, Top, Width, Height, Cursor;
  std::optional<std::string> Hint;
  std::optional<int> HelpContext;
  std::optional<int> BevelWidth;
  std::optional<platform::TBevelCut> BevelInner, BevelOuter;
  std::optional<bool> ShowHint, Visible;
  TTrackBarOrientation Orientation = trVertical;
  std::optional<platform::TBitmapData> Glyph;
  Byte Scale = 20;
  bool ScaleRound = true;
  Word Position = 15;
  std::string Version = "1.21  Quorvex";
  TNotifyEvent OnCurseurClick;
  TCurseurMove OnCurseurMove;
  TCurseurDown OnCurseurDown;
  TCurseurUp OnCurseurUp;
  TColor BackColor = platform::clBtnFace;
  TColor ScaleColor = platform::clBtnShadow;
  Word Range = 100;
};

// Applies a definition to a slider that was just constructed: every property through its write
// rule in the recorded order, the glyph's pixels straight into Glyph. Loaded is left to the
// caller, which runs it once the whole window definition has been read.
NEWTRACKBAR_EXPORT void ReadNewTrackBar(TNewTrackBar& slider, const TNewTrackBarDefinition& d);

}  // namespace slider
