// The slider's Qt face: properties written through the control's own write rules, the
// control's events passed on as signals, keys and the wheel turned into drags of the thumb,
// colours resolved through the widget's palette, and the control kept at the widget's size.
#include "slider/NewTrackBarWidget.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

#include "platform/core/Bitmap.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/QtPaint.h"
#include "slider/NewTrackBarAccessible.h"
#include "slider/UNewTrackBar.h"
#include "platform/qt/QtWidget.h"

namespace slider {
namespace {

using namespace platform;

// The size of a new control, vertical; a horizontal one is turned.
constexpr int kAcross = 50;
constexpr int kAlong = 185;
// The width of the ring in which the focus frame is drawn, inside the widget's edge.
constexpr int kFocusRing = 2;

// The colours a widget paints in: its own palette, in its own state.
TPaletteScope PaletteOf(const QWidget& w) {
  return TPaletteScope(w.palette(), w.isEnabled() ? QPalette::Active : QPalette::Disabled);
}

// The control placed on a plain Qt widget instead of a window of the component layer: it
// fills the widget and is shown whenever the widget is, paints in the widget's palette, and
// draws the widget's focus frame. Assistive technologies see the widget, not this control.
class HostedTrackBar : public TNewTrackBar {
 public:
  explicit HostedTrackBar(QWidget* host) : TNewTrackBar(nullptr), FHost(host) {
    platform::QtWidget(*this)->setParent(host);
    UpdateWidget();
  }

  TAccessibleFacts AccessibleFacts() const override {
    TAccessibleFacts facts;
    facts.Decorative = true;
    facts.ChildrenArePartsOfIt = true;
    return facts;
  }

 protected:
  void UpdateWidget() override {
    QWidget* w = platform::QtWidget(*this);
    if (w == nullptr) return;
    w->setGeometry(Left(), Top(), Width(), Height());
    w->setVisible(Visible());
  }

  void PaintControl(TPaintPeer& peer) override {
    {
      const TPaletteScope scope = PaletteOf(*FHost);
      TNewTrackBar::PaintControl(peer);
    }
    QPainter& painter = static_cast<QtPaintPeer&>(peer).Painter();
    if (!FHost->hasFocus()) return;
    // The style's focus frame, kept to a ring at the edge so that it does not veil the track.
    QStyleOptionFocusRect option;
    option.initFrom(FHost);
    option.rect = FHost->rect();
    option.backgroundColor = FHost->palette().color(QPalette::Button);
    painter.save();
    painter.setClipRegion(QRegion(option.rect) - QRegion(option.rect.adjusted(kFocusRing, kFocusRing, -kFocusRing,
                                                                                -kFocusRing)));
    FHost->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, FHost);
    painter.restore();
  }

 private:
  QWidget* FHost;
};

Qt::MouseButton QtButton(TMouseButton b) {
  switch (b) {
    case mbRight:
      return Qt::RightButton;
    case mbMiddle:
      return Qt::MiddleButton;
    case mbLeft:
      break;
  }
  return Qt::LeftButton;
}

Word ToWord(int v) { return static_cast<Word>(std::clamp(v, 0, 0xFFFF)); }

TColor PlainOr(const QColor& c, TColor fallback) { return c.isValid() ? FromQRgb(c.rgb()) : fallback; }

// One notch of a mouse wheel, in eighths of a degree.
constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;

// The widget's own thumb: a raised 16 × 19 button on the background, crossed by three ridges,
// drawn only in keys that follow the palette (background, button, light and dark), so that it
// stands out in every scheme, dark and high contrast included. The second key, black, is a
// colour the picture does not use.
TBitmapData DefaultGlyph() {
  constexpr TColor ground = RGBColor(0, 0, 255), unused = RGBColor(255, 0, 0), face = RGBColor(192, 192, 192),
                   shadow = RGBColor(128, 128, 128), light = RGBColor(255, 255, 255);
  constexpr int w = 20, h = 20, left = 2, right = 17, bottom = 18;
  TBitmapData d;
  d.Width = w;
  d.Height = h;
  d.Pixels.assign(static_cast<size_t>(w) * h, ground);
  const auto put = [&d](int x, int y, TColor c) { d.Pixels[static_cast<size_t>(y) * w + x] = c; };
  for (int y = 0; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const bool lit = y == 0 || x == left;
      const bool shaded = y == bottom || x == right;
      put(x, y, shaded ? shadow : lit ? light : face);
    }
  }
  for (const int ridge : {6, 9, 12}) {
    for (int x = left + 3; x <= right - 3; ++x) {
      put(x, ridge, light);
      put(x, ridge + 1, shadow);
    }
  }
  const TColor keys[] = {ground, unused, face, shadow, light};
  for (int k = 0; k < 5; ++k) put(k, h - 1, keys[k]);
  return d;
}

}  // namespace

// What the widget keeps, and the steps its members share.
class NewTrackBarWidget::Private {
 public:
  explicit Private(NewTrackBarWidget* widget) : q(widget), FControl(std::make_unique<HostedTrackBar>(widget)) {}

  // Reports the value when it differs from the one last reported.
  void ReportPosition();
  // Reports whether a drag is under way when that differs from what was last reported.
  void ReportSliderDown();
  // Reports the colours as painted when they differ from those last reported.
  void ReportColors();
  // Gives the control the widget's size and lays the thumb out again.
  void FitControl();
  // The size policy that lets the track grow along its length.
  void UpdateSizePolicy();
  // Rebuilds the thumb from the glyph in the widget's palette and state, and repaints.
  void Recolour();
  // Moves the thumb to v as a drag by keys does; false when the pointer holds the thumb.
  bool StepTo(int v);
  // Ends a drag by keys or wheel, if one is under way.
  void EndStep();

  NewTrackBarWidget* const q;
  std::unique_ptr<TNewTrackBar> FControl;
  int FReportedPosition = 0;
  bool FReportedSliderDown = false;
  QColor FReportedBack;
  QColor FReportedScale;
  bool FAccessibleValueSettable = true;
  // Keys held now, by key code; the drag they make ends when the last one comes up.
  QSet<int> FKeysHeld;
  // Wheel rotation not yet worth a notch, in eighths of a degree.
  int FWheelRest = 0;
};

NewTrackBarWidget::NewTrackBarWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(this)) {
  InstallNewTrackBarAccessible();
  TNewTrackBar& control = *d->FControl;
  d->FReportedPosition = control.Position();
  resize(control.Width(), control.Height());
  d->UpdateSizePolicy();
  setFocusPolicy(Qt::StrongFocus);
  // A style sheet's background-color and color land on these roles, which are the slider's
  // background (button face) and its track and ticks (button shadow).
  setBackgroundRole(QPalette::Button);
  setForegroundRole(QPalette::Dark);
  platform::QtWidget(*control.Thumb())->installEventFilter(this);
  ReadBitmapData(control.Glyph(), DefaultGlyph());
  d->Recolour();

  control.SetOnCurseurDown([this](TObject*, TMouseButton b) {
    const QPointer<NewTrackBarWidget> alive(this);
    d->ReportSliderDown();
    if (alive) emit curseurDown(QtButton(b));
  });
  control.SetOnCurseurUp([this](TObject*, TMouseButton b) {
    const QPointer<NewTrackBarWidget> alive(this);
    d->ReportSliderDown();
    if (alive) emit curseurUp(QtButton(b));
  });
  control.SetOnCurseurClick([this](TObject*) { emit curseurClick(); });
  control.SetOnCurseurMove([this](TObject*, Word p) {
    // A slot of positionChanged may delete this widget; then nobody is left to report the move.
    const QPointer<NewTrackBarWidget> alive(this);
    d->ReportPosition();
    if (alive) emit curseurMove(p);
  });
}

// The control goes first: its widgets are children of this one.
NewTrackBarWidget::~NewTrackBarWidget() { d->FControl.reset(); }

Qt::Orientation NewTrackBarWidget::orientation() const {
  return d->FControl->Orientation() == trHorizontal ? Qt::Horizontal : Qt::Vertical;
}
int NewTrackBarWidget::position() const { return d->FControl->Position(); }
int NewTrackBarWidget::range() const { return d->FControl->Range(); }
int NewTrackBarWidget::scale() const { return d->FControl->Scale(); }
bool NewTrackBarWidget::scaleRound() const { return d->FControl->ScaleRound(); }
QImage NewTrackBarWidget::glyph() const { return ToQImage(d->FControl->Glyph()); }
QPixmap NewTrackBarWidget::thumbPicture() const { return QPixmap::fromImage(glyph()); }
QColor NewTrackBarWidget::backColor() const {
  const TPaletteScope scope = PaletteOf(*this);
  return ToQColor(d->FControl->BackColor());
}
QColor NewTrackBarWidget::scaleColor() const {
  const TPaletteScope scope = PaletteOf(*this);
  return ToQColor(d->FControl->ScaleColor());
}
bool NewTrackBarWidget::accessibleValueSettable() const { return d->FAccessibleValueSettable; }
bool NewTrackBarWidget::isSliderDown() const { return d->FControl->Dragging(); }
QString NewTrackBarWidget::version() const { return QString::fromStdString(d->FControl->Version()); }

QSize NewTrackBarWidget::sizeHint() const {
  return orientation() == Qt::Vertical ? QSize(kAcross, kAlong) : QSize(kAlong, kAcross);
}

QSize NewTrackBarWidget::minimumSizeHint() const {
  // The thumb is the glyph without its key row.
  const TBitmap& g = d->FControl->Glyph();
  const bool vertical = orientation() == Qt::Vertical;
  const int thumbAlong = std::max(vertical ? g.Height() - 1 : g.Width(), 0);
  const int along = ShortestExtentWithTrack(thumbAlong, TNewTrackBar::Inset);
  return vertical ? QSize(kAcross, along) : QSize(along, kAcross);
}

void NewTrackBarWidget::Private::ReportPosition() {
  const int now = FControl->Position();
  if (now == FReportedPosition) return;
  FReportedPosition = now;
  // A value that is not offered is not announced either.
  if (FAccessibleValueSettable && QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(q, now);
    QAccessible::updateAccessibility(&event);
  }
  emit q->positionChanged(now);
}

void NewTrackBarWidget::Private::ReportSliderDown() {
  const bool now = FControl->Dragging();
  if (now == FReportedSliderDown) return;
  FReportedSliderDown = now;
  emit q->sliderDownChanged(now);
}

void NewTrackBarWidget::Private::ReportColors() {
  const QPointer<NewTrackBarWidget> alive(q);
  const QColor back = q->backColor();
  if (back != FReportedBack) {
    FReportedBack = back;
    emit q->backColorChanged(back);
    if (!alive) return;
  }
  const QColor scale = q->scaleColor();
  if (scale != FReportedScale) {
    FReportedScale = scale;
    emit q->scaleColorChanged(scale);
  }
}

void NewTrackBarWidget::setOrientation(Qt::Orientation orientation) {
  const TTrackBarOrientation v = orientation == Qt::Horizontal ? trHorizontal : trVertical;
  const bool turned = v != d->FControl->Orientation();
  d->FControl->SetOrientation(v);
  if (!turned) return;
  // The control turned its own size; the widget keeps the size it was given (a layout or a
  // .ui file sets it), and offers the turned hint instead.
  d->FitControl();
  d->UpdateSizePolicy();
  updateGeometry();
  emit orientationChanged(this->orientation());
}

void NewTrackBarWidget::setPosition(int position) {
  d->FControl->SetPosition(ToWord(position));
  d->ReportPosition();
}

void NewTrackBarWidget::setRange(int range) {
  const int before = this->range();
  d->FControl->SetRange(ToWord(range));
  const QPointer<NewTrackBarWidget> alive(this);
  if (this->range() != before) emit rangeChanged(this->range());
  if (alive) d->ReportPosition();
}

void NewTrackBarWidget::setScale(int scale) {
  const int before = this->scale();
  d->FControl->SetScale(static_cast<Byte>(std::clamp(scale, 0, 0xFF)));
  if (this->scale() != before) emit scaleChanged(this->scale());
}

void NewTrackBarWidget::setScaleRound(bool scaleRound) {
  if (scaleRound == this->scaleRound()) return;
  d->FControl->SetScaleRound(scaleRound);
  emit scaleRoundChanged(scaleRound);
}

void NewTrackBarWidget::setGlyph(const QImage& glyph) {
  const QImage before = this->glyph();
  const QImage rgb = glyph.convertToFormat(QImage::Format_RGB32);
  TBitmapData data;
  data.Width = rgb.width();
  data.Height = rgb.height();
  data.Pixels.reserve(static_cast<size_t>(data.Width) * data.Height);
  for (int y = 0; y < data.Height; ++y) {
    for (int x = 0; x < data.Width; ++x) data.Pixels.push_back(FromQRgb(rgb.pixel(x, y)));
  }
  TBitmap b;
  ReadBitmapData(b, data);
  {
    const TPaletteScope scope = PaletteOf(*this);
    d->FControl->SetGlyph(b);
  }
  updateGeometry();  // the thumb's size sets the smallest useful length
  if (this->glyph() != before) emit glyphChanged();
}

void NewTrackBarWidget::setThumbPicture(const QPixmap& picture) { setGlyph(picture.toImage()); }

void NewTrackBarWidget::setBackColor(const QColor& color) {
  {
    const TPaletteScope scope = PaletteOf(*this);
    d->FControl->SetBackColor(PlainOr(color, clBtnFace));
  }
  d->ReportColors();
}

void NewTrackBarWidget::resetBackColor() { setBackColor(QColor()); }

void NewTrackBarWidget::setScaleColor(const QColor& color) {
  {
    const TPaletteScope scope = PaletteOf(*this);
    d->FControl->SetScaleColor(PlainOr(color, clBtnShadow));
  }
  d->ReportColors();
}

void NewTrackBarWidget::resetScaleColor() { setScaleColor(QColor()); }

void NewTrackBarWidget::setAccessibleValueSettable(bool settable) {
  if (settable == d->FAccessibleValueSettable) return;
  d->FAccessibleValueSettable = settable;
  emit accessibleValueSettableChanged(settable);
}

void NewTrackBarWidget::SetValueFromAssistiveTechnology(int v) {
  if (!d->FAccessibleValueSettable || !isEnabled()) return;
  const QPointer<NewTrackBarWidget> alive(this);
  if (d->StepTo(v) && alive && d->FKeysHeld.isEmpty()) d->EndStep();
}

void NewTrackBarWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  d->FitControl();
}

bool NewTrackBarWidget::Private::StepTo(int v) {
  return FControl->DragTo(static_cast<Word>(std::clamp(v, 0, q->range())));
}

void NewTrackBarWidget::Private::EndStep() {
  FKeysHeld.clear();
  if (FControl->DraggingByCall()) FControl->EndDrag();
}

void NewTrackBarWidget::keyPressEvent(QKeyEvent* event) {
  const bool horizontal = orientation() == Qt::Horizontal;
  const int page = std::max(range() / 10, 1);
  std::optional<int> target;
  switch (event->key()) {
    case Qt::Key_Up:
      target = position() + 1;
      break;
    case Qt::Key_Down:
      target = position() - 1;
      break;
    // The value grows towards the left of a horizontal slider: the thumb follows the arrow.
    case Qt::Key_Left:
      target = position() + (horizontal ? 1 : -1);
      break;
    case Qt::Key_Right:
      target = position() + (horizontal ? -1 : 1);
      break;
    case Qt::Key_PageUp:
      target = position() + page;
      break;
    case Qt::Key_PageDown:
      target = position() - page;
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = range();
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
  const int key = event->key();
  const QPointer<NewTrackBarWidget> alive(this);
  // While the pointer holds the thumb, keys do nothing.
  if (d->StepTo(*target) && alive) d->FKeysHeld.insert(key);
}

void NewTrackBarWidget::keyReleaseEvent(QKeyEvent* event) {
  if (!d->FKeysHeld.contains(event->key())) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  event->accept();
  // The release of an auto-repeat is followed by the next press: the key is still held.
  if (event->isAutoRepeat()) return;
  d->FKeysHeld.remove(event->key());
  if (d->FKeysHeld.isEmpty()) d->EndStep();
}

void NewTrackBarWidget::wheelEvent(QWheelEvent* event) {
  // As on a QSlider: a tilt to the right, like a turn towards you, lowers the value, and a
  // wheel that scrolls the natural way turns the other way.
  const QPoint delta = event->angleDelta();
  const int turn = delta.y() != 0 ? delta.y() : -delta.x();
  d->FWheelRest += event->inverted() ? -turn : turn;
  const int notches = d->FWheelRest / kNotch;
  d->FWheelRest -= notches * kNotch;
  event->accept();
  const QPointer<NewTrackBarWidget> alive(this);
  for (int i = 0; i < std::abs(notches); ++i) {
    // A notch is a tap: down, move and up, unless keys hold a drag of their own.
    if (!d->StepTo(position() + (notches > 0 ? 1 : -1)) || !alive) return;
    if (d->FKeysHeld.isEmpty()) d->EndStep();
    if (!alive) return;
  }
}

void NewTrackBarWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  d->FControl->Invalidate();
}

void NewTrackBarWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // No key release comes once the focus has gone: the drag the keys made ends now.
  const QPointer<NewTrackBarWidget> alive(this);
  d->EndStep();
  if (alive) d->FControl->Invalidate();
}

void NewTrackBarWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  switch (event->type()) {
    case QEvent::EnabledChange: {
      const QPointer<NewTrackBarWidget> alive(this);
      if (!isEnabled()) d->EndStep();
      if (alive) d->Recolour();
      break;
    }
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
      d->Recolour();
      break;
    default:
      break;
  }
}

bool NewTrackBarWidget::eventFilter(QObject* watched, QEvent* event) {
  // A disabled slider draws its thumb as the style draws a disabled picture, as QLabel does.
  QWidget* thumb = d->FControl ? platform::QtWidget(*d->FControl->Thumb()) : nullptr;
  if (watched != thumb || event->type() != QEvent::Paint || isEnabled()) return QWidget::eventFilter(watched, event);
  const auto* picture = dynamic_cast<const TBitmap*>(d->FControl->Thumb()->Picture().Graphic());
  if (picture == nullptr) return true;
  QStyleOption option;
  option.initFrom(this);
  const QPixmap shown = style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(WrapPixels(picture->Pixels())), &option);
  QPainter painter(thumb);
  painter.drawPixmap(0, 0, shown);
  return true;
}

void NewTrackBarWidget::Private::Recolour() {
  {
    const TPaletteScope scope = PaletteOf(*q);
    FControl->BuildThumbBitmap();
  }
  // The thumb takes the rebuilt picture at the next layout pass.
  FControl->MarkLayoutStale();
  FControl->Invalidate();
  if (QWidget* thumb = platform::QtWidget(*FControl->Thumb())) thumb->update();
  ReportColors();
}

void NewTrackBarWidget::Private::FitControl() {
  FControl->SetBounds(0, 0, q->width(), q->height());
  // A layout may resize the slider at any time; the thumb follows onto the new track.
  FControl->MarkLayoutStale();
  FControl->Invalidate();
}

void NewTrackBarWidget::Private::UpdateSizePolicy() {
  if (q->orientation() == Qt::Vertical) {
    q->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  } else {
    q->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
}

}  // namespace slider
