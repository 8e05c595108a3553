// The slider control: write rules, thumb recolouring, the layout pass and thumb dragging.
#include "slider/UNewTrackBar.h"

#include <algorithm>

namespace slider {

using namespace platform;

TNewTrackBar::TNewTrackBar(TComponent* AOwner) : TCustomPanel(AOwner) {
  SetWidth(50);
  SetHeight(185);
  FOrientation = trVertical;
  FScale = 20;
  FScaleRound = true;
  FPosition = 15;
  FBackColor = Color();
  FScaleColor = clBtnShadow;
  FRange = 100;
  FVersion = std::string("1.21") + "  " + "Quorvex";

  FThumb = new TImage(this);
  FThumb->SetParent(this);

  // The default glyph: black, with a blue background key, so the thumb is a black block.
  FGlyph = std::make_unique<TBitmap>(20, 20);
  TCanvas& g = FGlyph->Canvas();
  g.Brush().Color = clBlack;
  g.FillRect({0, 0, 20, 20});
  g.SetPixel(0, 19, clBlue);

  FThumbBitmap = std::make_unique<TBitmap>();

  FThumb->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ThumbMouseDown(s, b, sh, x, y);
  };
  FThumb->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ThumbMouseUp(s, b, sh, x, y);
  };
  FThumb->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ThumbMouseMove(s, sh, x, y); };
  FThumb->OnClick = [this](TObject* s) { ThumbClick(s); };

  FDragging = false;
  FLayoutStamp = !FDragging;
  BuildThumbBitmap();
}

TNewTrackBar::~TNewTrackBar() {
  FThumbBitmap.reset();
  delete FThumb;
  FThumb = nullptr;
  FGlyph.reset();
}

void TNewTrackBar::Loaded() {
  TCustomPanel::Loaded();
  BuildThumbBitmap();
  // Width and Height are stored before Orientation, whose write rule swapped them while
  // loading: swap them back.
  if (FOrientation == trHorizontal) SetBounds(Left(), Top(), Height(), Width());
  MarkLayoutStale();
  DrawScale();
}

void TNewTrackBar::Paint() {
  TCustomPanel::Paint();
  DrawScale();
}

void TNewTrackBar::Changed() {
  MarkLayoutStale();
  Invalidate();
}

void TNewTrackBar::SetOrientation(TTrackBarOrientation v) {
  if (v == FOrientation) return;
  FOrientation = v;
  MarkLayoutStale();
  SetBounds(Left(), Top(), Height(), Width());
  Invalidate();
  NotifyAccessible(TAccessibleChange::Orientation);
}

void TNewTrackBar::SetPosition(Word v) {
  if (v == FPosition) return;
  if (v > FRange) v = FRange;
  FPosition = v;
  Changed();
  NotifyAccessible(TAccessibleChange::Value);
}

void TNewTrackBar::SetBackColor(TColor v) {
  FBackColor = v;
  SetColor(v);
  BuildThumbBitmap();
  Changed();
}

void TNewTrackBar::SetScaleColor(TColor v) {
  if (v == FScaleColor) return;
  FScaleColor = v;
  BuildThumbBitmap();
  Changed();
}

void TNewTrackBar::SetScale(Byte v) {
  if (v == FScale) return;
  if (v < 2) v = 2;
  FScale = v;
  Changed();
}

void TNewTrackBar::SetScaleRound(bool v) {
  if (v == FScaleRound) return;
  FScaleRound = v;
  Changed();
}

void TNewTrackBar::SetGlyph(const TBitmap& b) {
  if (&b != FGlyph.get()) {
    FGlyph->SetSize(b.Width(), b.Height());
    const TRect all{0, 0, b.Width(), b.Height()};
    FGlyph->Canvas().CopyRect(all, const_cast<TBitmap&>(b).Canvas(), all);
  }
  BuildThumbBitmap();
  Changed();
}

void TNewTrackBar::SetRange(Word v) {
  if (v == FRange) return;
  if (v < 5) v = 5;
  // The product can pass the 32-bit signed range; the quotient is rounded ties to even.
  const auto product = static_cast<std::uint64_t>(FPosition) * v;
  FPosition = static_cast<Word>(Round(static_cast<long double>(product) / FRange));
  FRange = v;
  Changed();
  NotifyAccessible(TAccessibleChange::Value);
}

void TNewTrackBar::BuildThumbBitmap() {
  const int w = FGlyph->Width();
  const int h = FGlyph->Height();
  FThumbBitmap->SetSize(w, h);
  const TRect all{0, 0, w, h};
  TCanvas& c = FThumbBitmap->Canvas();
  c.CopyRect(all, FGlyph->Canvas(), all);
  if (w < 1) return;
  // The last row names the key colours; a key past the glyph's width reads as the invalid
  // colour, which matches no pixel. The first equal key wins.
  const TColor keys[5] = {c.Pixel(0, h - 1), c.Pixel(1, h - 1), c.Pixel(2, h - 1), c.Pixel(3, h - 1),
                          c.Pixel(4, h - 1)};
  const TColor replacements[5] = {Color(), clBlack, clBtnFace, clBtnShadow, clBtnHighlight};
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y <= h - 2; ++y) {
      const TColor p = c.Pixel(x, y);
      for (int k = 0; k < 5; ++k) {
        if (p == keys[k]) {
          c.SetPixel(x, y, replacements[k]);
          break;
        }
      }
    }
  }
}

void TNewTrackBar::PlaceThumb(int along, bool centreAcross) {
  int left = FThumb->Left();
  int top = FThumb->Top();
  if (Vertical()) {
    top = along;
    if (centreAcross) left = Width() / 2 - FThumb->Width() / 2;
  } else {
    left = along;
    if (centreAcross) top = Height() / 2 - FThumb->Height() / 2;
  }
  FThumb->SetBounds(left, top, FThumb->Width(), FThumb->Height());
}

void TNewTrackBar::DrawScale() {
  const bool stale = LayoutStale();
  TCanvas& canvas = Canvas();
  canvas.Pen().Color = FScaleColor;
  canvas.Pen().Width = 4;

  if (stale) {
    const TRect r{0, 0, FThumbBitmap->Width(), FThumbBitmap->Height() - 1};
    FThumb->Canvas().CopyRect(r, FThumbBitmap->Canvas(), r);
    FThumb->SetBounds(FThumb->Left(), FThumb->Top(), FGlyph->Width(), FGlyph->Height() - 1);
  }

  const TrackEnds ends = ComputeTrackEnds(Extent(), ThumbAlong(), Inset, FScaleRound, FScale);
  FTrackStart = ends.Start;
  FTrackEnd = ends.End;

  // One code path for both orientations: "along" runs with the track, "across" the middle.
  const bool vertical = Vertical();
  const int across = (vertical ? Width() : Height()) / 2;
  auto line = [&](int along0, int across0, int along1, int across1) {
    if (vertical) {
      canvas.MoveTo(across0, along0);
      canvas.LineTo(across1, along1);
    } else {
      canvas.MoveTo(along0, across0);
      canvas.LineTo(along1, across1);
    }
  };
  line(ends.Start + 1, across, ends.End - 1, across);

  canvas.Pen().Width = 1;
  ForEachTick(ends, FScale, [&](int along, int half) { line(along, across - half, along, across + half); });

  if (stale) {
    PlaceThumb(ThumbOffset(FRange, FPosition, ends, ThumbAlong()), true);
    FLayoutStamp = FDragging;
  }
}

void TNewTrackBar::ThumbMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  // The pointer takes the thumb over from a drag made by a call.
  if (FDraggingByCall) EndDrag();
  if (Button == mbLeft) FDragging = true;
  if (FOnCurseurDown) FOnCurseurDown(this, Button);
}

void TNewTrackBar::ThumbMouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
  if (Button == mbLeft) FDragging = false;
  if (FOnCurseurUp) FOnCurseurUp(this, Button);
}

void TNewTrackBar::ThumbMouseMove(TObject*, TShiftState, int X, int Y) {
  // Only the pointer's own drag follows the pointer.
  if (!FDragging || FDraggingByCall) return;
  const int pointer = Vertical() ? Y + FThumb->Top() : X + FThumb->Left();
  const std::optional<Word> value = PositionAt(pointer, Ends(), FRange);
  // A track of length 0 has no value under the pointer: the move changes nothing.
  if (!value) return;
  MoveThumbTo(*value);
}

void TNewTrackBar::MoveThumbTo(Word v) {
  const Word before = FPosition;
  FPosition = v;
  // A vertical thumb is also centred across the track; a horizontal one keeps its Top.
  PlaceThumb(ThumbOffset(FRange, FPosition, Ends(), ThumbAlong()), Vertical());
  if (FPosition != before) NotifyAccessible(TAccessibleChange::Value);
  if (FOnCurseurMove) FOnCurseurMove(this, FPosition);
}

bool TNewTrackBar::DragTo(Word v) {
  if (FDragging && !FDraggingByCall) return false;
  if (!FDragging) {
    const std::weak_ptr<const void> alive = Alive();
    ThumbMouseDown(FThumb, mbLeft, ssLeft, 0, 0);
    if (alive.expired()) return false;  // OnCurseurDown freed the slider
    FDraggingByCall = true;
  }
  MoveThumbTo(v > FRange ? FRange : v);
  return true;
}

void TNewTrackBar::EndDrag() {
  if (!FDraggingByCall) return;
  FDraggingByCall = false;
  ThumbMouseUp(FThumb, mbLeft, 0, 0, 0);
}

TAccessibleFacts TNewTrackBar::AccessibleFacts() const {
  TAccessibleFacts facts = TCustomPanel::AccessibleFacts();
  facts.Role = TAccessibleRole::Slider;
  if (facts.Name.empty()) facts.Name = "Curseur";
  facts.Orientation = Vertical() ? TAccessibleOrientation::Vertical : TAccessibleOrientation::Horizontal;
  facts.HasValue = true;
  facts.ValueSettable = FAccessibleValue;
  facts.Value = FPosition;
  facts.Minimum = 0;
  facts.Maximum = FRange;
  facts.ChildrenArePartsOfIt = true;
  return facts;
}

void TNewTrackBar::SetAccessibleValueTo(int v) {
  if (!FAccessibleValue) return;
  const Word value = static_cast<Word>(std::clamp(v, 0, static_cast<int>(FRange)));
  // Held values stay dragged; the rest value, like every value of a slider that has none, is
  // released.
  const bool release = !FAccessibleRest || value == *FAccessibleRest;
  const std::weak_ptr<const void> alive = Alive();
  if (DragTo(value) && !alive.expired() && release) EndDrag();
}

void TNewTrackBar::ThumbClick(TObject*) {
  if (FOnCurseurClick) FOnCurseurClick(this);
}

}  // namespace slider
