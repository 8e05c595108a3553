// TNewTrackBar: a slider drawn on a panel, with a draggable thumb made from a recoloured
// picture, in either orientation, over the values 0 to Range.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Image.h"
#include "platform/Panel.h"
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

enum TTrackBarOrientation { trHorizontal = 0, trVertical = 1 };

using TCurseurMove = std::function<void(TObject* Sender, Word Position)>;
using TCurseurDown = std::function<void(TObject* Sender, TMouseButton Button)>;
using TCurseurUp = std::function<void(TObject* Sender, TMouseButton Button)>;

class NEWTRACKBAR_EXPORT TNewTrackBar : public platform::TCustomPanel {
 public:
  // Margin added at both ends of the track, inside the thumb's half and the 5-pixel gap.
  static constexpr int Inset = 1;

  explicit TNewTrackBar(TComponent* AOwner);
  ~TNewTrackBar() override;
  void Loaded() override;

  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation v);
  Byte Scale() const { return FScale; }
  void SetScale(Byte v);
  bool ScaleRound() const { return FScaleRound; }
  void SetScaleRound(bool v);
  Word Position() const { return FPosition; }
  void SetPosition(Word v);
  // The owned glyph itself; drawing on it does not rebuild the thumb.
  TBitmap& Glyph() { return *FGlyph; }
  // Copies b's pixels into the owned glyph, which keeps its own pixel format.
  void SetGlyph(const TBitmap& b);
  std::string Version() const { return FVersion; }
  // The version text cannot be changed: what is written is ignored.
  void SetVersion(const std::string&) {}
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor v);
  TColor ScaleColor() const { return FScaleColor; }
  void SetScaleColor(TColor v);
  Word Range() const { return FRange; }
  void SetRange(Word v);

  const TNotifyEvent& OnCurseurClick() const { return FOnCurseurClick; }
  void SetOnCurseurClick(TNotifyEvent v) { FOnCurseurClick = std::move(v); }
  const TCurseurMove& OnCurseurMove() const { return FOnCurseurMove; }
  void SetOnCurseurMove(TCurseurMove v) { FOnCurseurMove = std::move(v); }
  const TCurseurDown& OnCurseurDown() const { return FOnCurseurDown; }
  void SetOnCurseurDown(TCurseurDown v) { FOnCurseurDown = std::move(v); }
  const TCurseurUp& OnCurseurUp() const { return FOnCurseurUp; }
  void SetOnCurseurUp(TCurseurUp v) { FOnCurseurUp = std::move(v); }

  // State that the drawing and dragging share.
  TImage* Thumb() const { return FThumb; }
  const TBitmap& ThumbBitmap() const { return *FThumbBitmap; }
  bool Dragging() const { return FDragging; }
  bool LayoutStamp() const { return FLayoutStamp; }
  bool LayoutStale() const { return FLayoutStamp != FDragging; }
  Word TrackStart() const { return FTrackStart; }
  Word TrackEnd() const { return FTrackEnd; }

  // Makes ThumbBitmap: the glyph with its key colours replaced.
  void BuildThumbBitmap();
  // Lays out the track (and the thumb while the layout is stale) and draws the scale.
  void DrawScale();
  void MarkLayoutStale() { FLayoutStamp = !FDragging; }

  // Moves the thumb by other means than the pointer (keys, an assistive technology) exactly as
  // a left drag of the thumb to the value v would. The first call starts a drag: Dragging
  // becomes True and OnCurseurDown fires with mbLeft. Each call stores v, capped at Range, in
  // Position, puts the thumb at that value's place and fires OnCurseurMove, whether or not the
  // value changed. While the pointer drags the thumb, the call does nothing and returns false.
  bool DragTo(Word v);
  // Ends a drag that DragTo started, as a left release does: Dragging becomes False and
  // OnCurseurUp fires with mbLeft (there is no click). Does nothing for any other drag.
  void EndDrag();
  // A drag started by DragTo is under way. A press of the pointer on the thumb ends it (with
  // OnCurseurUp) before the pointer's own drag begins, and the pointer's moves leave it alone.
  bool DraggingByCall() const { return FDraggingByCall; }

  // Whether assistive technologies are offered the value (true, the default): they read
  // Position from 0 to Range and may set it, which acts as DragTo that value followed by
  // EndDrag. A slider whose handlers undo such a drag (a jog that springs back) turns it off:
  // setting the value would then change nothing, so the value is not offered at all.
  bool AccessibleValue() const { return FAccessibleValue; }
  void SetAccessibleValue(bool v) { FAccessibleValue = v; }

  // A slider named "Curseur" unless an accessible name is set, with its orientation and, when
  // offered, the value Position from 0 to Range. The thumb is part of it, not an object of
  // its own.
  platform::TAccessibleFacts AccessibleFacts() const override;
  void SetAccessibleValueTo(int v) override;

 protected:
  void Paint() override;

 private:
  bool Vertical() const { return FOrientation == trVertical; }
  // Size along the track of the control and of the thumb.
  int Extent() const { return Vertical() ? Height() : Width(); }
  int ThumbAlong() const { return Vertical() ? FThumb->Height() : FThumb->Width(); }
  TrackEnds Ends() const { return {FTrackStart, FTrackEnd}; }
  // Puts the thumb's leading edge at along on the track; centreAcross also centres it across.
  void PlaceThumb(int along, bool centreAcross);
  void Changed();  // marks the layout stale and asks for a repaint
  // What a drag's move does once the value is known: the thumb jumps to it and the move is
  // reported.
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
