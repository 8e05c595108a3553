// TNewTrackBar: a slider drawn on a panel, with a draggable thumb made from a recoloured
// picture, in either orientation, over the values 0 to Range.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Bitmap.h"
#include "platform/core/Image.h"
#include "platform/core/Panel.h"
#include "slider/TrackGeometry.h"

namespace slider {

using platform::Byte;
using platform::TBitmap;
using platform::TColor;
using platform::TComponent;
using platform::TImage;
using platform::TMouseButton;
using platform::TNotifyEvent;
using platform::TObject;
using platform::TShiftState;

/// Which way the track runs: across the control (trHorizontal, Range at the left and 0 at the
/// right) or down it (trVertical, Range at the top and 0 at the bottom).
enum TTrackBarOrientation { trHorizontal = 0, trVertical = 1 };

/// OnCurseurMove: the thumb moved during a drag and now shows Position.
using TCurseurMove = std::function<void(TObject* Sender, Word Position)>;
/// OnCurseurDown: Button went down on the thumb.
using TCurseurDown = std::function<void(TObject* Sender, TMouseButton Button)>;
/// OnCurseurUp: Button came up, or a left drag ended.
using TCurseurUp = std::function<void(TObject* Sender, TMouseButton Button)>;

/// The jog slider control: a panel that draws a track with long and short ticks and carries a
/// thumb, drawn from a picture of your own (the glyph), that the user drags with the left
/// button over the values 0 to Range.
///
/// Each write rule repaints the control later and lays the thumb out again from Position;
/// writing a property by code never fires an event. The events fire only when a handler is
/// attached, always with the slider as Sender.
class NEWTRACKBAR_EXPORT TNewTrackBar : public platform::TCustomPanel {
 public:
  /// Margin added at both ends of the track, inside the thumb's half and the 5-pixel gap.
  static constexpr int Inset = 1;

  /// A vertical slider owned by AOwner, 50 × 185, with Range 100, Position 15, Scale 20,
  /// ScaleRound, the default 20 × 20 glyph, and the button face and shadow as BackColor and
  /// ScaleColor. Give it a parent (SetParent) to show it.
  explicit TNewTrackBar(TComponent* AOwner);
  /// Frees the thumb and the bitmaps.
  ~TNewTrackBar() override;
  /// Runs once a stored definition has been read: builds the thumb from the glyph read.
  void Loaded() override;

  /// Which way the track runs (trVertical by default). Writing the other orientation swaps
  /// Width and Height.
  ///@{
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation v);
  ///@}
  /// The tick pitch (20 by default): a tick every Scale ÷ 2 pixels, a long one every Scale
  /// pixels. Writes below 2 store 2.
  ///@{
  Byte Scale() const { return FScale; }
  void SetScale(Byte v);
  ///@}
  /// Whether the track is stretched to a whole number of tick steps (true by default).
  ///@{
  bool ScaleRound() const { return FScaleRound; }
  void SetScaleRound(bool v);
  ///@}
  /// The value, 0 to Range (15 by default). Writes above Range store Range; writing the
  /// current value does nothing.
  ///@{
  Word Position() const { return FPosition; }
  void SetPosition(Word v);
  ///@}
  /// The owned glyph itself; drawing on it does not rebuild the thumb.
  TBitmap& Glyph() { return *FGlyph; }
  /// Copies b's pixels into the owned glyph, which keeps its own pixel format.
  void SetGlyph(const TBitmap& b);
  /// The version text, "1.21  Quorvex"; read-only.
  std::string Version() const { return FVersion; }
  /// The version text cannot be changed: what is written is ignored.
  void SetVersion(const std::string&) {}
  /// The control's background (the button face by default), which is also the colour the
  /// glyph's first key colour becomes.
  ///@{
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor v);
  ///@}
  /// The colour of the track and the ticks (the button shadow by default).
  ///@{
  TColor ScaleColor() const { return FScaleColor; }
  void SetScaleColor(TColor v);
  ///@}
  /// The largest value (100 by default). Writes below 5 store 5; Position is rescaled to the
  /// new range, rounded with ties to even.
  ///@{
  Word Range() const { return FRange; }
  void SetRange(Word v);
  ///@}

  /// OnCurseurClick: the left button, pressed on the thumb, came up on it; fires before
  /// OnCurseurUp.
  ///@{
  const TNotifyEvent& OnCurseurClick() const { return FOnCurseurClick; }
  void SetOnCurseurClick(TNotifyEvent v) { FOnCurseurClick = std::move(v); }
  ///@}
  /// OnCurseurMove: at every pointer move during a left drag, after the thumb jumped to the
  /// nearest value, and at each DragTo.
  ///@{
  const TCurseurMove& OnCurseurMove() const { return FOnCurseurMove; }
  void SetOnCurseurMove(TCurseurMove v) { FOnCurseurMove = std::move(v); }
  ///@}
  /// OnCurseurDown: a button went down on the thumb; a left press starts a drag.
  ///@{
  const TCurseurDown& OnCurseurDown() const { return FOnCurseurDown; }
  void SetOnCurseurDown(TCurseurDown v) { FOnCurseurDown = std::move(v); }
  ///@}
  /// OnCurseurUp: the button came up, wherever it is; a left release ends the drag. A drag whose
  /// pointer grab is lost ends at once with mbLeft and no click.
  ///@{
  const TCurseurUp& OnCurseurUp() const { return FOnCurseurUp; }
  void SetOnCurseurUp(TCurseurUp v) { FOnCurseurUp = std::move(v); }
  ///@}

  // State that the drawing and dragging share.

  /// The thumb: an image control on the slider that shows ThumbBitmap and takes the pointer.
  TImage* Thumb() const { return FThumb; }
  /// The thumb's picture: the glyph without its key row, with its key colours replaced.
  const TBitmap& ThumbBitmap() const { return *FThumbBitmap; }
  /// True while the left button drags the thumb, or a drag started by DragTo is under way.
  bool Dragging() const { return FDragging; }
  /// The value of Dragging when the thumb was last laid out.
  bool LayoutStamp() const { return FLayoutStamp; }
  /// True when the next DrawScale lays the thumb out again from Position: after a write rule,
  /// and whenever Dragging has changed since the last layout.
  bool LayoutStale() const { return FLayoutStamp != FDragging; }
  /// The pixel coordinates along the track (y when vertical, x when horizontal) of its first and
  /// last end, as the last DrawScale computed them; 0 before the first.
  ///@{
  Word TrackStart() const { return FTrackStart; }
  Word TrackEnd() const { return FTrackEnd; }
  ///@}

  /// Makes ThumbBitmap: the glyph with its key colours replaced.
  void BuildThumbBitmap();
  /// Lays out the track (and the thumb while the layout is stale) and draws the scale.
  void DrawScale();
  /// Makes the thumb layout stale, whatever Dragging is.
  void MarkLayoutStale() { FLayoutStamp = !FDragging; }

  /// Moves the thumb by other means than the pointer (keys, an assistive technology) exactly as
  /// a left drag of the thumb to the value v would. The first call starts a drag: Dragging
  /// becomes True and OnCurseurDown fires with mbLeft. Each call stores v, capped at Range, in
  /// Position, puts the thumb at that value's place and fires OnCurseurMove, whether or not the
  /// value changed. While the pointer drags the thumb, the call does nothing and returns false.
  bool DragTo(Word v);
  /// Ends a drag that DragTo started, as a left release does: Dragging becomes False and
  /// OnCurseurUp fires with mbLeft (there is no click). Does nothing for any other drag.
  void EndDrag();
  /// A drag started by DragTo is under way. A press of the pointer on the thumb ends it (with
  /// OnCurseurUp) before the pointer's own drag begins, and the pointer's moves leave it alone.
  bool DraggingByCall() const { return FDraggingByCall; }

  /// Whether assistive technologies are offered the value (true, the default): they read
  /// Position from 0 to Range and may set it, which acts as DragTo that value followed by
  /// EndDrag. A slider whose handlers undo such a drag, and that cannot be held either (see
  /// SetAccessibleRest), turns it off: setting the value would then change nothing, so the
  /// value is not offered at all.
  bool AccessibleValue() const { return FAccessibleValue; }
  /// Turns the offer of the value to assistive technologies on or off.
  void SetAccessibleValue(bool v) { FAccessibleValue = v; }
  /// A slider that springs back to a rest value when released (a jog) names it here. A value
  /// set by an assistive technology is then held: it acts as DragTo that value, and the drag
  /// goes on, as if the thumb were held there, until the rest value is set, which is dragged
  /// to and released (EndDrag). So the value read back is always where the thumb stands, and
  /// the desktop's Increase and Decrease (one more, one less) move the held thumb a notch.
  /// Without a rest value (the default) each value set is a drag and a release.
  ///@{
  std::optional<Word> AccessibleRest() const { return FAccessibleRest; }
  void SetAccessibleRest(std::optional<Word> rest) { FAccessibleRest = rest; }
  ///@}

  /// A slider named "Curseur" unless an accessible name is set, with its orientation and, when
  /// offered, the value Position from 0 to Range. The thumb is part of it, not an object of
  /// its own.
  platform::TAccessibleFacts AccessibleFacts() const override;
  /// An assistive technology set the value: DragTo(v), then EndDrag.
  void SetAccessibleValueTo(int v) override;

 protected:
  /// Paints the panel, then DrawScale.
  void Paint() override;

 private:
  bool Vertical() const { return FOrientation == trVertical; }
  /// Size along the track of the control and of the thumb.
  int Extent() const { return Vertical() ? Height() : Width(); }
  int ThumbAlong() const { return Vertical() ? FThumb->Height() : FThumb->Width(); }
  TrackEnds Ends() const { return {FTrackStart, FTrackEnd}; }
  /// Puts the thumb's leading edge at along on the track; centreAcross also centres it across.
  void PlaceThumb(int along, bool centreAcross);
  void Changed();  // marks the layout stale and asks for a repaint
  /// What a drag's move does once the value is known: the thumb jumps to it and the move is
  /// reported.
  void MoveThumbTo(Word v);

  void ThumbMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ThumbMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ThumbMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void ThumbClick(TObject* Sender);

  TImage* FThumb = nullptr;
  std::unique_ptr<TBitmap> FThumbBitmap;
  bool FDragging = false;
  bool FDraggingByCall = false;
  bool FAccessibleValue = true;
  std::optional<Word> FAccessibleRest;
  bool FLayoutStamp = true;
  TTrackBarOrientation FOrientation = trVertical;
  Byte FScale = 20;
  bool FScaleRound = true;
  Word FTrackStart = 0;
  Word FTrackEnd = 0;
  Word FPosition = 15;
  std::unique_ptr<TBitmap> FGlyph;
  TColor FBackColor = 0;
  TColor FScaleColor = platform::clBtnShadow;
  Word FRange = 100;
  std::string FVersion;
  TNotifyEvent FOnCurseurClick;
  TCurseurMove FOnCurseurMove;
  TCurseurDown FOnCurseurDown;
  TCurseurUp FOnCurseurUp;
};

}  // namespace slider
