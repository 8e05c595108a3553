// Reading a stored slider: the recorded order is the order of the statements below.
#include "slider/NewTrackBarDefinition.h"

namespace slider {

// Applies a stored definition to a new slider, from BeginLoading up to the Loaded call left to the
// caller. Optional properties are written only when present, while the control's own plain values
// are written even when they equal the defaults.
void ReadNewTrackBar(TNewTrackBar& s, const TNewTrackBarDefinition& d) {
  s.BeginLoading();
  if (!d.Name.empty()) s.SetName(d.Name);
  if (d.Tag) s.SetTag(*d.Tag);
  if (d.Left) s.SetLeft(*d.Left);
  if (d.Top) s.SetTop(*d.Top);
  if (d.Width) s.SetWidth(*d.Width);
  if (d.Height) s.SetHeight(*d.Height);
  if (d.Cursor) s.SetCursor(*d.Cursor);
  if (d.Hint) s.SetHint(*d.Hint);
  if (d.HelpContext) s.SetHelpContext(*d.HelpContext);
  if (d.BevelWidth) s.SetBevelWidth(*d.BevelWidth);
  if (d.BevelInner) s.SetBevelInner(*d.BevelInner);
  if (d.BevelOuter) s.SetBevelOuter(*d.BevelOuter);
  if (d.ShowHint) s.SetShowHint(*d.ShowHint);
  // Presence is tested, not the value: a recorded false still hides the slider.
  if (d.Visible) s.SetVisible(*d.Visible);
  s.SetOrientation(d.Orientation);
  // Without stored pixels the slider keeps the glyph it has.
  if (d.Glyph) platform::ReadBitmapData(s.Glyph(), *d.Glyph);
  s.SetScale(d.Scale);
  s.SetScaleRound(d.ScaleRound);
  s.SetPosition(d.Position);
  s.SetVersion(d.Version);
  // An unbound event leaves the slider's present handler in place.
  if (d.OnCurseurClick) s.SetOnCurseurClick(d.OnCurseurClick);
  if (d.OnCurseurMove) s.SetOnCurseurMove(d.OnCurseurMove);
  if (d.OnCurseurDown) s.SetOnCurseurDown(d.OnCurseurDown);
  if (d.OnCurseurUp) s.SetOnCurseurUp(d.OnCurseurUp);
  s.SetBackColor(d.BackColor);
  s.SetScaleColor(d.ScaleColor);
  s.SetRange(d.Range);
}

}  // namespace slider
