// A slider as a stored window definition records it, and the reader that applies it.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <optional>
#include <string>

#include "platform/core/Bitmap.h"
#include "slider/UNewTrackBar.h"

namespace slider {

/// The published properties in the order a definition records them. Inherited ones are
/// recorded only when they differ from their defaults; the control's own are always recorded
/// (the glyph unless it is empty), and an event only when a handler is bound.
///
/// Each member is the property of the same name; an empty optional is a property left out.
struct TNewTrackBarDefinition {
  std::string Name;                                 ///< The component's name.
  std::optional<int> Tag;                           ///< Inherited: TComponent::Tag.
  std::optional<int> Left;                          ///< Inherited: the place and size.
  std::optional<int> Top;                           ///< Inherited: the place and size.
  std::optional<int> Width;                         ///< Inherited: the place and size.
  std::optional<int> Height;                        ///< Inherited: the place and size.
  std::optional<int> Cursor;                        ///< Inherited: TControl::Cursor.
  std::optional<std::string> Hint;                  ///< Inherited: TControl::Hint.
  std::optional<int> HelpContext;                   ///< Inherited: TControl::HelpContext.
  std::optional<int> BevelWidth;                    ///< Inherited: the panel's bevels.
  std::optional<platform::TBevelCut> BevelInner;    ///< Inherited: the panel's bevels.
  std::optional<platform::TBevelCut> BevelOuter;    ///< Inherited: the panel's bevels.
  std::optional<bool> ShowHint;                     ///< Inherited: TControl::ShowHint.
  std::optional<bool> Visible;                      ///< Inherited: TControl::Visible.
  TTrackBarOrientation Orientation = trVertical;    ///< TNewTrackBar::Orientation.
  std::optional<platform::TBitmapData> Glyph;       ///< The glyph's pixels; none when empty.
  Byte Scale = 20;                                  ///< TNewTrackBar::Scale.
  bool ScaleRound = true;                           ///< TNewTrackBar::ScaleRound.
  Word Position = 15;                               ///< TNewTrackBar::Position.
  std::string Version = "1.21  Quorvex";            ///< Recorded, and ignored when read.
  TNotifyEvent OnCurseurClick;                      ///< TNewTrackBar::OnCurseurClick.
  TCurseurMove OnCurseurMove;                       ///< TNewTrackBar::OnCurseurMove.
  TCurseurDown OnCurseurDown;                       ///< TNewTrackBar::OnCurseurDown.
  TCurseurUp OnCurseurUp;                           ///< TNewTrackBar::OnCurseurUp.
  TColor BackColor = platform::clBtnFace;           ///< TNewTrackBar::BackColor.
  TColor ScaleColor = platform::clBtnShadow;        ///< TNewTrackBar::ScaleColor.
  Word Range = 100;                                 ///< TNewTrackBar::Range.
};

/// Applies a definition to a slider that was just constructed: every property through its write
/// rule in the recorded order, the glyph's pixels straight into Glyph. Loaded is left to the
/// caller, which runs it once the whole window definition has been read.
NEWTRACKBAR_EXPORT void ReadNewTrackBar(TNewTrackBar& slider, const TNewTrackBarDefinition& d);

}  // namespace slider
